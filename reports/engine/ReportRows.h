#pragma once
#include "RowLayout.h"
#include "RowSource.h"
#include <functional>
#include <vector>

class QSqlQuery;

// Rows held in memory for a report and its export: read once from a forward-only query
// (or appended by a test), packed one block per row.
class ReportRows : public RowSource {
public:
    ReportRows() = default;
    ReportRows(QStringList columns, std::vector<FieldType> types);

    // Reads every row of an executed forward-only query; `progress` hears the count of
    // rows read now and then.
    void load(QSqlQuery &query, const std::function<void(int)> &progress = {});
    void append(const std::vector<QVariant> &values);
    void clear() { m_rows.clear(); }

    int rowCount() const override { return int(m_rows.size()); }
    QStringList columnNames() const override { return m_columns; }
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
