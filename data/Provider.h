#pragma once
#include <QString>

class Connection;
class TableCache;

// Writes a cache's pending changes back to its table: inserts with every value set,
// updates of the changed columns and deletes, both addressed by the old key values (or,
// for a table without a key, by the old values of all its columns). Every value is a
// bound parameter. Runs inside the caller's transaction.
class Provider {
public:
    Provider(Connection *connection, QString table);
    Connection *connection() const { return m_connection; }
    QString tableName() const { return m_table; }

    void apply(const TableCache &cache); // throws DataError

private:
    Connection *m_connection;
    QString m_table;
};
