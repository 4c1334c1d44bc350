/*
 * Runs short SELECTs through the Firebird C API on the connection's own attachment, or through
 * Qt's driver when the connection is inside a transaction guard. rows() keeps a read-only READ
 * COMMITTED transaction on the connection, together with the attachment it was started on. It
 * takes a prepared statement from NativeTransaction::prepared, binds named parameters with
 * NativeParams, describes the outputs into an Output, executes, and decodes each fetched row with
 * decode() or readBlob(). A first failure that counts as a lost connection leads to one more
 * attempt. end() commits the kept transaction only on the attachment that started it.
 */
#include "NativeRead.h"
#include "Command.h"
#include "Connection.h"
#include "DataError.h"
#include "NativeParams.h"
#include "NativeTransaction.h"
#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ibase.h>
#include <memory>

namespace {

// The status arrays are intptr_t in the NativeParams and NativeTransaction signatures and
// ISC_STATUS here, so passing one for the other needs equal sizes.
static_assert(sizeof(ISC_STATUS) == sizeof(intptr_t));

// An error shows as 1 in the first element and a non-zero code in the second; clearing both, as
// rows() and readBlob() do, marks success.
bool failed(const ISC_STATUS *status) { return status[0] == 1 && status[1]; }

QDate decodeDate(ISC_DATE d)
{
    // Dates are a day count from this base: 0 gives 1858-11-17 and 1 gives 1858-11-18.
    static const QDate base(1858, 11, 17); // the engine's day zero
    return base.addDays(d);
}

// For example, 36000000 units / 10 = 3600000 ms, which is 01:00:00.
QTime decodeTime(ISC_TIME t) { return QTime(0, 0).addMSecs(int(t / 10)); } // units of 1/10000 s

QMetaType typeOf(const XSQLVAR &v)
{
    // The low bit of sqltype only flags a nullable column, so it is masked off before the type is
    // matched.
    switch (v.sqltype & ~1) {
    case SQL_SHORT:
    case SQL_LONG: return QMetaType::fromType<int>();
    case SQL_INT64: return v.sqlscale < 0 ? QMetaType::fromType<double>() : QMetaType::fromType<qlonglong>();
    case SQL_FLOAT:
    case SQL_DOUBLE: return QMetaType::fromType<double>();
    case SQL_TYPE_DATE: return QMetaType::fromType<QDate>();
    case SQL_TYPE_TIME: return QMetaType::fromType<QTime>();
    case SQL_TIMESTAMP: return QMetaType::fromType<QDateTime>();
    case SQL_BOOLEAN: return QMetaType::fromType<bool>();
    case SQL_BLOB: return v.sqlsubtype == 1 ? QMetaType::fromType<QString>() : QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

template <class T> T read(const char *p)
{
    // Copied with memcpy rather than cast, so a column buffer of any alignment can be read.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

QVariant decode(const XSQLVAR &v)
{
    // A nullable column whose indicator is negative is NULL, given as a null QVariant of the
    // column's type.
    if ((v.sqltype & 1) && *v.sqlind < 0)
        return QVariant(typeOf(v));
    const char *p = v.sqldata;
    auto scaled = [&](qint64 n) -> QVariant {
        // A negative scale means the integer holds the value times 10^-scale: 12345 with scale -2
        // gives 12345 / 100 = 123.45.
        if (v.sqlscale < 0)
            return double(n) / std::pow(10.0, -v.sqlscale);
        return n;
    };
    switch (v.sqltype & ~1) {
    case SQL_SHORT: return v.sqlscale < 0 ? scaled(read<short>(p)) : QVariant(int(read<short>(p)));
    case SQL_LONG: return v.sqlscale < 0 ? scaled(read<ISC_LONG>(p)) : QVariant(int(read<ISC_LONG>(p)));
    case SQL_INT64: return v.sqlscale < 0 ? scaled(read<ISC_INT64>(p)) : QVariant(qlonglong(read<ISC_INT64>(p)));
    case SQL_FLOAT: return double(read<float>(p));
    case SQL_DOUBLE: return read<double>(p);
    case SQL_TYPE_DATE: return decodeDate(read<ISC_DATE>(p));
    case SQL_TYPE_TIME: return decodeTime(read<ISC_TIME>(p));
    case SQL_TIMESTAMP: {
        const auto ts = read<ISC_TIMESTAMP>(p);
        return QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
    }
    // Any non-zero byte reads as true.
    case SQL_BOOLEAN: return read<char>(p) != 0;
    // CHAR is read to its full sqllen, so any padding at the end stays in the text.
    case SQL_TEXT: return QString::fromUtf8(p, v.sqllen);
    // VARCHAR data starts with a short byte count, followed by that many bytes.
    case SQL_VARYING: return QString::fromUtf8(p + sizeof(short), read<short>(p));
    // Blobs reach decode only when NULL and are returned above, so every other type ends here.
    default:
        throw DataError(QStringLiteral("Tipo de coluna não suportado na leitura de '%1'.")
                            .arg(QString::fromUtf8(v.sqlname, v.sqlname_length)));
    }
}

// A blob's whole content: a text blob as text, any other as bytes, as the driver gives
// them. False with `status` set when the engine refuses.
bool readBlob(ISC_STATUS *status, isc_db_handle db, isc_tr_handle trans, const XSQLVAR &v, QVariant *value)
{
    // The column holds the blob's id, not its content; the blob is opened by that id under the
    // read transaction.
    ISC_QUAD id = read<ISC_QUAD>(v.sqldata);
    isc_blob_handle blob = 0;
    if (isc_open_blob2(status, &db, &trans, &blob, &id, 0, nullptr))
        return false;
    QByteArray data;
    char buffer[16384];
    for (;;) {
        unsigned short length = 0;
        const ISC_STATUS r = isc_get_segment(status, &blob, &length, sizeof buffer, buffer);
        // isc_segment means only part of a segment fitted in the buffer; both it and 0 append what
        // was read and go on.
        if (r == 0 || r == isc_segment) {
            data.append(buffer, length);
            continue;
        }
        ISC_STATUS_ARRAY ignored;
        // Any other result is an error: the blob is closed with a separate status so `status`
        // keeps the engine's error.
        if (r != isc_segstr_eof) {
            isc_close_blob(ignored, &blob);
            return false;
        }
        // End of blob leaves a code in `status`; clearing it lets failed() see success.
        status[0] = status[1] = 0;
        isc_close_blob(ignored, &blob);
        break;
    }
    *value = v.sqlsubtype == 1 ? QVariant(QString::fromUtf8(data)) : QVariant(data);
    return true;
}

// Room for every output column of a described statement.
struct Output {
    std::unique_ptr<XSQLDA, decltype(&std::free)> sqlda{nullptr, &std::free};
    std::vector<std::unique_ptr<char[]>> buffers;
    std::vector<short> nulls;

    void allocate(int columns)
    {
        // At least one XSQLVAR, so a statement without columns still gets a valid descriptor;
        // calloc leaves every field zero.
        sqlda.reset(static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(std::max(columns, 1)))));
        sqlda->version = SQLDA_VERSION1;
        sqlda->sqln = short(std::max(columns, 1));
    }
    // The statement's columns, from the description kept with it (taken, when empty).
    bool describe(ISC_STATUS *status, isc_stmt_handle *stmt, QByteArray *kept)
    {
        // allocate() makes room for the kept sqln entries, so copying kept->size bytes,
        // XSQLDA_LENGTH(sqln), fits exactly.
        if (!kept->isEmpty()) {
            const auto *described = reinterpret_cast<const XSQLDA *>(kept->constData());
            allocate(described->sqln);
            std::memcpy(sqlda.get(), described, size_t(kept->size()));
            return true;
        }
        // Room for 8 columns is tried first; when the engine reports more, say 12, the descriptor
        // is made for 12 and described again.
        allocate(8);
        if (isc_dsql_describe(status, stmt, SQL_DIALECT_V6, sqlda.get()))
            return false;
        if (sqlda->sqld > sqlda->sqln) {
            allocate(sqlda->sqld);
            if (isc_dsql_describe(status, stmt, SQL_DIALECT_V6, sqlda.get()))
                return false;
        }
        *kept = QByteArray(reinterpret_cast<const char *>(sqlda.get()), qsizetype(XSQLDA_LENGTH(sqlda->sqln)));
        return true;
    }
    void bindBuffers()
    {
        // nulls is sized before any &nulls[i] is taken and is not resized afterwards, so those
        // pointers stay valid; each buffer is its own allocation, so growing the vector does not
        // move it.
        nulls.assign(size_t(sqlda->sqld), 0);
        buffers.clear();
        for (int i = 0; i < sqlda->sqld; ++i) {
            XSQLVAR &v = sqlda->sqlvar[i];
            // VARCHAR needs room for its two-byte count: sqllen 40 gets 42 bytes.
            const int size = (v.sqltype & ~1) == SQL_VARYING ? v.sqllen + int(sizeof(short)) : v.sqllen;
            // Never less than 8 bytes per column.
            buffers.push_back(std::make_unique<char[]>(size_t(std::max(size, 8))));
            v.sqldata = buffers.back().get();
            v.sqlind = &nulls[size_t(i)];
        }
    }
};

// The same read through Qt's driver, inside the connection's open guard.
std::vector<NativeRead::Row> throughDriver(Connection *connection, const QString &sql, const QVariantMap &params,
                                           int limit, QSqlRecord *columns)
{
    Query q(connection, {sql});
    // Every entry of `params` is passed by name.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    QSqlQuery r = q.exec();
    std::vector<NativeRead::Row> out;
    const int n = r.record().count();
    if (columns)
        *columns = r.record();
    // The limit is checked before next(), so no row beyond it is fetched; a limit of 0 or less
    // reads all rows.
    while ((limit <= 0 || int(out.size()) < limit) && r.next()) {
        NativeRead::Row row(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c)
            row[size_t(c)] = r.value(c);
        out.push_back(std::move(row));
    }
    // An error left after the loop goes out through the connection's failure().
    if (r.lastError().isValid())
        throw connection->failure(r.lastError());
    return out;
}

} // namespace

void NativeRead::end(Connection *connection)
{
    if (!connection->m_readTransaction)
        return;
    // Only on the attachment that started it: a dropped one took it along, and its
    // handle number may by now be someone else's.
    const isc_db_handle current = NativeTransaction::attachmentOf(connection);
    if (current && current == connection->m_readTransactionDb) {
        ISC_STATUS_ARRAY ignored;
        isc_tr_handle handle = connection->m_readTransaction;
        isc_commit_transaction(ignored, &handle); // read-only: nothing to keep or undo
        // A successful commit zeroes the handle; one still set means the commit failed, and a
        // rollback is tried.
        if (handle)
            isc_rollback_transaction(ignored, &handle);
    }
    // Cleared even when the attachment changed, so the next rows() starts a fresh transaction.
    connection->m_readTransaction = 0;
    connection->m_readTransactionDb = 0;
}

std::vector<NativeRead::Row> NativeRead::rows(Connection *connection, const QString &sql, const QVariantMap &params,
                                              int limit, QSqlRecord *columns)
{
    // Inside the guard the read must see the guard's own uncommitted writes.
    if (connection->isInTransaction())
        return throughDriver(connection, sql, params, limit, columns);

    // The parameters are parsed once for both attempts; the positional text is the cache key.
    NativeParams bound(sql);
    const QString text = QString::fromUtf8(bound.text());
    // At most two passes: only attempt 0 may continue, and attempt 1 returns or throws.
    for (int attempt = 0;; ++attempt) {
        // Called on each pass, so the retry works on the attachment reopened after the loss.
        connection->ensureOpen();
        ISC_STATUS_ARRAY status = {};
        isc_db_handle db = NativeTransaction::attachmentOf(connection);
        if (!db)
            throw DataError(QStringLiteral("O acesso ao banco de dados não oferece o controle de transações necessário."));
        std::vector<Row> out;
        // Each stage sets `step` before its engine call, so an early return carries the stage that
        // failed into errorFrom.
        const char *step = "Could not start transaction";
        [&] {
            // A handle from another attachment is dropped without any call on it.
            if (connection->m_readTransaction && connection->m_readTransactionDb != db)
                connection->m_readTransaction = 0; // started on an attachment that is gone
            if (!connection->m_readTransaction) {
                // Read-only, read committed, record version, no wait.
                static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                           isc_tpb_rec_version, isc_tpb_nowait};
                isc_tr_handle handle = 0;
                if (isc_start_transaction(status, &handle, 1, &db, short(sizeof tpb), tpb))
                    return;
                connection->m_readTransaction = handle;
                connection->m_readTransactionDb = db;
            }
            isc_tr_handle trans = connection->m_readTransaction;
            step = "Could not prepare statement";
            NativeTransaction::Prepared *kept = NativeTransaction::prepared(connection, db, &trans, text, status);
            if (!kept)
                return;
            isc_stmt_handle stmt = kept->handle;
            step = "Could not describe input statement";
            // Descriptions stored in `kept` spare later runs of the same statement the describe
            // calls.
            if (!bound.describe(status, &stmt, &kept->input))
                return;
            // bind throws DataError itself, which leaves rows() at once without the retry.
            bound.bind(params, sql);
            Output output;
            step = "Could not describe statement";
            if (!output.describe(status, &stmt, &kept->output))
                return;
            output.bindBuffers();
            // The columns come from the description before execution, so they are given even when
            // no row follows.
            if (columns) {
                columns->clear();
                for (int c = 0; c < output.sqlda->sqld; ++c) {
                    const XSQLVAR &v = output.sqlda->sqlvar[c];
                    QSqlField field(QString::fromUtf8(v.aliasname, v.aliasname_length), typeOf(v),
                                    QString::fromUtf8(v.relname, v.relname_length));
                    field.setLength(v.sqllen);
                    columns->append(field);
                }
            }
            step = "Unable to execute query";
            // input() is nullptr when the text has no parameters.
            if (isc_dsql_execute(status, &trans, &stmt, SQL_DIALECT_V6, static_cast<XSQLDA *>(bound.input())))
                return;
            // The cursor is closed however the reading ends; the statement stays prepared.
            const std::unique_ptr<isc_stmt_handle, void (*)(isc_stmt_handle *)> open(&stmt, [](isc_stmt_handle *h) {
                ISC_STATUS_ARRAY ignored;
                isc_dsql_free_statement(ignored, h, DSQL_close);
            });
            step = "Could not fetch next item";
            // isc_dsql_fetch answers 0 for a row and 100 at the end of the rows.
            ISC_STATUS fetched = 0;
            // With limit 1 only one fetch is made before the guard closes the cursor.
            while ((limit <= 0 || int(out.size()) < limit)
                   && (fetched = isc_dsql_fetch(status, &stmt, SQL_DIALECT_V6, output.sqlda.get())) == 0) {
                Row row(static_cast<size_t>(output.sqlda->sqld));
                for (int c = 0; c < output.sqlda->sqld; ++c) {
                    const XSQLVAR &v = output.sqlda->sqlvar[c];
                    // A non-NULL blob is read through its own calls; a NULL one goes through
                    // decode.
                    if ((v.sqltype & ~1) == SQL_BLOB && !((v.sqltype & 1) && *v.sqlind < 0)) {
                        step = "Could not read blob";
                        if (!readBlob(status, db, trans, v, &row[size_t(c)]))
                            return;
                    } else {
                        row[size_t(c)] = decode(v);
                    }
                }
                out.push_back(std::move(row));
            }
            if (fetched == 100)
                status[0] = status[1] = 0; // the end of the rows, not an error
        }();
        // Stopping at the limit leaves `fetched` at 0 and `status` without an error.
        if (!failed(status))
            return out;
        const QSqlError error = NativeTransaction::errorFrom(status, QString::fromLatin1(step));
        // An attachment dropped while idle (server restarted): reading again on a fresh one is safe.
        if (attempt == 0 && Connection::isConnectionLost(error)) {
            // The result of failure() is discarded here; the next pass calls ensureOpen again.
            connection->failure(error);
            continue;
        }
        throw connection->failure(error);
    }
}

QVariant NativeRead::scalar(Connection *connection, const QString &sql, const QVariantMap &params)
{
    // With limit 1 only the first row is fetched.
    const std::vector<Row> r = rows(connection, sql, params, 1);
    // Null when there is no row or the row has no columns.
    return r.empty() || r.front().empty() ? QVariant() : r.front().front();
}
