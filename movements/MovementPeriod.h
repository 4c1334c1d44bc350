#pragma once
#include <QDate>
#include <QString>

// The period the movement query opens with: the whole month of a day, as the day/month/
// year texts the date boxes show. February ends on the 29th in a leap year.
struct MovementPeriod {
    QString start, end;
    static MovementPeriod monthOf(const QDate &day);
};
