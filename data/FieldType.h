/*
 * Lists the column types a cache row can hold, with helpers for the byte width of the fixed-size
 * kinds and for a typed NULL of each kind.
 */
#pragma once
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>
#include <cstdint>

enum class FieldType : uint8_t {
    Integer,   // 32-bit
    LargeInt,  // 64-bit (COUNT, SUM of integers)
    Float,     // DOUBLE PRECISION
    Date,
    Time,
    DateTime,
    String,
    Blob,
};

inline bool isFixedSize(FieldType t) { return t != FieldType::String && t != FieldType::Blob; }

// This returns 0 exactly where isFixedSize() is false: String and Blob have no fixed width.
inline int fixedSize(FieldType t)
{
    switch (t) {
    case FieldType::Integer: case FieldType::Date: case FieldType::Time: return 4;
    case FieldType::LargeInt: case FieldType::Float: case FieldType::DateTime: return 8;
    default: return 0;
    }
}

// "No value" of a column's type: bound as a typed NULL, shown as empty.
inline QVariant nullOf(FieldType t)
{
    // Each value is null yet keeps its metatype, so isNull() is true while the type stays known.
    // String, and any value outside the enum, fall through to a QString null.
    switch (t) {
    case FieldType::Integer: return QVariant(QMetaType::fromType<int>());
    case FieldType::LargeInt: return QVariant(QMetaType::fromType<qlonglong>());
    case FieldType::Float: return QVariant(QMetaType::fromType<double>());
    case FieldType::Date: return QVariant(QMetaType::fromType<QDate>());
    case FieldType::Time: return QVariant(QMetaType::fromType<QTime>());
    case FieldType::DateTime: return QVariant(QMetaType::fromType<QDateTime>());
    case FieldType::Blob: return QVariant(QMetaType::fromType<QByteArray>());
    case FieldType::String: break;
    }
    return QVariant(QMetaType::fromType<QString>());
}
