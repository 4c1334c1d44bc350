#include "StockEvents.h"

StockEvents &StockEvents::instance()
{
    static StockEvents events;
    return events;
}

QString StockEvents::belowMinimumCountSql()
{
    // The rows the report's filter ESTOQUEATUAL < ESTOQUE_MINIMO lists, not the whole
    // products table.
    return QStringLiteral("SELECT COUNT(*) FROM TPRODUTO_ABAIXO_MINIMO");
}

QString StockEvents::isBelowMinimumSql()
{
    return QStringLiteral("SELECT COUNT(*) FROM TPRODUTO_ABAIXO_MINIMO WHERE CODIGO = :produto");
}
