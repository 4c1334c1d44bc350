#include "StockCheck.h"
#include "Connection.h"
#include "Transaction.h"
#include <QSqlQuery>

QString StockCheck::differencesSql()
{
    // Products and movements are read in one pass each (no walk of the movement index
    // product by product, which turns into one random page read per movement) and
    // grouped by product in the database's sort. A group without a product row (a
    // movement whose product is gone) is left out.
    return QStringLiteral(
               "SELECT CODIGO, MAX(DESCRICAO) AS DESCRICAO, MAX(INICIAL) AS ESTOQUEINICIAL,\n"
               "       SUM(ENTRADA) AS ENTRADAS, SUM(SAIDA) AS SAIDAS, COALESCE(MAX(ATUAL), 0) AS ESTOQUEATUAL\n"
               "FROM (\n"
               "  SELECT CODIGO, DESCRICAO, ESTOQUEINICIAL AS INICIAL, ESTOQUEATUAL AS ATUAL,\n"
               "         CAST(0 AS DOUBLE PRECISION) AS ENTRADA, CAST(0 AS DOUBLE PRECISION) AS SAIDA, 1 AS PRODUTO\n"
               "  FROM TPRODUTO\n"
               "  UNION ALL\n"
               "  SELECT PRODUTO, NULL, NULL, NULL,\n"
               "         IIF(TIPO = 'ENTRADA', COALESCE(QUANTIDADE, 0), 0), IIF(TIPO = 'SAIDA', COALESCE(QUANTIDADE, 0), 0), 0\n"
               "  FROM TMOVIMENTACAO\n"
               ") GROUP BY CODIGO\n"
               "HAVING MAX(PRODUTO) = 1\n"
               "   AND (MAX(INICIAL) IS NULL\n"
               "        OR ABS(MAX(INICIAL) + SUM(ENTRADA) - SUM(SAIDA) - COALESCE(MAX(ATUAL), 0)) > %1)\n"
               "ORDER BY CODIGO")
        .arg(QString::number(kTolerance, 'f', 9));
}

QString StockCheck::countSql() { return QStringLiteral("SELECT COUNT(*) FROM TPRODUTO"); }

StockCheckResult StockCheck::run() const
{
    StockCheckResult result;
    // The driver starts every transaction as a snapshot: both statements see the
    // database as it was when the transaction began.
    Transaction t(m_connection);
    {
        QSqlQuery q = t.exec(differencesSql());
        while (q.next()) {
            CheckedProduct p;
            p.code = q.value(0).toInt();
            p.description = q.value(1).toString();
            p.opening = q.value(2);
            p.entries = q.value(3).toDouble();
            p.exits = q.value(4).toDouble();
            p.current = q.value(5).toDouble();
            (p.openingKnown() ? result.differing : result.unknownOpening).push_back(std::move(p));
        }
    }
    if (betweenParts)
        betweenParts();
    {
        QSqlQuery q = t.exec(countSql());
        q.next();
        result.productCount = q.value(0).toInt();
    }
    t.commit(); // nothing was written: this only ends the snapshot
    return result;
}
