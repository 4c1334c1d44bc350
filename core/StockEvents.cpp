#include "StockEvents.h"

StockEvents &StockEvents::instance()
{
    static StockEvents events;
    return events;
}

QString StockEvents::belowMinimumCountSql()
{
    // A few packed rows (the products the report's filter ESTOQUEATUAL < ESTOQUE_MINIMO
    // lists), not the whole products table.
    return QStringLiteral("SELECT COUNT(*) FROM TPRODUTO_ABAIXO_MINIMO");
}
