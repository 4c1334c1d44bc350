/*
 * Looks up the accepted range of a number column by name in a fixed table; a column missing from
 * the table has no range, and the caller gets nothing back.
 */
#include "ValueRanges.h"
#include <QHash>

namespace ValueRanges {

std::optional<ValueRange> of(const QString &column)
{
    static const QHash<QString, ValueRange> ranges = {
        {QStringLiteral("QUANTIDADE"), {-kQuantity, kQuantity}},
        {QStringLiteral("ESTOQUEINICIAL"), {-kQuantity, kQuantity}},
        {QStringLiteral("ESTOQUE_MINIMO"), {-kQuantity, kQuantity}},
        {QStringLiteral("ESTOQUE_MAXIMO"), {-kQuantity, kQuantity}},
        {QStringLiteral("PRECO_COMPRA"), {0, kPrice}},
        {QStringLiteral("PRECO_VENDA"), {0, kPrice}},
        {QStringLiteral("PRECO_UNITARIO"), {0, kPrice}},
        // Unit price times quantity.
        {QStringLiteral("PRECO_TOTAL"), {-kPrice * kQuantity, kPrice * kQuantity}},
    };
    // Names match in any case: "preco_venda" is upper-cased to PRECO_VENDA and found.
    const auto it = ranges.constFind(column.toUpper());
    if (it == ranges.cend())
        return std::nullopt;
    return *it;
}

} // namespace ValueRanges
