#pragma once
#include <QDate>
#include <QString>
#include <QVector>

// The ticks of a date axis: each on the start of a whole day (or of a month, for long
// ranges), each date named once, spaced so that their labels fit side by side. A point
// drawn at a date's start (DatePoints::xOf) sits exactly on that date's tick.
struct DateTicks {
    QDate first, last; // the axis runs from the first tick to the last
    QVector<QDate> dates;
    QVector<QString> labels;

    // The ticks for points from `from` to `to` when at most `maxTicks` labels fit. A
    // single date gets the day before and after it, so it stands between two ticks.
    static DateTicks of(const QDate &from, const QDate &to, int maxTicks);
};
