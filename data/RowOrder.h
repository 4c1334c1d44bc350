#pragma once
#include "RowLayout.h"
#include <QFlags>
#include <functional>
#include <vector>

enum class IndexOption { Descending = 1, CaseInsensitive = 2 };
Q_DECLARE_FLAGS(IndexOptions, IndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(IndexOptions)

// The order of cached rows by a list of columns: texts in Brazilian order (ÁGUA beside
// AGUA, before ZINCO), no value first, equal rows in the order they were loaded.
// Shared by the table cache and its views.
class RowOrder {
public:
    using RowOf = std::function<const uint8_t *(uint32_t slot)>;

    RowOrder() = default;
    RowOrder(const RowLayout *layout, std::vector<int> columns, IndexOptions options)
        : m_layout(layout), m_columns(std::move(columns)), m_options(options) {}

    bool isEmpty() const { return m_columns.empty(); }
    const std::vector<int> &columns() const { return m_columns; }
    IndexOptions options() const { return m_options; }

    // Compares two rows; equal keys keep slot order.
    bool less(const uint8_t *ra, uint32_t a, const uint8_t *rb, uint32_t b) const;
    // Sorts rows, computing each text's collation key once.
    void sort(std::vector<uint32_t> &rows, const RowOf &rowOf, size_t slotCount) const;

private:
    int compareColumn(const uint8_t *ra, const uint8_t *rb, int column) const;

    const RowLayout *m_layout = nullptr;
    std::vector<int> m_columns;
    IndexOptions m_options;
};
