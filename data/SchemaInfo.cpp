/*
 * Reads the column widths, NOT NULL flags and primary-key membership of a table from the engine's
 * system tables and keeps the answer for the life of the process. The cache key joins the
 * connection's Database parameter with the upper-cased table name, so each table is queried once
 * per database file.
 */
#include "SchemaInfo.h"
#include "Connection.h"
#include "DataError.h"
#include <QMap>
#include <QSqlQuery>

namespace SchemaInfo {

QHash<QString, ColumnInfo> columns(Connection *connection, const QString &table)
{
    // Never cleared, so a table altered while the program runs keeps its first answer.
    static QMap<QString, QHash<QString, ColumnInfo>> known;
    const QString cacheKey = connection->param(QStringLiteral("Database")) + '|' + table.toUpper();
    auto it = known.find(cacheKey);
    if (it != known.end())
        return *it;

    QHash<QString, ColumnInfo> result;
    QSqlQuery q(connection->database());
    q.setForwardOnly(true);
    connection->ensureOpen();
    // The column's own null flag wins over its domain's; a column with no character length gets 0.
    q.prepare(QStringLiteral(
        "SELECT TRIM(RF.RDB$FIELD_NAME), COALESCE(F.RDB$CHARACTER_LENGTH, 0), "
        "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME = ?"));
    q.addBindValue(table.toUpper());
    if (!q.exec())
        throw connection->failure(q.lastError());
    while (q.next())
        result.insert(q.value(0).toString(), ColumnInfo{q.value(1).toInt(), q.value(2).toInt() != 0, false});
    if (q.lastError().isValid())
        throw connection->failure(q.lastError());

    QSqlQuery k(connection->database());
    k.setForwardOnly(true);
    k.prepare(QStringLiteral(
        "SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
        "WHERE C.RDB$RELATION_NAME = ? AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"));
    k.addBindValue(table.toUpper());
    if (!k.exec())
        throw connection->failure(k.lastError());
    // Key columns are also marked required, since a primary key cannot be null.
    while (k.next()) {
        ColumnInfo &c = result[k.value(0).toString()];
        c.key = true;
        c.required = true;
    }
    if (k.lastError().isValid())
        throw connection->failure(k.lastError());
    // An empty answer throws and is not stored, so the next call asks again.
    if (result.isEmpty())
        throw DataError(QStringLiteral("A tabela %1 não existe no banco de dados.").arg(table));
    known.insert(cacheKey, result);
    return result;
}

} // namespace SchemaInfo
