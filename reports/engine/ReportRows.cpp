/*
 * Turns a query's rows into rows a report can walk, in two ways. ReportRows reads every row once
 * and packs each into a block through its RowLayout, while QueryRows holds one row at a time from
 * a NativeCursor that a CursorPrefetch wraps. start() binds the statement's parameters, opens the
 * cursor and records upper-case column names and types. fetch() moves that cursor forward, running
 * the statement again when row 0 or an earlier row is asked for. A failed read is kept and thrown
 * again on later rows, and the end of the rows or endWalk() drops the cursor.
 */
#include "ReportRows.h"
#include "Command.h"
#include "Connection.h"
#include "DataError.h"
#include "CursorPrefetch.h"
#include "NativeCursor.h"
#include "NativeParams.h"
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Any metatype not listed, text included, falls back to String.
FieldType typeOf(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int: case QMetaType::Short: return FieldType::Integer;
    case QMetaType::LongLong: return FieldType::LargeInt;
    case QMetaType::Double: case QMetaType::Float: return FieldType::Float;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QTime: return FieldType::Time;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QByteArray: return FieldType::Blob;
    default: return FieldType::String;
    }
}

// Both lists are cleared first, so they hold exactly the record's columns; names are upper-cased,
// the case columnIndex tries second.
void describe(const QSqlRecord &rec, QStringList &names, std::vector<FieldType> &types)
{
    names.clear();
    types.clear();
    for (int i = 0; i < rec.count(); ++i) {
        names << rec.fieldName(i).toUpper();
        types.push_back(typeOf(rec.field(i)));
    }
}

} // namespace

ReportRows::ReportRows(QStringList columns, std::vector<FieldType> types)
    : m_columns(std::move(columns)), m_layout(std::move(types))
{
    for (QString &c : m_columns)
        c = c.toUpper();
}

// Replaces the whole object (columns, layout and rows) before reading. Progress is called at every
// multiple of 4096 rows (4096, 8192, …), not at the end. shrink_to_fit drops the capacity left
// over from the vector's growth.
void ReportRows::load(QSqlQuery &query, const std::function<void(int)> &progress)
{
    QStringList names;
    std::vector<FieldType> types;
    describe(query.record(), names, types);
    *this = ReportRows(names, types);
    // One vector of values is reused for every row; encode packs it into the row's own block.
    std::vector<QVariant> values(types.size());
    while (query.next()) {
        for (int c = 0; c < int(values.size()); ++c)
            values[size_t(c)] = query.value(c);
        m_rows.push_back(m_layout.encode(values));
        if (progress && m_rows.size() % 4096 == 0)
            progress(int(m_rows.size()));
    }
    m_rows.shrink_to_fit();
}

void ReportRows::append(const std::vector<QVariant> &values) { m_rows.push_back(m_layout.encode(values)); }

QVariant ReportRows::value(int row, int column) const { return m_layout.value(m_rows[size_t(row)].get(), column); }

// fetch(0) starts a walk, so the column names and types are known even when it yields no row; rows
// are then asked for as 0, 1, 2, … until fetch returns false.
void ReportRows::load(const QueryRows &rows)
{
    bool more = rows.fetch(0); // describes the columns, also when there is no row
    std::vector<FieldType> types;
    for (int c = 0; c < rows.columnNames().size(); ++c)
        types.push_back(rows.type(c));
    *this = ReportRows(rows.columnNames(), types);
    std::vector<QVariant> values(types.size());
    for (int r = 0; more; more = rows.fetch(++r)) {
        for (int c = 0; c < int(values.size()); ++c)
            values[size_t(c)] = rows.value(r, c);
        append(values);
    }
    // Lets the statement go as soon as every row is copied, rather than when the QueryRows is
    // destroyed.
    rows.endWalk();
}

QueryRows::QueryRows(Query &query) : m_query(query) {}

QueryRows::~QueryRows() = default;

// m_fetched counts from here over all later walks; start() sets m_fresh, so the next fetch(0)
// reads these rows instead of running the statement again.
void QueryRows::open()
{
    m_fetched = 0;
    start();
}

// It is const because fetch() is, and calls it on its own state, which is all mutable. A parameter
// the SQL names but the query lacks throws DataError before a cursor is opened.
void QueryRows::start() const
{
    m_cursor.reset(); // the last walk's snapshot ends before the next one begins
    QStringList names;
    const QString sql = m_query.sql();
    NativeParams::positional(sql, &names);
    QVariantMap params;
    for (const QString &name : names) {
        if (!m_query.hasParam(name))
            throw DataError(QStringLiteral("Parâmetro '%1' sem valor.").arg(name));
        params.insert(name, m_query.param(name));
    }
    auto cursor = std::make_unique<NativeCursor>(m_query.connection(), sql, params);
    m_columns.clear();
    m_types.clear();
    for (int c = 0; c < cursor->columnCount(); ++c) {
        m_columns << cursor->columnNames().at(c).toUpper();
        m_types.push_back(cursor->type(c));
    }
    m_cursor = std::make_unique<CursorPrefetch>(std::move(cursor));
    // m_values is sized to the column count so that value() can reject any column outside it;
    // m_current at -1 means no row is held yet.
    m_values.assign(m_types.size(), QVariant());
    m_current = -1;
    m_atEnd = false;
    m_fresh = true;
    m_failure.reset();
}

// A walk given up half-way leaves m_atEnd false, so the next fetch of a later row starts the
// statement again.
void QueryRows::endWalk() const { m_cursor.reset(); }

// With no cursor open, nothing waits on the engine.
bool QueryRows::rowsAtHand() const { return !m_cursor || m_cursor->rowsAtHand(); }

// Example after open(): fetch(0) reads row 0 from the opened rows; fetch(3) reads rows 1 to 3. A
// second fetch(0), or a fetch(1) after that, starts a new run and reads up to it. Asking for the
// row held reads nothing. Once the end is reached, later rows give false without a new run.
bool QueryRows::fetch(int row) const
{
    if (row < 0)
        return false;
    // Row 0 begins a walk: on the rows opened by open(), else on a new run of the statement.
    if (row == 0 ? !m_fresh : row < m_current || (!m_cursor && !m_atEnd && !m_failure))
        start();
    m_fresh = false;
    while (m_current < row) {
        if (m_failure)
            throw *m_failure;
        if (m_atEnd)
            return false;
        bool more = false;
        try {
            more = m_cursor->next(m_values);
        } catch (const DataError &e) {
            // The cursor is dropped before the error is kept, so its statement ends and each later
            // row throws the same error.
            m_cursor.reset();
            m_failure = e;
            throw;
        }
        if (!more) {
            m_cursor.reset(); // the statement's transaction ends with it
            m_atEnd = true;
            return false;
        }
        ++m_current;
        // Counts every row handed out, over all walks.
        ++m_fetched;
    }
    return true;
}

QVariant QueryRows::value(int row, int column) const
{
    // Only a row other than the one held is fetched, and an earlier one restarts the walk; a row
    // past the end gives an empty value.
    if (row != m_current && !fetch(row))
        return {};
    if (column < 0 || column >= int(m_values.size()))
        return {};
    return m_values[size_t(column)];
}
