#include "Provider.h"
#include "Connection.h"
#include "DataError.h"
#include "TableCache.h"
#include <QSqlError>
#include <QSqlQuery>

namespace {

void run(QSqlQuery &q, const QString &sql, const QVariantList &values, bool mustTouchOneRow)
{
    if (!q.prepare(sql))
        throw DataError(Connection::describe(q.lastError()));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        throw DataError(Connection::describe(e), Connection::isUpdateConflict(e) ? -913 : e.nativeErrorCode().toInt());
    }
    if (mustTouchOneRow && q.numRowsAffected() == 0)
        throw DataError(QStringLiteral("O registro não foi encontrado no banco de dados: foi alterado ou excluído "
                                       "em outra estação. Os dados foram recarregados."));
}

} // namespace

Provider::Provider(Connection *connection, QString table) : m_connection(connection), m_table(std::move(table)) {}

void Provider::apply(const TableCache &cache)
{
    const RowLayout &layout = cache.layout();
    const int n = cache.fieldCount();
    bool hasKey = false;
    for (int c = 0; c < n; ++c)
        hasKey = hasKey || cache.field(c)->isKey();

    // WHERE clause from the row as it was loaded.
    auto where = [&](const uint8_t *old, QVariantList &binds) {
        QStringList parts;
        for (int c = 0; c < n; ++c) {
            const Field *f = cache.field(c);
            if (hasKey ? !f->isKey() : f->dataType() == FieldType::Blob)
                continue;
            if (layout.isNull(old, c)) {
                parts << f->fieldName() + QStringLiteral(" IS NULL");
            } else {
                parts << f->fieldName() + QStringLiteral(" = ?");
                binds << layout.value(old, c);
            }
        }
        return parts.join(QStringLiteral(" AND "));
    };

    QSqlQuery q(m_connection->database());
    for (const TableCache::Change &ch : cache.changes()) {
        QVariantList binds;
        switch (ch.kind) {
        case TableCache::Change::Insert: {
            const uint8_t *row = cache.slotRow(ch.slot);
            QStringList cols, marks;
            for (int c = 0; c < n; ++c) {
                if (layout.isNull(row, c))
                    continue;
                cols << cache.field(c)->fieldName();
                marks << QStringLiteral("?");
                binds << layout.value(row, c);
            }
            run(q, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_table, cols.join(", "), marks.join(", ")),
                binds, false);
            break;
        }
        case TableCache::Change::Update: {
            const uint8_t *row = cache.slotRow(ch.slot);
            const uint8_t *old = ch.original.get();
            QStringList sets;
            for (int c = 0; c < n; ++c) {
                const QVariant now = layout.value(row, c), before = layout.value(old, c);
                if (now.isNull() == before.isNull() && (now.isNull() || now == before))
                    continue;
                sets << cache.field(c)->fieldName() + QStringLiteral(" = ?");
                binds << (now.isNull() ? nullOf(layout.type(c)) : now);
            }
            if (sets.isEmpty())
                break;
            const QString cond = where(old, binds);
            run(q, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(m_table, sets.join(", "), cond), binds, true);
            break;
        }
        case TableCache::Change::Delete: {
            const QString cond = where(ch.original.get(), binds);
            run(q, QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, cond), binds, true);
            break;
        }
        }
    }
}
