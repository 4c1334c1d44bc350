/*
 * Writes a TableCache's change log to one table as INSERT, UPDATE and DELETE statements with bound
 * values, in log order, inside whatever transaction the connection already has. For each change
 * the cache supplies the layout, the field key flags, the slot's current row and, for updates and
 * deletes, the row as it was first read. Rows are found by those old values, so a statement that
 * touches no row means the row is no longer as it was read. Counter columns are sent as increments
 * and read back into the caller's list, which the cache applies only after commit.
 */
#include "Provider.h"
#include "Connection.h"
#include "DataError.h"
#include "TableCache.h"
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Two nulls count as equal and a null never equals a value, whatever QVariant's own comparison
// would say.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

} // namespace

Provider::Provider(Connection *connection, QString table) : m_connection(connection), m_table(std::move(table)) {}

// Names are stored in upper case and checked through isCounter, so registering ESTOQUEATUAL and
// then estoqueatual leaves one entry.
void Provider::addCounterColumn(const QString &column)
{
    if (!isCounter(column))
        m_counters << column.toUpper();
}

// For callers that do not need the counters read back: they are collected into a list that is then
// dropped.
void Provider::apply(const TableCache &cache)
{
    std::vector<StoredValue> ignored;
    apply(cache, ignored);
}

void Provider::apply(const TableCache &cache, std::vector<StoredValue> &stored)
{
    const RowLayout &layout = cache.layout();
    const int n = cache.fieldCount();
    // A table with no key column is addressed further down by all of its old non-blob values.
    bool hasKey = false;
    for (int c = 0; c < n; ++c)
        hasKey = hasKey || cache.field(c)->isKey();
    QSqlQuery q(m_connection->database());

    // Every statement is prepared and bound on the one QSqlQuery q. A failed prepare or exec
    // throws the connection's error, and the changes after it are never sent.
    auto run = [&](const QString &sql, const QVariantList &values) {
        if (!q.prepare(sql))
            throw m_connection->failure(q.lastError());
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw m_connection->failure(q.lastError());
    };
    // "COL = ?" or "COL IS NULL" for the value a row held when it was read.
    auto condition = [&](const uint8_t *old, int c, QStringList &parts, QVariantList &binds) {
        const QString name = cache.field(c)->fieldName();
        if (layout.isNull(old, c)) {
            parts << name + QStringLiteral(" IS NULL");
        } else {
            parts << name + QStringLiteral(" = ?");
            binds << layout.value(old, c);
        }
    };
    // The row bytes passed in decide which key values are used: the original row for an update's
    // WHERE, and the current row when a counter is read back after the key may have changed.
    auto keyConditions = [&](const uint8_t *old, QStringList &parts, QVariantList &binds) {
        for (int c = 0; c < n; ++c)
            if (cache.field(c)->isKey())
                condition(old, c, parts, binds);
    };

    for (const TableCache::Change &ch : cache.changes()) {
        QVariantList binds;
        switch (ch.kind) {
        case TableCache::Change::Insert: {
            const uint8_t *row = cache.slotRow(ch.slot);
            QStringList cols, marks;
            // Null columns are left out of the column list, so the table's column defaults apply
            // to them.
            for (int c = 0; c < n; ++c) {
                if (layout.isNull(row, c))
                    continue;
                cols << cache.field(c)->fieldName();
                marks << QStringLiteral("?");
                binds << layout.value(row, c);
            }
            run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_table, cols.join(", "), marks.join(", ")), binds);
            break;
        }
        case TableCache::Change::Update: {
            const uint8_t *row = cache.slotRow(ch.slot);
            const uint8_t *old = ch.original.get();
            QStringList sets, where;
            QVariantList whereBinds;
            std::vector<int> counters;
            for (int c = 0; c < n; ++c) {
                // Only columns whose value differs from the original go into SET. An update that
                // changes nothing sends no statement.
                const QVariant now = layout.value(row, c), before = layout.value(old, c);
                if (sameValue(now, before))
                    continue;
                const Field *f = cache.field(c);
                // Counters are kept out of the WHERE conditions, so a concurrent posting to the
                // same column does not make this update miss its row.
                if (isCounter(f->fieldName()) && !now.isNull()) {
                    sets << QStringLiteral("%1 = COALESCE(%1, 0) + ?").arg(f->fieldName());
                    // Worked delta: read as 10 and edited to 7 gives a bind of -3. If another
                    // station posted +5 meanwhile, the stored 15 becomes 12. A counter that was
                    // null is bound with its full new value. A counter set to null falls through
                    // to a plain assignment.
                    binds << (before.isNull() ? now : QVariant(now.toDouble() - before.toDouble()));
                    counters.push_back(c);
                    continue;
                }
                sets << f->fieldName() + QStringLiteral(" = ?");
                binds << (now.isNull() ? nullOf(layout.type(c)) : now);
                // A changed non-key, non-blob column must still hold its old value in the
                // database. Without a key, these conditions are already in keyParts and would be
                // repeated.
                if (hasKey && !f->isKey() && f->dataType() != FieldType::Blob)
                    condition(old, c, where, whereBinds);
            }
            if (sets.isEmpty())
                break;
            QStringList keyParts;
            QVariantList keyBinds;
            if (hasKey) {
                keyConditions(old, keyParts, keyBinds);
            } else {
                for (int c = 0; c < n; ++c)
                    if (cache.field(c)->dataType() != FieldType::Blob)
                        condition(old, c, keyParts, keyBinds);
            }
            // The bind order follows the SQL text: SET values first, then the key conditions, then
            // the changed-column conditions.
            run(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                    .arg(m_table, sets.join(", "), (keyParts + where).join(QStringLiteral(" AND "))),
                binds + keyBinds + whereBinds);
            // No row matched the old values, so the row no longer looks the way it did when it was
            // read.
            if (q.numRowsAffected() == 0)
                throw DataError::changedElsewhere();
            if (!counters.empty() && hasKey) {
                // Read back what the database now holds: other stations' postings included.
                QStringList cols, newKey;
                QVariantList newKeyBinds;
                for (int c : counters)
                    cols << cache.field(c)->fieldName();
                // The new key values find the row, because this update may have changed the key
                // itself.
                keyConditions(row, newKey, newKeyBinds);
                run(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(cols.join(", "), m_table, newKey.join(" AND ")),
                    newKeyBinds);
                // If there is no row and no error, nothing is stored. finish() releases the result
                // before the next change reuses q.
                if (q.next())
                    for (size_t i = 0; i < counters.size(); ++i)
                        stored.push_back({ch.slot, counters[i], q.value(int(i))});
                else if (q.lastError().isValid())
                    throw m_connection->failure(q.lastError());
                q.finish();
            }
            break;
        }
        case TableCache::Change::Delete: {
            const uint8_t *old = ch.original.get();
            QStringList parts;
            // Deletes match every old non-blob value, key or not, so a row changed since it was
            // read is not deleted.
            for (int c = 0; c < n; ++c)
                if (cache.field(c)->dataType() != FieldType::Blob)
                    condition(old, c, parts, binds);
            run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, parts.join(QStringLiteral(" AND "))), binds);
            if (q.numRowsAffected() == 0)
                throw DataError::changedElsewhere();
            break;
        }
        }
    }
}
