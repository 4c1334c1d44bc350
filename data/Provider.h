#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class Connection;
class TableCache;

// Writes a cache's pending changes back to its table, every value a bound parameter,
// inside the caller's transaction:
//  - inserts with every value set;
//  - updates of the changed columns, addressed by the old key values AND the old values
//    of the changed columns (NULL-aware), so a row another workstation changed meanwhile
//    touches no row and raises DataError::changedElsewhere() instead of being overwritten;
//  - deletes addressed by the old values of every column but blobs.
// A table without a key is addressed by the old values of all its columns but blobs.
//
// Counter columns (a product's ESTOQUEATUAL) are written as `COL = COL + :delta`, the
// change since the row was read, so postings of several workstations add up:
//
//   DM->DSPPRODUTOS->addCounterColumn("ESTOQUEATUAL");
//
// After such an update the provider reads the stored counter back; the cache shows it
// once the transaction commits.
class Provider {
public:
    Provider(Connection *connection, QString table);
    Connection *connection() const { return m_connection; }
    QString tableName() const { return m_table; }

    void addCounterColumn(const QString &column);
    QStringList counterColumns() const { return m_counters; }
    bool isCounter(const QString &column) const { return m_counters.contains(column.toUpper()); }

    // A value the database computed for a cached row (a counter after its update).
    struct StoredValue {
        uint32_t slot;
        int column;
        QVariant value;
    };

    void apply(const TableCache &cache); // throws DataError
    void apply(const TableCache &cache, std::vector<StoredValue> &stored);

private:
    Connection *m_connection;
    QString m_table;
    QStringList m_counters;
};
