#pragma once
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

inline int fixedSize(FieldType t)
{
    switch (t) {
    case FieldType::Integer: case FieldType::Date: case FieldType::Time: return 4;
    case FieldType::LargeInt: case FieldType::Float: case FieldType::DateTime: return 8;
    default: return 0;
    }
}
