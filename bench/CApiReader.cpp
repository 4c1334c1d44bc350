/*
 * Reads rows and runs statements through the Firebird client library, on a database handle
 * attached in the constructor and detached in the destructor. Each public call opens a transaction
 * of its own. begin starts it, allocates a statement and prepares it into an output descriptor;
 * the caller then binds buffers, executes, fetches, frees the statement and commits. Every library
 * call leaves its result in the shared status vector, and check turns that into a DataError right
 * after the call.
 */
#include "CApiReader.h"
#include "DataError.h"
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// An error shows as status[0] == 1 with a non-zero code in status[1]. fb_interpret advances p
// through the vector one message per call, and the messages are joined with spaces.
void CApiReader::check(const char *what)
{
    if (m_status[0] == 1 && m_status[1]) {
        char text[512];
        const ISC_STATUS *p = m_status;
        std::string all;
        while (fb_interpret(text, sizeof text, &p))
            all += std::string(text) + ' ';
        throw DataError(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(all.c_str())));
    }
}

CApiReader::CApiReader(const QString &databaseFile)
{
    // The parameter block is the version byte, then tag, length byte and value for each item, so
    // the user name goes in as its tag, 6, and its six characters.
    std::string dpb;
    dpb += char(isc_dpb_version1);
    for (auto [tag, value] : {std::pair{char(isc_dpb_user_name), "SYSDBA"}, {char(isc_dpb_lc_ctype), "UTF8"}}) {
        dpb += tag;
        dpb += char(std::strlen(value));
        dpb += value;
    }
    const QByteArray path = databaseFile.toUtf8();
    isc_attach_database(m_status, 0, path.constData(), &m_db, short(dpb.size()), dpb.data());
    check("attach");
}

CApiReader::~CApiReader()
{
    if (m_db)
        isc_detach_database(m_status, &m_db);
}

XSQLDA *CApiReader::begin(isc_tr_handle &tr, isc_stmt_handle &stmt, const char *sql, int columns)
{
    isc_start_transaction(m_status, &tr, 1, &m_db, 0, nullptr);
    check("start transaction");
    isc_dsql_allocate_statement(m_status, &m_db, &stmt);
    check("allocate");
    // The descriptor is zeroed so unused fields start empty. sqln is the room allotted, and
    // prepare in dialect 3 fills sqld with the statement's real column count, which may exceed it.
    XSQLDA *out = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(columns)));
    out->version = SQLDA_VERSION1;
    out->sqln = short(columns);
    isc_dsql_prepare(m_status, &tr, &stmt, 0, sql, 3, out);
    check("prepare");
    return out;
}

qint64 CApiReader::fetchAll(const QString &sql)
{
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    XSQLDA *out = begin(tr, stmt, sql.toUtf8().constData(), 1);
    // begin was given room for one column; when the statement has more, the descriptor is
    // reallocated at sqld entries and described again so each column has a slot.
    if (out->sqld > out->sqln) {
        const int n = out->sqld;
        std::free(out);
        out = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
        out->version = SQLDA_VERSION1;
        out->sqln = short(n);
        isc_dsql_describe(m_status, &stmt, 1, out);
        check("describe");
    }
    std::vector<std::vector<char>> buffers(size_t(out->sqld));
    std::vector<short> nulls(size_t(out->sqld));
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR &v = out->sqlvar[i];
        const int type = v.sqltype & ~1;
        // A VARYING value carries a two-byte length before its sqllen bytes; the extra 8 bytes are
        // spare room.
        buffers[size_t(i)].resize(size_t(v.sqllen) + (type == SQL_VARYING ? 2 : 0) + 8);
        v.sqldata = buffers[size_t(i)].data();
        v.sqlind = &nulls[size_t(i)];
        // Marking each column nullable makes the library write its indicator, so a NULL shows as a
        // negative value in nulls.
        v.sqltype |= 1;
    }
    isc_dsql_execute(m_status, &tr, &stmt, 3, nullptr);
    check("execute");
    qint64 rows = 0, nullCount = 0;
    ISC_STATUS fetched;
    // Fetch answers 0 for each row and 100 at the end of the cursor; anything else goes to check.
    while ((fetched = isc_dsql_fetch(m_status, &stmt, 3, out)) == 0) {
        for (short n : nulls)
            nullCount += n < 0;
        ++rows;
    }
    if (fetched != 100)
        check("fetch");
    isc_dsql_free_statement(m_status, &stmt, DSQL_drop);
    isc_commit_transaction(m_status, &tr);
    std::free(out);
    // The volatile store keeps the null count, and so the pass over the indicators, part of the
    // measured work.
    static volatile qint64 sink;
    sink = nullCount;
    return rows;
}

void CApiReader::executeInOneTransaction(const QStringList &statements)
{
    isc_tr_handle tr = 0;
    isc_start_transaction(m_status, &tr, 1, &m_db, 0, nullptr);
    check("start transaction");
    for (const QString &sql : statements) {
        const QByteArray text = sql.toUtf8();
        isc_dsql_execute_immediate(m_status, &m_db, &tr, 0, text.constData(), 3, nullptr);
        // The rollback gets a status array of its own, so m_status still holds the failing
        // statement's error for check to throw.
        if (m_status[0] == 1 && m_status[1]) {
            ISC_STATUS_ARRAY ignored;
            isc_rollback_transaction(ignored, &tr);
            check("execute");
        }
    }
    isc_commit_transaction(m_status, &tr);
    check("commit");
}

CApiReader::Counters CApiReader::counters()
{
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    XSQLDA *out = begin(tr, stmt,
                        "SELECT CAST(d.MON$NEXT_TRANSACTION AS BIGINT), CAST(i.MON$PAGE_WRITES AS BIGINT) "
                        "FROM MON$DATABASE d JOIN MON$IO_STATS i ON i.MON$STAT_ID = d.MON$STAT_ID",
                        2);
    ISC_INT64 values[2] = {};
    short nulls[2] = {};
    for (int i = 0; i < 2; ++i) {
        out->sqlvar[i].sqldata = reinterpret_cast<char *>(&values[i]);
        out->sqlvar[i].sqlind = &nulls[i];
    }
    isc_dsql_execute(m_status, &tr, &stmt, 3, nullptr);
    check("execute");
    isc_dsql_fetch(m_status, &stmt, 3, out);
    check("fetch");
    isc_dsql_free_statement(m_status, &stmt, DSQL_drop);
    isc_commit_transaction(m_status, &tr);
    std::free(out);
    return {values[0], values[1]};
}
