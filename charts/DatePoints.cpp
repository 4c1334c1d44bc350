#include "DatePoints.h"
#include <QDateTime>
#include <algorithm>
#include <array>
#include <cmath>

void DatePoints::clear()
{
    m_count = 0;
    m_min = m_max = 0;
    m_days.clear();
    m_lastDay = m_days.end();
    m_raw.clear();
}

void DatePoints::add(const QDate &date, double value)
{
    if (!date.isValid() || !std::isfinite(value))
        return;
    const qint64 julian = date.toJulianDay();
    if (m_lastDay == m_days.end() || m_lastDay->first != julian) {
        auto [it, added] = m_days.try_emplace(julian, Day{value, value, value, value, 0});
        m_lastDay = it;
    }
    Day &day = m_lastDay->second;
    day.low = std::min(day.low, value);
    day.high = std::max(day.high, value);
    day.last = value;
    ++day.count;

    m_min = m_count ? std::min(m_min, value) : value;
    m_max = m_count ? std::max(m_max, value) : value;
    if (m_count < m_keepWholeUpTo)
        m_raw.push_back({julian, m_count, value});
    else if (!m_raw.empty())
        std::vector<Raw>().swap(m_raw); // too many to mark one by one: keep only the summaries
    ++m_count;
}

QDate DatePoints::firstDate() const { return m_days.empty() ? QDate() : QDate::fromJulianDay(m_days.begin()->first); }

QDate DatePoints::lastDate() const { return m_days.empty() ? QDate() : QDate::fromJulianDay(m_days.rbegin()->first); }

double DatePoints::xOf(const QDate &date) { return double(date.startOfDay().toMSecsSinceEpoch()); }

QVector<QPointF> DatePoints::allPoints() const
{
    QVector<QPointF> out;
    if (!keptWhole())
        return out;
    std::vector<Raw> sorted = m_raw;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Raw &a, const Raw &b) { return a.julian < b.julian; });
    out.reserve(qsizetype(sorted.size()));
    for (const Raw &r : sorted)
        out.append(QPointF(xOf(QDate::fromJulianDay(r.julian)), r.value));
    return out;
}

void DatePoints::appendSummary(QVector<QPointF> &out, double x, double first, double low, double high, double last)
{
    for (double y : {first, low, high, last})
        if (out.isEmpty() || out.last() != QPointF(x, y))
            out.append(QPointF(x, y));
}

QVector<QPointF> DatePoints::reduced(int columns) const
{
    QVector<QPointF> out;
    if (m_days.empty())
        return out;
    const qint64 j0 = m_days.begin()->first;
    const qint64 span = m_days.rbegin()->first - j0;
    if (int(m_days.size()) <= columns || span == 0) {
        out.reserve(qsizetype(m_days.size()) * 2);
        for (const auto &[julian, d] : m_days)
            appendSummary(out, xOf(QDate::fromJulianDay(julian)), d.first, d.low, d.high, d.last);
        return out;
    }

    // More dates than columns: per column its first, lowest, highest and last point, each
    // at its own date, in date order (within one date the summary's order holds).
    struct Mark {
        qint64 julian;
        int rank;
        double value;
    };
    out.reserve(columns * 4);
    auto column = [&](qint64 julian) { return int(std::min<qint64>(columns - 1, (julian - j0) * columns / span)); };
    auto it = m_days.begin();
    while (it != m_days.end()) {
        const int c = column(it->first);
        Mark first{it->first, 0, it->second.first}, low{it->first, 1, it->second.low},
            high{it->first, 2, it->second.high}, last{it->first, 3, it->second.last};
        for (++it; it != m_days.end() && column(it->first) == c; ++it) {
            const Day &d = it->second;
            if (d.low < low.value)
                low = {it->first, 1, d.low};
            if (d.high > high.value)
                high = {it->first, 2, d.high};
            last = {it->first, 3, d.last};
        }
        std::array<Mark, 4> marks{first, low, high, last};
        std::sort(marks.begin(), marks.end(),
                  [](const Mark &a, const Mark &b) { return a.julian != b.julian ? a.julian < b.julian : a.rank < b.rank; });
        for (const Mark &m : marks) {
            const QPointF p(xOf(QDate::fromJulianDay(m.julian)), m.value);
            if (out.isEmpty() || out.last() != p)
                out.append(p);
        }
    }
    return out;
}
