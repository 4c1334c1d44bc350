/*
 * Reads a query's rows forward with nothing around them, as the reference that fetch benchmarks
 * are compared against.
 */
#include "BareFetch.h"
#include "BenchTools.h"
#include "DataError.h"
#include <QSqlError>
#include <QSqlRecord>

namespace BenchTools {

qint64 readAll(QSqlQuery &q)
{
    const int columns = q.record().count();
    qint64 rows = 0, nulls = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            nulls += q.value(c).isNull();
        ++rows;
    }
    sink(nulls); // keeps the reads from being optimised away
    return rows;
}

qint64 bareFetch(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    // Forward-only lets the driver drop rows already passed instead of keeping them for scrolling
    // back.
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DataError(q.lastError().text());
    return readAll(q);
}

} // namespace BenchTools
