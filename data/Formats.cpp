#include "Formats.h"
#include <QRegularExpression>
#include <cmath>

namespace Formats {

// The program's formats are Brazilian whatever the machine's language.
QLocale locale() { return QLocale(QLocale::Portuguese, QLocale::Brazil); }

QString currency(double v) { return locale().toCurrencyString(v, QString(), 2); }

QString number(double v)
{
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

QString formatFloat(const QString &picture, double v)
{
    const qsizetype firstDigit = picture.indexOf(QRegularExpression(QStringLiteral("[#0,.]")));
    const QString prefix = firstDigit < 0 ? picture : picture.left(firstDigit);
    const QString digits = firstDigit < 0 ? QString() : picture.mid(firstDigit);
    const qsizetype point = digits.indexOf(u'.');
    const QString integerPart = point < 0 ? digits : digits.left(point);
    const QString decimalPart = point < 0 ? QString() : digits.mid(point + 1);
    const int decimals = int(decimalPart.count(u'0') + decimalPart.count(u'#'));
    const int forcedIntegerDigits = int(integerPart.count(u'0'));
    const bool grouping = integerPart.contains(u',');

    const QLocale loc = locale();
    // Rounded once, so the integer and decimal parts agree (0.999 -> 1,00).
    const QString fixed = QString::number(std::abs(v), 'f', decimals);
    const qsizetype dot = fixed.indexOf(u'.');
    QString whole = dot < 0 ? fixed : fixed.left(dot);
    const QString fraction = dot < 0 ? QString() : fixed.mid(dot + 1);
    whole.remove(QRegularExpression(QStringLiteral("^0+")));
    while (whole.size() < forcedIntegerDigits)
        whole.prepend(u'0');
    if (grouping)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, loc.groupSeparator());
    const bool negative = v < 0 && (whole + fraction).contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString out = (negative ? QStringLiteral("-") : QString()) + prefix + whole;
    if (decimals > 0)
        out += loc.decimalPoint() + fraction;
    return out;
}

double parseNumber(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    const QLocale loc = locale();
    t.remove(loc.currencySymbol());
    t = t.trimmed();
    double d = loc.toDouble(t, ok);
    if (!*ok)
        d = QLocale::c().toDouble(t, ok);
    return d;
}

QString date(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
QString time(const QTime &t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString(); }
QString shortTime(const QTime &t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString(); }
QString dateTime(const QDateTime &dt) { return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString(); }

QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *f : {"dd/MM/yyyy", "d/M/yyyy", "d/MM/yyyy", "dd/M/yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1StringView(f));
        if (d.isValid())
            return d;
    }
    // A mask leaves blanks in the optional day and month positions: " 1/ 2/2026".
    QString compact = t;
    compact.remove(' ');
    compact.remove('_');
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
