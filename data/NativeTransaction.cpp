#include "NativeTransaction.h"
#include "Connection.h"
#include "DataError.h"
#include "NativeParams.h"
#include "NativeRead.h"
#include <QSqlDriver>
#include <cstring>
#include <ibase.h>
#include <memory>
#include <vector>

namespace {

static_assert(sizeof(ISC_STATUS) == sizeof(intptr_t));

void freeStatement(isc_stmt_handle handle)
{
    ISC_STATUS_ARRAY ignored;
    isc_dsql_free_statement(ignored, &handle, DSQL_drop);
}

// Writes are told from reads by their first word: only a write can fire a trigger.
bool isRead(const QByteArray &text)
{
    return text.trimmed().left(7).toUpper() == "SELECT ";
}

// What the engine compiled a write against. A write prepared before another workstation
// added, changed or dropped a trigger of its table (a check constraint is one too) or
// changed a column runs as it was compiled: without the new trigger, the old body, the
// old default. Every such change writes a new version of the table's row in
// RDB$RELATIONS, from a later transaction; while the newest of those versions stays the
// same, the kept writes do what a fresh prepare would.
const QString kSchemaFingerprint = QStringLiteral("SELECT MAX(RDB$RECORD_VERSION) FROM RDB$RELATIONS");

// A statement allocated and prepared on the attachment; 0 (nothing left allocated) when
// the engine refused it, its reason in `status`.
isc_stmt_handle prepareNew(isc_db_handle db, isc_tr_handle *transaction, const QByteArray &utf8, intptr_t *status)
{
    isc_stmt_handle stmt = 0;
    if (isc_dsql_allocate_statement(status, &db, &stmt))
        return 0;
    if (isc_dsql_prepare(status, transaction, &stmt, 0, utf8.constData(), SQL_DIALECT_V6, nullptr)) {
        freeStatement(stmt);
        return 0;
    }
    return stmt;
}

// Texts built from changing parts would fill the cache: past this many it starts again.
constexpr size_t kPreparedLimit = 64;

} // namespace

QSqlError NativeTransaction::errorFrom(const intptr_t *status, const QString &what)
{
    const ISC_STATUS *vector = status;
    const ISC_LONG sqlcode = isc_sqlcode(vector);
    QString text;
    char buffer[512];
    while (fb_interpret(buffer, sizeof buffer, &vector)) {
        if (!text.isEmpty())
            text += QLatin1String(" - ");
        text += QString::fromUtf8(buffer);
    }
    return QSqlError(what, text, QSqlError::StatementError, QString::number(sqlcode));
}

NativeTransaction::NativeTransaction(Connection *connection, int lockTimeoutSeconds) : m_connection(connection)
{
    m_connection->ensureOpen();
    m_db = attachmentOf(m_connection);
    if (!m_db)
        throw DataError(QStringLiteral("O acesso ao banco de dados não oferece o controle de transações necessário."));

    const char tpb[] = {isc_tpb_version3,       isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                        isc_tpb_wait,           isc_tpb_lock_timeout, 4,
                        char(lockTimeoutSeconds & 0xFF), char((lockTimeoutSeconds >> 8) & 0xFF), 0, 0};
    isc_start_transaction(m_status, &m_handle, 1, &m_db, short(sizeof tpb), tpb);
    if (m_status[0] == 1 && m_status[1])
        fail(QStringLiteral("Could not start transaction"));
}

NativeTransaction::~NativeTransaction() { rollback(); }

void NativeTransaction::rollback()
{
    if (!m_handle)
        return;
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &m_handle);
    m_handle = 0; // a lost attachment took the transaction with it
}

unsigned int NativeTransaction::attachmentOf(Connection *connection)
{
    const QSqlDatabase db = connection->database();
    if (!db.isValid() || !db.isOpen())
        return 0;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        return 0;
    return *static_cast<const isc_db_handle *>(handle.constData());
}

void NativeTransaction::releaseStatements(Connection *connection)
{
    NativeRead::end(connection);
    // Freed only on the attachment that prepared them: once it is gone, their handle
    // numbers may belong to someone else's statements.
    const isc_db_handle current = attachmentOf(connection);
    if (current && current == connection->m_nativeStatementsDb)
        for (const auto &[text, statement] : connection->m_nativeStatements)
            freeStatement(statement.handle);
    connection->m_nativeStatements.clear();
    connection->m_nativeStatementsDb = 0;
}

void NativeTransaction::forgetWritesIfSchemaChanged()
{
    if (m_schemaChecked)
        return;
    m_schemaChecked = true;
    qint64 fingerprint = 0;
    exec(kSchemaFingerprint, {}, &fingerprint);
    if (fingerprint == m_connection->m_nativeWritesSchema)
        return;
    auto &cache = m_connection->m_nativeStatements;
    for (auto it = cache.begin(); it != cache.end();) {
        if (isRead(it->first.toUtf8())) {
            ++it;
        } else {
            freeStatement(it->second.handle);
            it = cache.erase(it);
        }
    }
    m_connection->m_nativeWritesSchema = fingerprint;
}

NativeTransaction::Prepared *NativeTransaction::prepared(Connection *connection, unsigned int db,
                                                       unsigned int *transaction, const QString &text,
                                                       intptr_t *status)
{
    auto &cache = connection->m_nativeStatements;
    if (connection->m_nativeStatementsDb != db) { // another attachment: its statements went with it
        cache.clear();
        connection->m_nativeStatementsDb = db;
    }
    if (const auto found = cache.find(text); found != cache.end())
        return &found->second;
    if (cache.size() >= kPreparedLimit) {
        for (const auto &[unused, statement] : cache)
            freeStatement(statement.handle);
        cache.clear();
    }
    const isc_stmt_handle stmt = prepareNew(db, transaction, text.toUtf8(), status);
    if (!stmt)
        return nullptr;
    Prepared &kept = cache[text];
    kept.handle = stmt;
    return &kept;
}

void NativeTransaction::fail(const QString &what)
{
    const QSqlError error = errorFrom(m_status, what);
    rollback(); // first: a connection closed on this error must have nothing open
    throw m_connection->failure(error);
}

void NativeTransaction::commit()
{
    if (!m_handle)
        throw DataError(QStringLiteral("A gravação foi desfeita: nada foi gravado."));
    isc_commit_transaction(m_status, &m_handle);
    if (m_status[0] == 1 && m_status[1])
        fail(QStringLiteral("Unable to commit transaction"));
    m_handle = 0;
}

// A SELECT of one value, read through a cursor: the engine runs a singleton SELECT given
// to isc_dsql_execute2 by raising and catching an exception of its own at the end of the
// rows, some tens of microseconds each time. Still no more than one row; none leaves
// `output` as it was.
void NativeTransaction::readOne(unsigned int statement, void *input, void *output)
{
    auto *out = static_cast<XSQLDA *>(output);
    isc_stmt_handle stmt = statement;
    if (isc_dsql_execute(m_status, &m_handle, &stmt, SQL_DIALECT_V6, static_cast<XSQLDA *>(input)))
        fail(QStringLiteral("Unable to execute query"));
    const ISC_STATUS first = isc_dsql_fetch(m_status, &stmt, SQL_DIALECT_V6, out);
    if (first != 0 && first != 100)
        fail(QStringLiteral("Unable to fetch"));
    const ISC_STATUS second = first == 0 ? isc_dsql_fetch(m_status, &stmt, SQL_DIALECT_V6, out) : 100;
    ISC_STATUS_ARRAY ignored;
    isc_dsql_free_statement(ignored, &stmt, DSQL_close);
    if (second == 0)
        throw DataError(QStringLiteral("multiple rows in singleton select"));
    if (second != 100)
        fail(QStringLiteral("Unable to fetch"));
}

int NativeTransaction::exec(const QString &sql, const QVariantMap &params, qint64 *returned)
{
    if (!m_handle)
        throw DataError(QStringLiteral("A gravação foi desfeita: nada foi gravado."));
    NativeParams bound(sql);
    const bool read = isRead(bound.text());
    if (!read)
        forgetWritesIfSchemaChanged();
    Prepared *kept = prepared(m_connection, m_db, &m_handle, QString::fromUtf8(bound.text()), m_status);
    if (!kept)
        fail(QStringLiteral("Could not prepare statement"));
    isc_stmt_handle stmt = kept->handle;
    if (!bound.describe(m_status, &stmt, &kept->input))
        fail(QStringLiteral("Could not describe input statement"));
    bound.bind(params, sql);

    auto *input = static_cast<XSQLDA *>(bound.input());
    if (returned) {
        XSQLDA out{};
        out.version = SQLDA_VERSION1;
        out.sqln = out.sqld = 1;
        ISC_INT64 value = 0;
        short null = 0;
        out.sqlvar[0].sqltype = SQL_INT64 | 1;
        out.sqlvar[0].sqllen = sizeof value;
        out.sqlvar[0].sqldata = reinterpret_cast<char *>(&value);
        out.sqlvar[0].sqlind = &null;
        if (read)
            readOne(stmt, input, &out);
        else if (isc_dsql_execute2(m_status, &m_handle, &stmt, SQL_DIALECT_V6, input, &out))
            fail(QStringLiteral("Unable to execute query"));
        *returned = null ? 0 : value;
    } else if (isc_dsql_execute(m_status, &m_handle, &stmt, SQL_DIALECT_V6, input)) {
        fail(QStringLiteral("Unable to execute query"));
    }

    // Rows touched, by the kind of statement.
    const char items[] = {isc_info_sql_stmt_type, isc_info_sql_records};
    char info[128];
    if (isc_dsql_sql_info(m_status, &stmt, sizeof items, items, sizeof info, info))
        fail(QStringLiteral("Could not get statement info"));
    int type = 0, inserted = 0, updated = 0, deleted = 0;
    for (const char *p = info; p < info + sizeof info && *p != isc_info_end;) {
        const char item = *p++;
        const short len = short(isc_vax_integer(p, 2));
        p += 2;
        if (item == isc_info_sql_stmt_type) {
            type = int(isc_vax_integer(p, len));
        } else if (item == isc_info_sql_records) {
            for (const char *q = p; q < p + len && *q != isc_info_end;) {
                const char count = *q++;
                const short clen = short(isc_vax_integer(q, 2));
                q += 2;
                const int value = int(isc_vax_integer(q, clen));
                q += clen;
                if (count == isc_info_req_insert_count) inserted = value;
                else if (count == isc_info_req_update_count) updated = value;
                else if (count == isc_info_req_delete_count) deleted = value;
            }
        }
        p += len;
    }
    switch (type) {
    case isc_info_sql_stmt_insert: return inserted;
    case isc_info_sql_stmt_update: return updated;
    case isc_info_sql_stmt_delete: return deleted;
    default: return inserted + updated + deleted;
    }
}
