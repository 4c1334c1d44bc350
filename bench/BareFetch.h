#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// The reference for reading: a query's rows read forward through Qt's driver with nothing
// around them, every value of every row taken once.
namespace BenchTools {

// Reads what the executed query `q` holds to the end. Returns the rows read.
qint64 readAll(QSqlQuery &q);

// The same SELECT read forward-only. Returns the rows read.
qint64 bareFetch(const QSqlDatabase &db, const QString &sql);

} // namespace BenchTools
