#pragma once
#include "FieldType.h"
#include <QByteArrayView>
#include <QVariant>
#include <cstdlib>
#include <memory>
#include <vector>

// One row of a table cache packed into a single heap block: a null bitmap, the
// fixed-size values, then each text or blob as a length prefix and its bytes (texts in
// UTF-8). Large tables stay close to the size of their raw values this way.
struct RowFree {
    void operator()(uint8_t *p) const { std::free(p); }
};
using RowPtr = std::unique_ptr<uint8_t, RowFree>;

class RowLayout {
public:
    RowLayout() = default;
    explicit RowLayout(std::vector<FieldType> types);

    int columnCount() const { return int(m_types.size()); }
    FieldType type(int column) const { return m_types[column]; }

    RowPtr encode(const std::vector<QVariant> &values) const;
    QVariant value(const uint8_t *row, int column) const;
    std::vector<QVariant> decode(const uint8_t *row) const;
    bool isNull(const uint8_t *row, int column) const;
    // The stored bytes of a text or blob column (UTF-8 for texts).
    QByteArrayView bytes(const uint8_t *row, int column) const;
    size_t size(const uint8_t *row) const;
    RowPtr copy(const uint8_t *row) const;

    // Raw fixed-size value access for fast comparisons.
    int32_t int32At(const uint8_t *row, int column) const;
    double doubleAt(const uint8_t *row, int column) const;

private:
    const uint8_t *varStart(const uint8_t *row) const { return row + m_bitmapBytes + m_fixedBytes; }

    std::vector<FieldType> m_types;
    std::vector<int> m_offset;   // fixed columns: offset in the fixed area; var columns: var ordinal
    int m_bitmapBytes = 0;
    int m_fixedBytes = 0;
    int m_varCount = 0;
};
