#pragma once
#include <QDate>
#include <QPointF>
#include <QVector>
#include <functional>
#include <map>
#include <vector>

// The points of a series over dates (one per movement), read once in query order.
//
// All points of one date share one x, so a line through them in read order covers no
// more than their first, lowest, highest and last value: each date is kept as that
// summary, which draws the same picture as every point at a fraction of the cost. While
// the series is small every point is kept as well, so each can carry its own mark.
class DatePoints {
public:
    explicit DatePoints(int keepWholeUpTo = 500) : m_keepWholeUpTo(keepWholeUpTo) {}

    void clear();
    void add(const QDate &date, double value); // in read order; invalid dates are skipped

    qint64 count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    bool keptWhole() const { return m_count <= m_keepWholeUpTo; }
    int dateCount() const { return int(m_days.size()); }
    QDate firstDate() const;
    QDate lastDate() const;
    double maxValue() const { return m_max; }
    double minValue() const { return m_min; }

    // Every point, ordered by date and within a date in read order (only while kept whole).
    QVector<QPointF> allPoints() const;

    // What the line shows on screen: per pixel column its first, lowest, highest and last
    // point, each at its own date (a column with one date gets that date's summary).
    // `toPixel` maps an x to its horizontal device position. x is the date's start as
    // milliseconds since the epoch, local time.
    QVector<QPointF> reduced(const std::function<double(double)> &toPixel) const;

    static double xOf(const QDate &date);

private:
    struct Day {
        double first, low, high, last;
        qint64 count;
    };
    struct Raw {
        qint64 julian;
        qint64 order;
        double value;
    };

    int m_keepWholeUpTo;
    qint64 m_count = 0;
    double m_min = 0, m_max = 0;
    std::map<qint64, Day> m_days; // by Julian day
    std::map<qint64, Day>::iterator m_lastDay = m_days.end(); // rows often come in runs of one date
    std::vector<Raw> m_raw;
};
