#pragma once
#include "DataError.h"
#include "RowLayout.h"
#include "RowSource.h"
#include <QSqlQuery>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CursorPrefetch;
class Query;

// Rows held in memory, packed one block per row: read once from a forward-only query,
// or appended by a test.
class ReportRows : public RowSource {
public:
    ReportRows() = default;
    ReportRows(QStringList columns, std::vector<FieldType> types);

    // Reads every row of an executed forward-only query; `progress` hears the count of
    // rows read now and then.
    void load(QSqlQuery &query, const std::function<void(int)> &progress = {});
    // Copies every row of a query's rows, walking them once.
    void load(const class QueryRows &rows);
    void append(const std::vector<QVariant> &values);
    void clear() { m_rows.clear(); }

    int rowCount() const { return int(m_rows.size()); }
    QStringList columnNames() const override { return m_columns; }
    bool fetch(int row) const override { return row >= 0 && row < rowCount(); }
    using RowSource::value;
    QVariant value(int row, int column) const override;
    FieldType type(int column) const { return m_layout.type(column); }
    const RowLayout &layout() const { return m_layout; }
    const uint8_t *row(int index) const { return m_rows[size_t(index)].get(); }

private:
    QStringList m_columns;
    RowLayout m_layout;
    std::vector<RowPtr> m_rows;
};

// The rows of a report's query read as the report (or the export) reaches them, one row
// held at a time: a report of any length is laid out, printed or exported with memory
// that does not grow with it, and its first page is ready as soon as the engine hands
// out the first rows. Read through the engine's own interface (NativeCursor), in one
// read-only snapshot per walk, a thread reading ahead (CursorPrefetch) while the report
// lays out; values come in the same types as ReportRows gives them. A walk after the
// first runs the statement again.
class QueryRows : public RowSource {
public:
    explicit QueryRows(Query &query);
    ~QueryRows() override;

    // Runs the statement now (so that a failure shows while the report is built); the
    // next walk starts on these rows. Throws DataError.
    void open();
    // Rows read by the current (or last) walk: all of them once it has ended.
    int rowsRead() const { return m_current + 1; }
    // Rows the engine has handed out since open(), over all walks.
    qint64 rowsFetched() const { return m_fetched; }
    // True when the last walk reached the end of the rows.
    bool walkedToEnd() const { return m_atEnd; }

    QStringList columnNames() const override { return m_columns; }
    bool fetch(int row) const override;
    using RowSource::value;
    QVariant value(int row, int column) const override;
    void endWalk() const override;
    bool rowsAtHand() const override;
    FieldType type(int column) const { return m_types[size_t(column)]; }

private:
    void start() const;

    Query &m_query;
    mutable std::unique_ptr<CursorPrefetch> m_cursor; // the open cursor, when a walk is under way
    mutable bool m_fresh = false;                   // opened and not yet read
    mutable int m_current = -1;                     // the row held
    mutable bool m_atEnd = false;
    mutable qint64 m_fetched = 0;
    // A walk that failed half-way fails again on every later row: its rows are not all there.
    mutable std::optional<DataError> m_failure;
    mutable QStringList m_columns;
    mutable std::vector<FieldType> m_types;
    mutable std::vector<QVariant> m_values; // the row held
};
