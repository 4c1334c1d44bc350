/*
 * Loads rows into a Firebird database file directly through the engine's C API. The constructor
 * attaches with forced writes off and a large page cache. begin prepares one INSERT whose
 * parameters share a buffer laid out from the engine's own description; row fills and executes it,
 * committing every kBatchRows rows, and end commits the rest and drops the statement. execute runs
 * one statement in its own transaction, setIndexesActive switches a table's indexes, and finish
 * reattaches once to turn forced writes back on. Each API call is followed by check, which throws
 * DataError with the engine's messages.
 */
#include "BulkWriter.h"
#include "DataError.h"
#include <QDate>
#include <QFile>
#include <QTime>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr qint64 kBatchRows = 100000;
constexpr qint64 kIscDateEpoch = 2400001; // 17 Nov 1858 as a Julian day

// Each item is a tag, a length byte and the value, e.g. "UTF8" is written as the tag, 4, then its
// four bytes; the page count is copied in the machine's byte order.
std::string attachParams(bool forcedWrites, bool bigCache)
{
    std::string dpb;
    dpb += char(isc_dpb_version1);
    auto text = [&](char tag, const char *value) {
        dpb += tag;
        dpb += char(std::strlen(value));
        dpb += value;
    };
    text(isc_dpb_user_name, "SYSDBA");
    text(isc_dpb_lc_ctype, "UTF8");
    dpb += char(isc_dpb_force_write);
    dpb += char(1);
    dpb += char(forcedWrites ? 1 : 0);
    if (bigCache) {
        // 32768 pages of 8 KB: the indexes of the big tables stay in memory while loading.
        const uint32_t pages = 32768;
        dpb += char(isc_dpb_num_buffers);
        dpb += char(4);
        dpb.append(reinterpret_cast<const char *>(&pages), 4);
    }
    return dpb;
}

} // namespace

BulkWriter::BulkWriter(const QString &databaseFile) : m_file(databaseFile)
{
    // Forced writes off: nobody uses the file until it is finished.
    const std::string dpb = attachParams(false, true);
    const QByteArray path = QFile::encodeName(databaseFile);
    isc_attach_database(m_status, 0, path.constData(), &m_db, short(dpb.size()), dpb.data());
    check("attach");
}

BulkWriter::~BulkWriter()
{
    // Teardown runs statement, then transaction, then attachment; rows not yet committed are
    // rolled back, and no check is made so nothing throws here.
    if (m_stmt)
        isc_dsql_free_statement(m_status, &m_stmt, DSQL_drop);
    if (m_tr)
        isc_rollback_transaction(m_status, &m_tr);
    if (m_db)
        isc_detach_database(m_status, &m_db);
    std::free(m_sqlda);
}

void BulkWriter::check(const char *what)
{
    // An error is a status vector whose first word is 1 and whose second is non-zero; otherwise
    // the call succeeded.
    if (!(m_status[0] == 1 && m_status[1] != 0))
        return;
    QString message;
    const ISC_STATUS *p = m_status;
    char text[1024];
    // fb_interpret advances p past each message in turn, and the messages are joined with " / ".
    while (fb_interpret(text, sizeof text, &p) > 0)
        message += (message.isEmpty() ? QString() : QStringLiteral(" / ")) + QString::fromUtf8(text);
    throw DataError(QStringLiteral("%1 %2: %3").arg(QLatin1String(what), m_sql, message));
}

void BulkWriter::startTransaction()
{
    isc_start_transaction(m_status, &m_tr, 1, &m_db, 0, nullptr);
    check("start transaction");
}

void BulkWriter::commit()
{
    isc_commit_transaction(m_status, &m_tr);
    check("commit");
}

void BulkWriter::begin(const char *table, std::initializer_list<const char *> columns)
{
    // Builds e.g. "INSERT INTO T (A, B) VALUES (?, ?)" for the columns A and B.
    QStringList names, marks;
    for (const char *c : columns) {
        names << QLatin1String(c);
        marks << QStringLiteral("?");
    }
    m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(QLatin1String(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // The transaction is started first because the prepare call needs a transaction handle.
    startTransaction();
    isc_dsql_allocate_statement(m_status, &m_db, &m_stmt);
    check("allocate");
    const QByteArray sql = m_sql.toUtf8();
    isc_dsql_prepare(m_status, &m_tr, &m_stmt, 0, sql.constData(), SQL_DIALECT_V6, nullptr);
    check("prepare");

    const int n = int(columns.size());
    std::free(m_sqlda);
    // calloc zeroes the descriptor, which is sized for exactly n parameters.
    m_sqlda = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
    m_sqlda->version = SQLDA_VERSION1;
    m_sqlda->sqln = short(n);
    isc_dsql_describe_bind(m_status, &m_stmt, SQLDA_VERSION1, m_sqlda);
    check("describe");

    // One buffer for all parameters, laid out by the types the engine described.
    m_offsets.assign(size_t(n), 0);
    size_t size = 0;
    // Each offset is rounded up to 8, e.g. a LONG (sqllen 4) sits at 0 and a VARCHAR(10) at 8
    // taking 10+2 bytes, so the next parameter starts at 24.
    for (int i = 0; i < n; ++i) {
        const XSQLVAR &v = m_sqlda->sqlvar[i];
        size = (size + 7) & ~size_t(7);
        m_offsets[size_t(i)] = size;
        size += size_t(v.sqllen) + ((v.sqltype & ~1) == SQL_VARYING ? sizeof(short) : 0);
    }
    m_buffer.assign(size, 0);
    m_nulls.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        XSQLVAR &v = m_sqlda->sqlvar[i];
        // The nullable flag makes the engine read sqlind, where -1 means NULL and 0 means the
        // buffer holds the value.
        v.sqltype |= 1; // nullable
        v.sqldata = m_buffer.data() + m_offsets[size_t(i)];
        v.sqlind = &m_nulls[size_t(i)];
    }
    m_inBatch = 0;
}

void BulkWriter::row(std::initializer_list<QVariant> values)
{
    int i = 0;
    for (const QVariant &value : values) {
        XSQLVAR &v = m_sqlda->sqlvar[i];
        short &null = m_nulls[size_t(i)];
        ++i;
        null = value.isNull() ? -1 : 0;
        // For a NULL the buffer is left as it was; only the indicator matters.
        if (null)
            continue;
        switch (v.sqltype & ~1) {
        case SQL_LONG: { const ISC_LONG x = value.toInt(); std::memcpy(v.sqldata, &x, sizeof x); break; }
        case SQL_SHORT: { const short x = short(value.toInt()); std::memcpy(v.sqldata, &x, sizeof x); break; }
        case SQL_INT64: { const ISC_INT64 x = value.toLongLong(); std::memcpy(v.sqldata, &x, sizeof x); break; }
        case SQL_DOUBLE: { const double x = value.toDouble(); std::memcpy(v.sqldata, &x, sizeof x); break; }
        case SQL_TYPE_DATE: {
            // The Julian day is shifted so the engine's day 0 is kIscDateEpoch, e.g. Julian day
            // kIscDateEpoch + 1 is stored as 1.
            const ISC_DATE x = ISC_DATE(value.toDate().toJulianDay() - kIscDateEpoch);
            std::memcpy(v.sqldata, &x, sizeof x);
            break;
        }
        case SQL_TYPE_TIME: {
            // Engine times count tenths of a millisecond, so 00:00:01 (1000 ms) is stored as
            // 10000.
            const ISC_TIME x = ISC_TIME(value.toTime().msecsSinceStartOfDay()) * 10;
            std::memcpy(v.sqldata, &x, sizeof x);
            break;
        }
        case SQL_VARYING: {
            const QByteArray bytes = value.toString().toUtf8();
            // The limit is the declared byte length, checked on the UTF-8 bytes; i is already
            // incremented, so the first parameter is reported as 1.
            if (bytes.size() > v.sqllen)
                throw DataError(QStringLiteral("%1: texto longo demais no parâmetro %2: %3").arg(m_sql).arg(i).arg(value.toString()));
            const short len = short(bytes.size());
            std::memcpy(v.sqldata, &len, sizeof len);
            std::memcpy(v.sqldata + sizeof len, bytes.constData(), size_t(len));
            break;
        }
        default:
            throw DataError(QStringLiteral("%1: tipo %2 sem suporte.").arg(m_sql).arg(v.sqltype));
        }
    }
    isc_dsql_execute(m_status, &m_tr, &m_stmt, SQLDA_VERSION1, m_sqlda);
    check("insert");
    // The prepared statement stays valid across the commit, because each execute is given the new
    // transaction handle.
    if (++m_inBatch == kBatchRows) {
        commit();
        startTransaction();
        m_inBatch = 0;
    }
}

void BulkWriter::end()
{
    // m_stmt is zeroed after the drop so the destructor does not free it a second time.
    commit();
    isc_dsql_free_statement(m_status, &m_stmt, DSQL_drop);
    check("free");
    m_stmt = 0;
}

void BulkWriter::execute(const QString &sql)
{
    // m_sql is kept so that check names this statement in its error.
    m_sql = sql;
    startTransaction();
    const QByteArray text = sql.toUtf8();
    isc_dsql_execute_immediate(m_status, &m_db, &m_tr, 0, text.constData(), SQL_DIALECT_V6, nullptr);
    check("execute");
    commit();
}

void BulkWriter::setIndexesActive(const char *table, bool active)
{
    // Only the table's non-system indexes that back no constraint are switched; the name is
    // compared as text with RDB$RELATION_NAME, so it must match the stored case.
    execute(QStringLiteral(
                "EXECUTE BLOCK AS DECLARE n VARCHAR(63); BEGIN "
                "FOR SELECT TRIM(i.RDB$INDEX_NAME) FROM RDB$INDICES i "
                "WHERE i.RDB$RELATION_NAME = '%1' AND COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 "
                "AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS c WHERE c.RDB$INDEX_NAME = i.RDB$INDEX_NAME) "
                "INTO :n DO EXECUTE STATEMENT 'ALTER INDEX ' || n || ' %2'; END")
                .arg(QLatin1String(table), active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
}

void BulkWriter::finish()
{
    // The loading attachment is closed first, and m_db is zeroed after each detach so the
    // destructor does not detach again.
    isc_detach_database(m_status, &m_db);
    check("detach");
    m_db = 0;
    // Attaching once with the parameter sets forced writes back on in the file.
    const std::string dpb = attachParams(true, false);
    const QByteArray path = QFile::encodeName(m_file);
    isc_attach_database(m_status, 0, path.constData(), &m_db, short(dpb.size()), dpb.data());
    check("attach");
    isc_detach_database(m_status, &m_db);
    check("detach");
    m_db = 0;
}
