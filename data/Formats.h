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
QString currency(double v);
QString number(double v);   // general format: no trailing zeros, no grouping
// A number by a picture such as "R$###,###,###.00": literal text before the digits, '#'
// an optional and '0' a forced digit, ',' thousands grouping, '.' the decimal separator
// followed by the decimals (rounded). Separators are the user's; a negative value gets a
// leading minus sign. 0 by "R$###,###,###.00" reads "R$,00".
QString formatFloat(const QString &picture, double v);
double parseNumber(const QString &text, bool *ok);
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
// with the regional separators. "R$###,###,###.00" gives "R$1.234,50" and "R$,00".
QString pattern(double v, const QString &pattern);
inline const QString kMoneyPattern = QStringLiteral("R$###,###,###.00");
inline const QString kMoneyPatternWithZero = QStringLiteral("R$###,###,###,##0.00");
inline const QString kQuantityPattern = QStringLiteral("###,###,##0.00");
// The text form of a stored value by its type: integers in decimal, doubles in the
// general format, dates short, times long, texts unchanged, no value as "".
QString text(const QVariant &v);

inline const QString kDateMask = QStringLiteral("!99/99/0000;1;_");
inline const QString kTimeMask = QStringLiteral("!90:00;1;_");
inline const QString kEmptyDateText = QStringLiteral("  /  /    ");

} // namespace Formats
