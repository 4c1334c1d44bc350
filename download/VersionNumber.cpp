/*
 * Splits dotted versions into numbers to validate and compare them.
 */
#include "VersionNumber.h"
#include <QList>
#include <QStringList>

namespace VersionNumber {

namespace {

QList<qulonglong> parts(const QString &version, bool *ok)
{
    QList<qulonglong> out;
    *ok = !version.isEmpty();
    for (const QString &part : version.split(QLatin1Char('.'))) {
        // Each part must have 1 to 9 digits, so it cannot overflow. "1..2", "1.a" and an empty
        // version are invalid, and an invalid part still yields 0.
        bool partOk = !part.isEmpty() && part.size() <= 9;
        for (QChar c : part)
            partOk = partOk && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        *ok = *ok && partOk;
        out.append(part.toULongLong());
    }
    return out;
}

} // namespace

bool isValid(const QString &version)
{
    bool ok = false;
    parts(version, &ok);
    return ok;
}

int compare(const QString &a, const QString &b)
{
    bool ok = false;
    const QList<qulonglong> x = parts(a, &ok), y = parts(b, &ok);
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        // A missing part counts as 0: "2" against "1.5" is decided at once on 2 > 1, and "1.0.1"
        // against "1" on 1 > 0 in the third part.
        const qulonglong u = i < x.size() ? x[i] : 0, v = i < y.size() ? y[i] : 0;
        if (u != v)
            return u < v ? -1 : 1;
    }
    return 0;
}

} // namespace VersionNumber
