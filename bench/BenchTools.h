#pragma once
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

// Measuring side by side: the two sides alternate which goes first, each pair gives a
// ratio, and the figure is the median ratio with the spread of all of them, so a noisy
// machine widens the spread instead of moving the figure. Each benchmark prints its
// figures in its own line; what they are made of is taken here.
namespace BenchTools {

inline volatile long long g_sink = 0;
inline void sink(long long v) { g_sink = g_sink + v; }

// The process's resident memory now, in bytes (0 when it cannot be read).
inline size_t residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? size_t(parts[1].toULongLong()) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

// The process's resident high-water mark (VmHWM), and a reset of it to the resident size
// now (Linux: "5" to clear_refs), so that a peak inside one blocking call can be read.
inline size_t residentPeakBytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return size_t(line.mid(6).trimmed().split(' ').value(0).toULongLong()) * 1024;
    return 0;
}

inline void resetResidentPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

inline double seconds(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

// Runs the two measurements in turn, each first every other time, so neither always
// meets a cache the other warmed.
template <typename A, typename B>
void alternate(int i, A &&own, B &&ref)
{
    if (i % 2) {
        own();
        ref();
    } else {
        ref();
        own();
    }
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Times as printed: a large figure to one decimal, a small one to four digits.
inline QString figure(double v)
{
    return v >= 100 ? QString::number(v, 'f', 1) : QString::number(v, 'g', 4);
}

// What a series of pairs comes to: the medians of both sides' times, and the median of
// the per-pair ratios with their spread (all 0 when no pair gave a ratio).
struct Summary {
    double ours = 0, reference = 0;
    double ratio = 0, lowest = 0, highest = 0;
    size_t pairs = 0;
    const char *mark(double target) const { return ratio > target ? "  MISSED" : ""; }
};

// Our time and the reference's, pair after pair.
struct Pairs {
    std::vector<double> ours, reference;

    void add(double own, double ref)
    {
        ours.push_back(own);
        reference.push_back(ref);
    }

    // ours / reference of each pair; a reference too quick to time gives no ratio.
    std::vector<double> ratios() const
    {
        std::vector<double> r;
        for (size_t i = 0; i < ours.size() && i < reference.size(); ++i)
            if (reference[i] > 0)
                r.push_back(ours[i] / reference[i]);
        return r;
    }

    Summary summary() const
    {
        Summary s;
        s.ours = median(ours);
        s.reference = median(reference);
        const std::vector<double> r = ratios();
        if (!r.empty()) {
            s.ratio = median(r);
            const auto [lo, hi] = std::minmax_element(r.begin(), r.end());
            s.lowest = *lo;
            s.highest = *hi;
            s.pairs = r.size();
        }
        return s;
    }
};

// `runs` pairs, alternating; each side does its work and returns the seconds it measured
// (for when only part of its work is to be timed).
template <typename Own, typename Ref>
Pairs collectPairs(int runs, Own &&own, Ref &&ref)
{
    Pairs pairs;
    for (int i = 0; i < runs; ++i) {
        double o = 0, r = 0;
        alternate(i, [&] { o = own(); }, [&] { r = ref(); });
        pairs.add(o, r);
    }
    return pairs;
}

// `runs` pairs, alternating, each side timed whole.
template <typename Own, typename Ref>
Pairs timePairs(int runs, Own &&own, Ref &&ref)
{
    return collectPairs(runs, [&] { return seconds(own); }, [&] { return seconds(ref); });
}

inline void reportRatios(const QString &name, const Pairs &pairs, double target)
{
    const Summary s = pairs.summary();
    if (s.pairs == 0)
        return;
    std::printf("%s: median ratio %.2f (spread %.2f-%.2f over %zu pairs; ours %.4f s, reference %.4f s; "
                "target <= %g)%s\n",
                qPrintable(name), s.ratio, s.lowest, s.highest, s.pairs, s.ours, s.reference, target,
                s.mark(target));
    std::fflush(stdout);
}

} // namespace BenchTools
