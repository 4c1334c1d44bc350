/*
 * Times our code against a bare reference and prints the comparison. seconds times any callable.
 * bareFetch reads a SELECT forward-only and touches every value, storing the null count in a
 * volatile sink so the reads are kept. report divides run i of ours by run i of the reference and
 * prints both medians, the median ratio with its min-max, and MISSED when that ratio exceeds the
 * target.
 */
#include "SideBySide.h"
#include "DataError.h"
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>

namespace Bench {

namespace {
volatile qint64 g_sink; // keeps the reference's reads from being optimised away

QString fmt(double v)
{
    // From 100 upward one fixed decimal (123.456 gives "123.5"), below four significant digits
    // (2.345678 gives "2.346").
    return v >= 100 ? QString::number(v, 'f', 1) : QString::number(v, 'g', 4);
}
} // namespace

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // An even count averages the two middle values: {1,2,3,4} gives (2+3)/2 = 2.5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double seconds(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

qint64 bareFetch(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    // Forward-only lets the driver drop each row once it has been read.
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DataError(q.lastError().text());
    const int columns = q.record().count();
    qint64 rows = 0, nulls = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            nulls += q.value(c).isNull();
        ++rows;
    }
    g_sink = nulls;
    return rows;
}

void report(const QString &name, const Pairs &pairs, double target)
{
    std::vector<double> ratios;
    // Only indices present in both vectors count; a zero reference time is skipped rather than
    // divided by.
    for (size_t i = 0; i < pairs.ours.size() && i < pairs.reference.size(); ++i)
        if (pairs.reference[i] > 0)
            ratios.push_back(pairs.ours[i] / pairs.reference[i]);
    const double ratio = median(ratios);
    // Both iterators are end() when ratios is empty, so the printf dereferences them only when it
    // is not.
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("%s: ours %s s, reference %s s, ratio %.2f (%.2f-%.2f over %zu runs; target <= %g)%s\n",
                qPrintable(name), qPrintable(fmt(median(pairs.ours))), qPrintable(fmt(median(pairs.reference))), ratio,
                ratios.empty() ? 0.0 : *lo, ratios.empty() ? 0.0 : *hi, ratios.size(), target,
                ratio > target ? "  MISSED" : "");
    std::fflush(stdout);
}

} // namespace Bench
