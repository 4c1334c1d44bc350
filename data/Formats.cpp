/*
 * Converts between numbers, dates, times and the program's Brazilian text forms, and reads such
 * text back. Amounts go through cents() before currency() writes them, and the number writers fall
 * back on locale() and pattern(). readNumber returns both the value and a dot-decimal text of the
 * digits typed, or advice when the text is rejected. The date and time readers try several layouts
 * and tolerate the blanks an input mask leaves.
 */
#include "Formats.h"
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace Formats {

// The program's formats are Brazilian whatever the machine's language.
// Made once: every amount of every report line asks for it.
QLocale locale()
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return brazil;
}

QString currency(double v)
{
    const double c = cents(v);
    // Whole cents written out directly: this runs for every amount of every report line.
    const double whole = std::fabs(c) * 100;
    // Example: 1234.5 gives n = 123450 and digits "1234", a dot goes before i = 1 because (4 - 1)
    // % 3 == 0, and the result is "R$ 1.234,50". Amounts of 1e15 cents or more go through pattern
    // instead.
    if (whole < 1e15) {
        const qint64 n = std::llround(whole);
        char digits[32];
        char *end = std::to_chars(digits, digits + sizeof digits, n / 100).ptr;
        const qsizetype integer = end - digits;
        QString out;
        out.reserve(4 + integer + integer / 3 + 3);
        out += c < 0 ? QLatin1String("-R$ ") : QLatin1String("R$ ");
        for (qsizetype i = 0; i < integer; ++i) {
            if (i > 0 && (integer - i) % 3 == 0)
                out += u'.';
            out += QLatin1Char(digits[i]);
        }
        out += u',';
        out += QLatin1Char(char('0' + n % 100 / 10));
        out += QLatin1Char(char('0' + n % 10));
        return out;
    }
    return (c < 0 ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + pattern(std::fabs(c), QStringLiteral("###,###,##0.00"));
}

double cents(double v)
{
    if (!std::isfinite(v))
        return v;
    if (v == 0)
        return 0.0; // -0 too, as its digits have no sign
    // Far from a half cent, the plain product rounds as the decimal digits below would:
    // those move the value by at most 5e-15 of it.
    const double plain = v * 100;
    // Example: 2.675 * 100 is 267.49999999999997, about 3e-14 from the half, well inside the 1e-9
    // margin. It falls through to the decimal scaling, where "2.67500000000000e+00" becomes
    // "2.67500000000000e2" = 267.5, which rounds to 268 and gives 2.68.
    if (std::fabs(plain) < 1e15 && std::fabs(plain - std::floor(plain) - 0.5) > std::fabs(plain) * 1e-13 + 1e-9)
        return std::round(plain) / 100.0;
    // Scaled by moving the decimal exponent of the value's 15 significant digits: exact,
    // where v * 100 turns 2,675 into 267,4999...
    const QByteArray e = QByteArray::number(v, 'e', 14);
    const qsizetype at = e.indexOf('e');
    const double scaled = (e.left(at) + 'e' + QByteArray::number(e.mid(at + 1).toInt() + 2)).toDouble();
    return std::round(scaled) / 100.0;
}

QString number(double v)
{
    // Example: 1234.5 becomes "1.234,500000", then "1.234,5" once trailing zeros are cut, then
    // "1234,5" without the group separator. Zeros are trimmed only when a decimal point is
    // present, so "100" keeps its zeros.
    QString s = locale().toString(v, 'f', 6);
    const QChar dp = locale().decimalPoint().at(0);
    if (s.contains(dp)) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith(dp))
            s.chop(1);
    }
    const QString group = locale().groupSeparator();
    if (!group.isEmpty())
        s.remove(group);
    return s;
}

QString quantity(double v) { return pattern(v, QStringLiteral("###,###,##0.00####")); }

TypedNumber readNumber(const QString &text)
{
    TypedNumber n;
    QString t = text.trimmed();
    bool negative = false;
    auto sign = [&] {
        if (t.startsWith(u'-') || t.startsWith(u'+')) {
            negative = t.startsWith(u'-');
            t = t.mid(1).trimmed();
        }
    };
    // A sign is accepted before or after "R$". The second sign() call runs only when no minus was
    // seen yet.
    sign();
    if (t.startsWith(QLatin1String("R$"))) {
        t = t.mid(2).trimmed();
        if (!negative)
            sign();
    }
    // plain takes digits with an optional comma fraction; grouped needs dots every three digits
    // and a first group of 1 to 3 digits not starting with 0. Example: "2.500,75" gives whole
    // "2500", fraction "75", plain "2500.75".
    static const QRegularExpression plain(QStringLiteral("^(\\d*)(?:,(\\d*))?$"));
    static const QRegularExpression grouped(QStringLiteral("^([1-9]\\d{0,2}(?:\\.\\d{3})+)(?:,(\\d*))?$"));
    QRegularExpressionMatch m = plain.match(t);
    if (!m.hasMatch())
        m = grouped.match(t);
    const QString whole = m.captured(1).remove(u'.'), fraction = m.captured(2);
    // Empty text or a lone sign returns ok false. With a dot, "2.5" is answered with the hint
    // "2,5"; other dotted texts get "0,25" as the example.
    if (!m.hasMatch() || (whole.isEmpty() && fraction.isEmpty())) {
        if (t.contains(u'.'))
            n.advice = QStringLiteral("Use a vírgula para os decimais (%1); o ponto só separa os milhares, como em 2.500.")
                           .arg(t.count(u'.') == 1 && !t.contains(u',') ? QString(t).replace(u'.', u',')
                                                                         : QStringLiteral("0,25"));
        return n;
    }
    // An empty integer part becomes 0, so ",5" reads as "0.5".
    n.plain = (negative ? "-" : "") + (whole.isEmpty() ? QByteArray("0") : whole.toLatin1());
    if (!fraction.isEmpty())
        n.plain += '.' + fraction.toLatin1();
    n.value = n.plain.toDouble(&n.ok);
    // Digits too many for a double give infinity, which is refused here.
    n.ok = n.ok && std::isfinite(n.value);
    return n;
}

namespace {

// Two digits of a number below 100.
void twoDigits(QString &out, int n)
{
    out += QLatin1Char(char('0' + n / 10));
    out += QLatin1Char(char('0' + n % 10));
}

} // namespace

QString date(const QDate &d)
{
    if (!d.isValid())
        return {};
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    // twoDigits writes exactly two digits, so years outside 1000 to 9999 use QDate's own
    // formatting.
    if (year < 1000 || year > 9999)
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    QString out;
    out.reserve(10);
    twoDigits(out, day);
    out += u'/';
    twoDigits(out, month);
    out += u'/';
    twoDigits(out, year / 100);
    twoDigits(out, year % 100);
    return out;
}

QString time(const QTime &t)
{
    if (!t.isValid())
        return {};
    QString out;
    out.reserve(8);
    twoDigits(out, t.hour());
    out += u':';
    twoDigits(out, t.minute());
    out += u':';
    twoDigits(out, t.second());
    return out;
}
QString shortTime(const QTime &t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString(); }
QString dateTime(const QDateTime &dt) { return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString(); }

QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    // Layouts are tried in order, so one-digit days and months are accepted too.
    for (const char *f : {"dd/MM/yyyy", "d/M/yyyy", "d/MM/yyyy", "dd/M/yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1StringView(f));
        if (d.isValid())
            return d;
    }
    // A mask leaves blanks in the optional day and month positions: " 1/ 2/2026".
    QString compact = t;
    compact.remove(' ');
    compact.remove('_');
    // The retry happens only when stripping changed the text, so the recursion stops after one
    // level.
    return compact != t ? parseDate(compact) : QDate();
}

QTime parseTime(const QString &text)
{
    QString t = text.trimmed();
    t.remove('_');
    t.remove(' ');
    for (const char *f : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
        const QTime tm = QTime::fromString(t, QLatin1StringView(f));
        if (tm.isValid())
            return tm;
    }
    return {};
}

// Empty text also counts as only separators and returns true.
static bool onlySeparators(const QString &text, QChar sep)
{
    for (QChar c : text)
        if (c != ' ' && c != '_' && c != sep)
            return false;
    return true;
}

bool isEmptyDateText(const QString &text) { return onlySeparators(text, '/'); }
bool isEmptyTimeText(const QString &text) { return onlySeparators(text, ':'); }

} // namespace Formats
