#pragma once
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Measuring side by side: the two sides alternate which goes first, each pair gives a
// ratio, and the report is the median ratio with the spread of all of them.
namespace BenchTools {

inline volatile long long g_sink = 0;
inline void sink(long long v) { g_sink = g_sink + v; }

inline double seconds(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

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

inline void reportRatios(const QString &name, const std::vector<double> &ours, const std::vector<double> &reference,
                         const std::vector<double> &ratios, double target)
{
    if (ratios.empty())
        return;
    const double m = median(ratios);
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("%s: median ratio %.2f (spread %.2f-%.2f over %zu pairs; ours %.4f s, reference %.4f s; "
                "target <= %g)%s\n",
                qPrintable(name), m, *lo, *hi, ratios.size(), median(ours), median(reference), target,
                m > target ? "  MISSED" : "");
    std::fflush(stdout);
}

} // namespace BenchTools
