#pragma once
#include <QString>
#include <QVariant>
#include <ibase.h>
#include <initializer_list>
#include <vector>

// Writes many rows into the tables of one database file with one prepared INSERT per
// table and one transaction per batch. It talks to the Firebird client library directly:
// Qt's driver spends most of an insert's time on an error it provokes and ignores on
// every execution, which made millions of rows take several minutes.
class BulkWriter {
public:
    explicit BulkWriter(const QString &databaseFile);
    ~BulkWriter();
    BulkWriter(const BulkWriter &) = delete;
    BulkWriter &operator=(const BulkWriter &) = delete;

    void begin(const char *table, std::initializer_list<const char *> columns);
    void row(std::initializer_list<QVariant> values);
    void end();
    // Runs one statement in its own transaction (DDL, index maintenance).
    void execute(const QString &sql);
    // Switches the indexes of a table that no constraint needs off (before loading it)
    // or on again (rebuilt in one sorted pass, faster than growing them row by row).
    void setIndexesActive(const char *table, bool active);
    // Detaches; forced writes are back on for the finished file.
    void finish();

private:
    void check(const char *what);
    void startTransaction();
    void commit();

    QString m_file;
    QString m_sql;
    isc_db_handle m_db = 0;
    isc_tr_handle m_tr = 0;
    isc_stmt_handle m_stmt = 0;
    XSQLDA *m_sqlda = nullptr;
    std::vector<char> m_buffer;
    std::vector<short> m_nulls;
    std::vector<size_t> m_offsets;
    ISC_STATUS_ARRAY m_status = {};
    qint64 m_inBatch = 0;
};
