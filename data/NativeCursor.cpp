/*
 * Runs one statement through the Firebird C API, on the attachment the connection already holds,
 * in a read-only concurrency transaction of its own. start prepares and describes the statement,
 * lays every output column out in one row buffer that the descriptor points into, binds parameters
 * through NativeParams and executes. step then fetches each row into that buffer, and value
 * decodes a column from it into the Qt driver's types. close frees the statement and the
 * transaction; it runs at the end of the rows, before each thrown failure and in the destructor.
 */
#include "NativeCursor.h"
#include "Connection.h"
#include "DataError.h"
#include "NativeParams.h"
#include "NativeTransaction.h"
#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QTime>
#include <cmath>
#include <cstring>
#include <ibase.h>

namespace {

// m_status is declared as intptr_t and passed where the API takes ISC_STATUS, so both must have
// the same size.
static_assert(sizeof(ISC_STATUS) == sizeof(intptr_t));

// A status vector reports an error when its first entry is 1 and its second holds a nonzero error
// code.
bool failed(const intptr_t *status) { return status[0] == 1 && status[1]; }

// The type the Qt driver reports for a column, as rows in memory keep it.
FieldType typeOf(short sqlType, short scale)
{
    switch (sqlType) {
    case SQL_SHORT: case SQL_LONG: return scale < 0 ? FieldType::Float : FieldType::Integer;
    case SQL_INT64: return scale < 0 ? FieldType::Float : FieldType::LargeInt;
    case SQL_FLOAT: case SQL_DOUBLE: return FieldType::Float;
    case SQL_TYPE_DATE: return FieldType::Date;
    case SQL_TYPE_TIME: return FieldType::Time;
    case SQL_TIMESTAMP: return FieldType::DateTime;
    case SQL_BLOB: return FieldType::Blob;
    default: return FieldType::String; // texts; booleans as "true"/"false"
    }
}

// Each value's room in the row buffer: VARCHARs carry their length first.
int room(const XSQLVAR &v) { return (v.sqltype & ~1) == SQL_VARYING ? v.sqllen + 2 : v.sqllen; }

XSQLDA *xsqlda(void *p) { return static_cast<XSQLDA *>(p); }

const QDate &dayZero()
{
    static const QDate d(1858, 11, 17); // the engine's day zero
    return d;
}

} // namespace

NativeCursor::NativeCursor(Connection *connection, const QString &sql, const QVariantMap &params)
    : m_connection(connection)
{
    // fail() stores in m_lost whether the error was a lost attachment before it throws, and that
    // flag decides the single retry below.
    try {
        start(sql, params);
    } catch (const DataError &) {
        // An attachment dropped while idle (server restarted): reading again on a fresh
        // one is safe, as the driver's statements do.
        if (!m_lost || m_connection->isInTransaction())
            throw;
        // Cleared so that the retry starts fresh; an error from this second start propagates
        // unchanged.
        m_lost = false;
        start(sql, params);
    }
}

NativeCursor::~NativeCursor() { close(); }

void NativeCursor::close()
{
    ISC_STATUS_ARRAY ignored;
    if (m_statement)
        isc_dsql_free_statement(ignored, &m_statement, DSQL_drop);
    // Zeroed handles make close harmless to call again, because end of rows, fail and the
    // destructor can each reach it.
    m_statement = 0;
    // Read-only: committing only ends the snapshot.
    if (m_transaction && isc_commit_transaction(ignored, &m_transaction))
        isc_rollback_transaction(ignored, &m_transaction);
    m_transaction = 0;
}

void NativeCursor::fail(const QString &what)
{
    const QSqlError error = NativeTransaction::errorFrom(m_status, what);
    m_lost = Connection::isConnectionLost(error);
    close(); // first: a connection closed on this error must have nothing open
    throw m_connection->failure(error);
}

void NativeCursor::start(const QString &sql, const QVariantMap &params)
{
    m_connection->ensureOpen();
    // A zero handle means the connection offers no native attachment, so nothing can be started on
    // it.
    m_db = NativeTransaction::attachmentOf(m_connection);
    if (!m_db)
        throw DataError(QStringLiteral("O acesso ao banco de dados não oferece a leitura necessária."));

    // Read-only concurrency gives every row one snapshot; wait makes a lock conflict wait instead
    // of failing at once.
    const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_wait};
    if (isc_start_transaction(m_status, &m_transaction, 1, &m_db, short(sizeof tpb), tpb))
        fail(QStringLiteral("Could not start transaction"));

    NativeParams bound(sql);
    if (isc_dsql_allocate_statement(m_status, &m_db, &m_statement))
        fail(QStringLiteral("Could not allocate statement"));
    // Each call replaces the output descriptor with a zeroed one sized for n columns, so pointers
    // into an earlier one must not be kept.
    auto describe = [this](short n) {
        m_sqlda.reset(std::calloc(1, XSQLDA_LENGTH(n)));
        xsqlda(m_sqlda.get())->version = SQLDA_VERSION1;
        xsqlda(m_sqlda.get())->sqln = n;
        return xsqlda(m_sqlda.get());
    };
    // Prepared with room for one column: a statement with three outputs reports sqld 3 against
    // sqln 1 and is described again with room for all three.
    if (isc_dsql_prepare(m_status, &m_transaction, &m_statement, 0, bound.text().constData(), SQL_DIALECT_V6,
                         describe(1)))
        fail(QStringLiteral("Could not prepare statement"));
    if (xsqlda(m_sqlda.get())->sqld > xsqlda(m_sqlda.get())->sqln
        && isc_dsql_describe(m_status, &m_statement, SQL_DIALECT_V6, describe(xsqlda(m_sqlda.get())->sqld)))
        fail(QStringLiteral("Could not describe statement"));
    if (!bound.describe(m_status, &m_statement, nullptr))
        fail(QStringLiteral("Could not describe input statement"));
    // A binding error frees what start has opened before rethrowing, as fail does.
    try {
        bound.bind(params, sql);
    } catch (const DataError &) {
        close();
        throw;
    }

    const short n = xsqlda(m_sqlda.get())->sqld;
    m_columns.clear();
    int size = 0;
    for (short i = 0; i < n; ++i) {
        const XSQLVAR &v = xsqlda(m_sqlda.get())->sqlvar[i];
        const short type = short(v.sqltype & ~1);
        m_columns.push_back({QString::fromLatin1(v.aliasname, v.aliasname_length).simplified(),
                             typeOf(type, v.sqlscale), type, v.sqlscale, v.sqllen,
                             v.sqlscale < 0 ? std::pow(10.0, v.sqlscale) : 1.0});
        // Each value starts at a multiple of 8. An INTEGER at 0 ends at 4, so a following
        // VARCHAR(10), which takes 12 bytes with its length, starts at 8 and the total is 20.
        size = (size + 7) & ~7;
        size += room(v);
    }
    // At least one byte, so data() has memory even when there are no columns. The second pass must
    // round the same way, so each pointer lands where its size was counted.
    m_buffer = QByteArray(std::max(size, 1), Qt::Uninitialized);
    m_nulls.assign(size_t(n), 0);
    int at = 0;
    for (short i = 0; i < n; ++i) {
        XSQLVAR &v = xsqlda(m_sqlda.get())->sqlvar[i];
        at = (at + 7) & ~7;
        v.sqldata = m_buffer.data() + at;
        v.sqlind = &m_nulls[size_t(i)];
        at += room(v);
    }

    // The reply holds the item code, then a two-byte little-endian length, then the statement
    // type, which isc_vax_integer reads.
    const char items[] = {isc_info_sql_stmt_type};
    char info[16] = {};
    if (isc_dsql_sql_info(m_status, &m_statement, sizeof items, items, sizeof info, info))
        fail(QStringLiteral("Could not get query info"));
    m_procedure = info[0] == isc_info_sql_stmt_type
                  && isc_vax_integer(info + 3, short(isc_vax_integer(info + 1, 2))) == isc_info_sql_stmt_exec_procedure;
    m_procedureRowRead = false;
    // EXECUTE PROCEDURE returns its output row with the execution itself: execute2 fills the row
    // buffer now, and step hands that row out once.
    if (m_procedure ? isc_dsql_execute2(m_status, &m_transaction, &m_statement, SQL_DIALECT_V6, static_cast<XSQLDA *>(bound.input()),
                                        xsqlda(m_sqlda.get()))
                    : isc_dsql_execute(m_status, &m_transaction, &m_statement, SQL_DIALECT_V6, static_cast<XSQLDA *>(bound.input())))
        fail(QStringLiteral("Unable to execute query"));
}

QStringList NativeCursor::columnNames() const
{
    QStringList names;
    for (const Column &c : m_columns)
        names << c.name;
    return names;
}

NativeCursor::Step NativeCursor::step()
{
    if (!m_statement)
        return Step::End;
    if (m_procedure) {
        if (m_procedureRowRead || m_columns.empty()) {
            close();
            return Step::End;
        }
        m_procedureRowRead = true;
        return Step::Row;
    }
    const ISC_STATUS result = isc_dsql_fetch(m_status, &m_statement, SQL_DIALECT_V6, xsqlda(m_sqlda.get()));
    // isc_dsql_fetch returns 100 when no rows are left. The cursor closes then, so later calls
    // find no statement and return End.
    if (result == 100) {
        close();
        return Step::End;
    }
    // Nothing is closed here: the cursor stays open until raiseFailure is called.
    if (failed(m_status)) {
        m_stepError = NativeTransaction::errorFrom(m_status, QStringLiteral("Could not fetch next item"));
        return Step::Failed;
    }
    return Step::Row;
}

void NativeCursor::raiseFailure()
{
    m_lost = Connection::isConnectionLost(m_stepError);
    close(); // first: a connection closed on this error must have nothing open
    throw m_connection->failure(m_stepError);
}

bool NativeCursor::isNull(int column) const
{
    const XSQLVAR &v = xsqlda(m_sqlda.get())->sqlvar[column];
    // Only a type that carries the nullable bit has an indicator to read, and a negative indicator
    // means NULL.
    return (v.sqltype & 1) && *v.sqlind < 0;
}

QVariant NativeCursor::value(int column) const
{
    const Column &c = m_columns[size_t(column)];
    if (isNull(column))
        return nullOf(c.type);
    const char *p = xsqlda(m_sqlda.get())->sqlvar[column].sqldata;
    auto read = [p](auto v) {
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    // Scaled numbers as the driver computes them, to the last bit.
    const double unit = c.unit;
    switch (c.sqlType) {
    // A VARCHAR's first two bytes hold its length in bytes, and fromUtf8 takes that as the byte
    // count.
    case SQL_VARYING: return QString::fromUtf8(p + sizeof(short), read(short()));
    case SQL_TEXT: return QString::fromUtf8(p, c.length);
    // With a scale of -2 the unit is 0.01, so a stored 123450 reads as 1234.5. Unscaled SHORT and
    // LONG values come back as int, and INT64 as qlonglong.
    case SQL_SHORT: return c.scale < 0 ? QVariant(long(read(short())) * unit) : QVariant(int(read(short())));
    case SQL_LONG: return c.scale < 0 ? QVariant(read(qint32()) * unit) : QVariant(read(qint32()));
    case SQL_INT64: return c.scale < 0 ? QVariant(read(qint64()) * unit) : QVariant(qlonglong(read(qint64())));
    case SQL_FLOAT: return double(read(float()));
    case SQL_DOUBLE: return read(double());
    case SQL_TYPE_DATE: {
        const QDate d = dayZero().addDays(read(ISC_DATE()));
        return d.isValid() ? QVariant(d) : nullOf(c.type);
    }
    // The engine counts time in ten-thousandths of a second: 10:00:00 is 360000000 units, and
    // dividing by 10 gives 36000000 ms.
    case SQL_TYPE_TIME: return QTime::fromMSecsSinceStartOfDay(int(read(ISC_TIME()) / 10));
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP ts = read(ISC_TIMESTAMP());
        const QDateTime dt(dayZero().addDays(ts.timestamp_date), QTime::fromMSecsSinceStartOfDay(int(ts.timestamp_time / 10)));
        // Rows in memory keep a date-time as milliseconds: the same value back from them.
        return dt.isValid() ? QVariant(QDateTime::fromMSecsSinceEpoch(dt.toMSecsSinceEpoch())) : nullOf(c.type);
    }
    case SQL_BLOB: return blob(p);
    case SQL_BOOLEAN: return QVariant(read(char()) != 0).toString();
    default: return QString(); // arrays and types the driver cannot read either
    }
}

QVariant NativeCursor::blob(const char *id) const
{
    ISC_QUAD quad;
    std::memcpy(&quad, id, sizeof quad);
    isc_blob_handle handle = 0;
    // Copied because the method is const and the API takes pointers to writable handles.
    unsigned int db = m_db, transaction = m_transaction;
    if (isc_open_blob2(m_status, &db, &transaction, &handle, &quad, 0, nullptr))
        return QVariant(); // as the driver: no value
    QByteArray bytes;
    char chunk[8192];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS r = isc_get_segment(m_status, &handle, &got, sizeof chunk, chunk);
        // isc_segment marks a segment longer than the chunk, which is read in parts. Any other
        // nonzero status, including end of blob, stops the loop and keeps what was read.
        if (r != 0 && m_status[1] != isc_segment)
            break;
        bytes.append(chunk, got);
    }
    ISC_STATUS_ARRAY ignored;
    isc_close_blob(ignored, &handle);
    return bytes;
}
