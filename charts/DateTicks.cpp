/*
 * Picks the ticks of a date axis from the start of a range. It first tries steps of 1, 2, 7 or 14
 * days from the earlier date, taking the first that fits in maxTicks and labelling it dd/MM/yyyy.
 * Otherwise it uses month-aligned steps from 1 to 600 months, labelled MM/yyyy, or yyyy from 12
 * months up. The chosen ticks always reach or pass both ends of the range.
 */
#include "DateTicks.h"
#include <algorithm>

namespace {

// First day of the month at or before `d` whose month number counts from January in
// steps of `months`.
QDate monthAtOrBefore(const QDate &d, int months)
{
    // Months counted from year 0: May 2023 is 2023*12+4 = 24280. The double modulo keeps the
    // remainder non-negative; with a 3-month step 24280 % 3 = 1, giving 24279, April 2023.
    const int index = d.year() * 12 + (d.month() - 1);
    const int start = index - ((index % months) + months) % months;
    return QDate(start / 12, start % 12 + 1, 1);
}

} // namespace

DateTicks DateTicks::of(const QDate &from, const QDate &to, int maxTicks)
{
    DateTicks t;
    if (!from.isValid() || !to.isValid())
        return t;
    QDate a = std::min(from, to), b = std::max(from, to);
    // One date becomes a two-day span, so it sits between two ticks.
    if (a == b) {
        a = a.addDays(-1);
        b = b.addDays(1);
    }
    // At least two ticks, so both ends of the range always get one.
    maxTicks = std::max(maxTicks, 2);
    const qint64 span = a.daysTo(b);
    for (const int days : {1, 2, 7, 14}) {
        // Rounded up: 10 days at a 7-day step take 2 steps, ticks at days 0, 7 and 14, so the last
        // tick reaches past the end.
        const qint64 steps = (span + days - 1) / days;
        if (steps + 1 > maxTicks)
            continue;
        for (qint64 k = 0; k <= steps; ++k) {
            t.dates << a.addDays(k * days);
            t.labels << t.dates.last().toString(QStringLiteral("dd/MM/yyyy"));
        }
        t.first = t.dates.first();
        t.last = t.dates.last();
        return t;
    }
    // Longer ranges: the first days of months, of years for the longest.
    for (const int months : {1, 2, 3, 6, 12, 24, 60, 120, 240, 600}) {
        const QDate start = monthAtOrBefore(a, months);
        QDate end = monthAtOrBefore(b, months);
        // The end is moved up to the next step boundary unless b already lies on one.
        if (end < b)
            end = end.addMonths(months);
        // Both ends are aligned to the step, so the month difference divides exactly.
        const int steps = int((end.year() * 12 + end.month() - start.year() * 12 - start.month()) / months);
        // The 600-month step is taken even when it has too many ticks, so this loop always fills
        // dates and the first and last below always exist.
        if (steps + 1 > maxTicks && months < 600)
            continue;
        const QString format = months >= 12 ? QStringLiteral("yyyy") : QStringLiteral("MM/yyyy");
        for (int k = 0; k <= steps; ++k) {
            t.dates << start.addMonths(k * months);
            t.labels << t.dates.last().toString(format);
        }
        break;
    }
    t.first = t.dates.first();
    t.last = t.dates.last();
    return t;
}
