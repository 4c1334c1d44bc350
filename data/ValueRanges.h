#pragma once
#include <QString>
#include <optional>

// The values a number column accepts: what a small shop can mean, far inside what the
// database stores exactly, and never Infinity or NaN. The database refuses the same
// (and wider) with CHECK constraints; typed values are refused before that, by field.
struct ValueRange {
    double minimum, maximum;
    bool contains(double v) const { return v >= minimum && v <= maximum; } // false for NaN
};

namespace ValueRanges {
inline constexpr double kQuantity = 999999999.0;   // quantities and stock limits
inline constexpr double kPrice = 999999999.99;     // unit prices
// The range of a column by name, when it has one.
std::optional<ValueRange> of(const QString &column);
}
