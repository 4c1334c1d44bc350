#include "Formats.h"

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
