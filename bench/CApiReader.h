#pragma once
#include <QString>
#include <QStringList>
#include <ibase.h>

// The floor for reading rows: a SELECT fetched through the Firebird client library
// itself, each value's bytes left where the library put them; and for writing them.
class CApiReader {
public:
    explicit CApiReader(const QString &databaseFile);
    ~CApiReader();
    CApiReader(const CApiReader &) = delete;
    CApiReader &operator=(const CApiReader &) = delete;

    // Fetches every row; answers the row count. Throws DataError.
    qint64 fetchAll(const QString &sql);
    // Runs statements that return no rows in one transaction and commits it (the floor
    // for a posting). Throws DataError.
    void executeInOneTransaction(const QStringList &statements);

    // The database's next transaction number and its page writes so far, from the
    // monitoring tables (reading them costs one transaction of its own).
    struct Counters {
        qint64 transactions = 0, pageWrites = 0;
    };
    Counters counters();

private:
    void check(const char *what);
    // Starts a transaction and prepares `sql` in it, room for `columns` output columns.
    XSQLDA *begin(isc_tr_handle &tr, isc_stmt_handle &stmt, const char *sql, int columns);
    isc_db_handle m_db = 0;
    ISC_STATUS_ARRAY m_status = {};
};
