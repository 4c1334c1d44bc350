#pragma once
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <vector>

class Connection;
class QSqlRecord;

// Reads that must cost little: short SELECTs through the Firebird C API, prepared once per
// attachment (the connection's native statements) and run in one read-only READ COMMITTED
// transaction the connection keeps open. Such a transaction sees every row committed by
// anyone at once and holds back no garbage collection, so it needs no commit of its own;
// it starts again on a new attachment. Values come in the types Qt's driver gives:
// int/qlonglong, double (NUMERIC, DECIMAL, floats), QString, QDate, QTime, QDateTime,
// bool, and a null QVariant of the column's type for NULL.
//
// Inside a transaction guard of the connection the same statement runs in that transaction
// instead (through Qt's driver), so it sees what the guard wrote. Errors come as the
// connection's Portuguese DataError; an attachment found lost when idle is attached again
// and the read repeated once, as the driver's reads do.
class NativeRead {
public:
    using Row = std::vector<QVariant>;
    // At most `limit` rows (0: all); named parameters (":name") bound, never pasted.
    // `columns`, when given, receives the columns' names and types.
    static std::vector<Row> rows(Connection *connection, const QString &sql, const QVariantMap &params = {},
                                 int limit = 0, QSqlRecord *columns = nullptr);
    // The first column of the first row; a null QVariant when there is none.
    static QVariant scalar(Connection *connection, const QString &sql, const QVariantMap &params = {});

    // Ends the read transaction (before the attachment ends); nothing to end is fine.
    static void end(Connection *connection);
};
