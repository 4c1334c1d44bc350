/*
 * Packs one row of QVariants into a single malloc'd block and reads single values back without
 * unpacking the rest. The constructor gives each column either a byte offset in the fixed area or
 * an ordinal among the text and blob columns. encode writes the null bitmap, then the fixed
 * values, then the length-prefixed variable values, and every reader walks that same order. A
 * block only makes sense with the RowLayout that encoded it, and RowPtr frees it with std::free.
 */
#include "RowLayout.h"
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QStringEncoder>
#include <cstring>

namespace {

// Length prefix: one byte below 255, else 0xFF and four bytes.
inline const uint8_t *readLength(const uint8_t *p, uint32_t &len)
{
    // Example: a length of 254 takes one byte. A length of 255 or more is written as 0xFF followed
    // by four length bytes in host order, so 0xFF is never a length by itself.
    if (*p != 0xFF) {
        len = *p;
        return p + 1;
    }
    std::memcpy(&len, p + 1, 4);
    return p + 5;
}

// Must agree with writeLength: a length of 254 costs 1 byte and 255 costs 5.
inline int prefixSize(uint32_t len) { return len < 0xFF ? 1 : 5; }

inline uint8_t *writeLength(uint8_t *p, uint32_t len)
{
    if (len < 0xFF) {
        *p = uint8_t(len);
        return p + 1;
    }
    *p = 0xFF;
    std::memcpy(p + 1, &len, 4);
    return p + 5;
}

// encode stores a date as its Julian day minus this constant, and value() adds the constant back.
constexpr qint64 kJulianEpoch = 0;

// An invalid date or time is no value (under Qt 6 its QVariant is not null).
bool holdsValidValue(const QVariant &v)
{
    // encode marks such a value as null instead of storing whatever an invalid object converts to.
    switch (v.metaType().id()) {
    case QMetaType::QDate: return v.toDate().isValid();
    case QMetaType::QTime: return v.toTime().isValid();
    case QMetaType::QDateTime: return v.toDateTime().isValid();
    default: return true;
    }
}

} // namespace

// Example: the types Integer, String, Float, Blob give Integer and Float fixed offsets in
// declaration order, and give String and Blob the var ordinals 0 and 1.
RowLayout::RowLayout(std::vector<FieldType> types) : m_types(std::move(types))
{
    // One null bit per column, rounded up to whole bytes: 9 columns take 2 bytes, and column 9 is
    // bit 1 of byte 1.
    m_bitmapBytes = int((m_types.size() + 7) / 8);
    m_offset.resize(m_types.size());
    for (size_t i = 0; i < m_types.size(); ++i) {
        if (isFixedSize(m_types[i])) {
            m_offset[i] = m_fixedBytes;
            m_fixedBytes += fixedSize(m_types[i]);
        } else {
            m_offset[i] = m_varCount++;
        }
    }
}

// Works in two passes. The first converts each non-null text or blob into scratch and adds its
// prefix and length to the total. The second allocates exactly that total and fills it. values
// needs one entry per column.
RowPtr RowLayout::encode(const std::vector<QVariant> &values) const
{
    // Texts are converted into one reused buffer first: a loaded table costs one
    // allocation per row, not one per text.
    thread_local QByteArray scratch;
    thread_local std::vector<std::pair<qsizetype, qsizetype>> spans; // offset, length per var column
    // The thread_local buffers are cleared but not freed, so the next row on this thread reuses
    // their capacity.
    scratch.resize(0);
    spans.assign(size_t(m_varCount), {0, 0});
    size_t total = size_t(m_bitmapBytes + m_fixedBytes);
    for (int c = 0; c < columnCount(); ++c) {
        if (isFixedSize(m_types[c]))
            continue;
        const QVariant &v = values[c];
        const qsizetype start = scratch.size();
        // A null text or blob still gets a zero-length span. Its prefix is written, which keeps
        // the var ordinals aligned for bytes().
        if (!v.isNull()) {
            if (m_types[c] == FieldType::String) {
                const QString s = v.toString();
                QStringEncoder utf8(QStringEncoder::Utf8);
                // Grows the buffer to the encoder's worst case, encodes in place, then shrinks it
                // to the bytes actually written.
                scratch.resize(start + utf8.requiredSpace(s.size()));
                char *end = utf8.appendToBuffer(scratch.data() + start, s);
                scratch.resize(end - scratch.constData());
            } else {
                scratch.append(v.toByteArray());
            }
        }
        const qsizetype len = scratch.size() - start;
        spans[size_t(m_offset[c])] = {start, len};
        total += size_t(prefixSize(uint32_t(len)) + len);
    }

    auto *row = static_cast<uint8_t *>(std::malloc(total));
    // The bitmap and fixed area are zeroed, so the only 1 bits are the null bits set below.
    std::memset(row, 0, size_t(m_bitmapBytes + m_fixedBytes));
    uint8_t *fixed = row + m_bitmapBytes;
    for (int c = 0; c < columnCount(); ++c) {
        const QVariant &v = values[c];
        // A null value, or an invalid date, time or timestamp, only sets the column's null bit.
        if (v.isNull() || !holdsValidValue(v)) {
            row[c / 8] |= uint8_t(1u << (c % 8));
            continue;
        }
        uint8_t *slot = fixed + m_offset[c];
        switch (m_types[c]) {
        case FieldType::Integer: { int32_t x = v.toInt(); std::memcpy(slot, &x, 4); break; }
        case FieldType::LargeInt: { int64_t x = v.toLongLong(); std::memcpy(slot, &x, 8); break; }
        case FieldType::Float: { double x = v.toDouble(); std::memcpy(slot, &x, 8); break; }
        case FieldType::Date: { int32_t x = int32_t(v.toDate().toJulianDay() - kJulianEpoch); std::memcpy(slot, &x, 4); break; }
        case FieldType::Time: { int32_t x = v.toTime().msecsSinceStartOfDay(); std::memcpy(slot, &x, 4); break; }
        case FieldType::DateTime: { int64_t x = v.toDateTime().toMSecsSinceEpoch(); std::memcpy(slot, &x, 8); break; }
        // Texts and blobs reach this default; their bytes are copied from the spans below.
        default: break;
        }
    }
    uint8_t *p = row + m_bitmapBytes + m_fixedBytes;
    // spans is indexed by var ordinal, so the variable area comes out in column order.
    for (const auto &[offset, len] : spans) {
        p = writeLength(p, uint32_t(len));
        if (len > 0)
            std::memcpy(p, scratch.constData() + offset, size_t(len));
        p += len;
    }
    return RowPtr(row);
}

bool RowLayout::isNull(const uint8_t *row, int column) const
{
    return row[column / 8] & (1u << (column % 8));
}

QByteArrayView RowLayout::bytes(const uint8_t *row, int column) const
{
    // Walks the length prefixes from the start of the variable area up to the column's ordinal, so
    // the cost grows with the ordinal. The column must be a text or blob.
    const uint8_t *p = varStart(row);
    uint32_t len = 0;
    for (int k = 0;; ++k) {
        p = readLength(p, len);
        if (k == m_offset[column])
            return QByteArrayView(reinterpret_cast<const char *>(p), qsizetype(len));
        p += len;
    }
}

int32_t RowLayout::int32At(const uint8_t *row, int column) const
{
    // There is no null check here: the caller tests isNull first, and the column must hold a
    // 4-byte fixed value.
    int32_t x;
    std::memcpy(&x, row + m_bitmapBytes + m_offset[column], 4);
    return x;
}

double RowLayout::doubleAt(const uint8_t *row, int column) const
{
    double x;
    std::memcpy(&x, row + m_bitmapBytes + m_offset[column], 8);
    return x;
}

QVariant RowLayout::value(const uint8_t *row, int column) const
{
    const FieldType t = m_types[column];
    // A null column comes back as nullOf of its type, not as an invalid QVariant.
    if (isNull(row, column))
        return nullOf(t);
    const uint8_t *slot = row + m_bitmapBytes + m_offset[column];
    switch (t) {
    case FieldType::Integer: { int32_t x; std::memcpy(&x, slot, 4); return x; }
    case FieldType::LargeInt: { int64_t x; std::memcpy(&x, slot, 8); return qlonglong(x); }
    case FieldType::Float: { double x; std::memcpy(&x, slot, 8); return x; }
    case FieldType::Date: { int32_t x; std::memcpy(&x, slot, 4); return QDate::fromJulianDay(x + kJulianEpoch); }
    case FieldType::Time: { int32_t x; std::memcpy(&x, slot, 4); return QTime::fromMSecsSinceStartOfDay(x); }
    case FieldType::DateTime: { int64_t x; std::memcpy(&x, slot, 8); return QDateTime::fromMSecsSinceEpoch(x); }
    case FieldType::String: { QByteArrayView b = bytes(row, column); return QString::fromUtf8(b); }
    case FieldType::Blob: { QByteArrayView b = bytes(row, column); return b.toByteArray(); }
    }
    return {};
}

std::vector<QVariant> RowLayout::decode(const uint8_t *row) const
{
    std::vector<QVariant> values(m_types.size());
    for (int c = 0; c < columnCount(); ++c)
        values[c] = value(row, c);
    return values;
}

size_t RowLayout::size(const uint8_t *row) const
{
    // Skips every variable value to reach the end of the block. The result is the exact size
    // encode allocated.
    const uint8_t *p = varStart(row);
    uint32_t len = 0;
    for (int k = 0; k < m_varCount; ++k) {
        p = readLength(p, len);
        p += len;
    }
    return size_t(p - row);
}

RowPtr RowLayout::copy(const uint8_t *row) const
{
    // A byte-for-byte duplicate, usable with this same layout.
    const size_t n = size(row);
    auto *p = static_cast<uint8_t *>(std::malloc(n));
    std::memcpy(p, row, n);
    return RowPtr(p);
}
