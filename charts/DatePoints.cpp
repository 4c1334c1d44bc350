/*
 * Collects dated values into per-day summaries (first, lowest, highest and last value, and a
 * count) in a map ordered by Julian day. While the total stays within the keep-whole limit it also
 * keeps every raw point. add caches the last day it touched, so a run of rows of one date skips
 * the map lookup. allPoints gives the raw points in date order, and reduced merges the days
 * falling in one pixel column into at most four points.
 */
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
    // The cached iterator must be reset together with the map, since the old one no longer points
    // into it.
    m_lastDay = m_days.end();
    m_raw.clear();
}

void DatePoints::add(const QDate &date, double value)
{
    // Invalid dates and NaN or infinite values are dropped and not counted.
    if (!date.isValid() || !std::isfinite(value))
        return;
    const qint64 julian = date.toJulianDay();
    if (m_lastDay == m_days.end() || m_lastDay->first != julian) {
        // try_emplace leaves an existing day alone, so a date met again after other dates extends
        // its summary; a new day takes this value as its first and starts its count at 0, raised
        // below.
        auto [it, added] = m_days.try_emplace(julian, Day{value, value, value, value, 0});
        m_lastDay = it;
    }
    Day &day = m_lastDay->second;
    day.low = std::min(day.low, value);
    day.high = std::max(day.high, value);
    day.last = value;
    ++day.count;

    // The first point sets min and max outright, since their initial 0 is not a value of the
    // series.
    m_min = m_count ? std::min(m_min, value) : value;
    m_max = m_count ? std::max(m_max, value) : value;
    // With the default limit of 500, points 0 to 499 are kept; the 501st frees the vector,
    // swapping to release its memory, and it stays empty from then on, while keptWhole turns false
    // as the count reaches 501.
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
    // A stable sort on the date alone keeps the points of one date in the order they were read.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Raw &a, const Raw &b) { return a.julian < b.julian; });
    out.reserve(qsizetype(sorted.size()));
    for (const Raw &r : sorted)
        out.append(QPointF(xOf(QDate::fromJulianDay(r.julian)), r.value));
    return out;
}

QVector<QPointF> DatePoints::reduced(const std::function<double(double)> &toPixel) const
{
    // Within one pixel column a line through all the column's points covers the rows from
    // its lowest to its highest point, and enters and leaves at its first and last point:
    // those four, in date order, draw the same pixels.
    struct Mark {
        qint64 julian;
        int rank; // the order within one date: first, low, high, last
        double value;
    };
    QVector<QPointF> out;
    // Capped at 16384 so a long series does not reserve four points per day up front.
    out.reserve(qsizetype(std::min<size_t>(m_days.size() * 4, 16384)));
    auto it = m_days.begin();
    while (it != m_days.end()) {
        const double x = xOf(QDate::fromJulianDay(it->first));
        // Days whose x falls at the same floored pixel position share a column; the inner loop
        // extends the column while that holds.
        const qint64 column = qint64(std::floor(toPixel(x)));
        Mark first{it->first, 0, it->second.first}, low{it->first, 1, it->second.low},
            high{it->first, 2, it->second.high}, last{it->first, 3, it->second.last};
        for (++it; it != m_days.end() && qint64(std::floor(toPixel(xOf(QDate::fromJulianDay(it->first))))) == column;
             ++it) {
            const Day &d = it->second;
            // Strict comparisons keep the earliest day when several share the lowest or highest
            // value.
            if (d.low < low.value)
                low = {it->first, 1, d.low};
            if (d.high > high.value)
                high = {it->first, 2, d.high};
            last = {it->first, 3, d.last};
        }
        std::array<Mark, 4> marks{first, low, high, last};
        // Date then rank puts the marks in drawing order: a column of days 1 to 5 with its high on
        // day 1 and its low on day 3 gives first(1), high(1), low(3), last(5).
        std::sort(marks.begin(), marks.end(),
                  [](const Mark &a, const Mark &b) { return a.julian != b.julian ? a.julian < b.julian : a.rank < b.rank; });
        for (const Mark &m : marks) {
            const QPointF p(xOf(QDate::fromJulianDay(m.julian)), m.value);
            // Equal consecutive points are written once, so a day with a single value gives a
            // single point.
            if (out.isEmpty() || out.last() != p)
                out.append(p);
        }
    }
    return out;
}
