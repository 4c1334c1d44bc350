#pragma once
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QVariant>

// Value formats shared by controls, grids and reports. Money uses the user's regional
// format; a machine left on the "C" locale gets Brazilian Portuguese.
namespace Formats {

QLocale locale();
// Money, the one form everywhere: "R$ 1.234,50", "R$ 0,00", "-R$ 5,00"; rounded to cents
// as cents() rounds.
QString currency(double v);
// A value rounded to cents, half away from zero, as the user reads it: 68,625 -> 68,63 and
// 2,675 -> 2,68 although neither is exact in binary.
double cents(double v);
QString number(double v);   // edit text: no trailing zeros, no grouping ("2500", "0,25")
// A quantity as shown outside the edit: grouped, at least two decimals ("2.500,00", "0,125").
QString quantity(double v);

// The one rule for numbers typed in any field. The comma is the decimal separator; a dot
// only groups thousands, so it must be followed by exactly three digits and come after a
// leading group of one to three digits that is not 0 ("2.500", "1.234.567,5"). Anything
// else ("0.250", "1.5", "10.50") is refused with `problem`, never read another way. An
// optional sign and "R$" may lead. An empty text is not a number (callers treat it as
// "no value" before asking).
struct TypedNumber {
    bool ok = false;
    double value = 0;
    QByteArray plain; // the number in C notation, no grouping ("2500", "-0.25"): integers read it exactly
    QString advice;   // when refused for its dots: how to write it
};
TypedNumber readNumber(const QString &text);
QString date(const QDate &d);               // dd/MM/yyyy
QString time(const QTime &t);               // HH:mm:ss
QString shortTime(const QTime &t);          // HH:mm
QString dateTime(const QDateTime &dt);
QDate parseDate(const QString &text);       // dd/MM/yyyy, also d/M/yyyy
QTime parseTime(const QString &text);       // HH:mm[:ss]
bool isEmptyDateText(const QString &text);  // "", "  /  /    ", "__/__/____"
bool isEmptyTimeText(const QString &text);

// General number format: shortest form, up to 15 significant digits, the regional
// decimal separator, no grouping, no currency ("1234,5", "0", "1E+20").
QString general(double v);
// A fixed number pattern as the reports give them: literal text around '#' (optional
// digit), '0' (required digit), ',' (group every three digits) and '.' (decimal point),
// with the regional separators: "###,###,##0.00" gives "1.234,50" and "0,00".
QString pattern(double v, const QString &pattern);
inline const QString kQuantityPattern = QStringLiteral("###,###,##0.00");
// The text form of a stored value by its type: integers in decimal, doubles in the
// general format, dates short, times long, texts unchanged, no value as "".
QString text(const QVariant &v);

inline const QString kDateMask = QStringLiteral("!99/99/0000;1;_");
inline const QString kTimeMask = QStringLiteral("!90:00;1;_");
inline const QString kEmptyDateText = QStringLiteral("  /  /    ");

} // namespace Formats
