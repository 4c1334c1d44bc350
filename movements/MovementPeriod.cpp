/*
 * Builds the first and last day of a day's month as dd/MM/yyyy texts: 15 February 2024 gives
 * 01/02/2024 and 29/02/2024.
 */
#include "MovementPeriod.h"

MovementPeriod MovementPeriod::monthOf(const QDate &day)
{
    const QDate first(day.year(), day.month(), 1);
    const QDate last(day.year(), day.month(), first.daysInMonth());
    const QString format = QStringLiteral("dd/MM/yyyy");
    return {first.toString(format), last.toString(format)};
}
