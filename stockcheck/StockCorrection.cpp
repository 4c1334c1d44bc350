#include "StockCorrection.h"
#include "Connection.h"
#include "Transaction.h"
#include <QSqlQuery>
#include <cmath>

namespace {

bool same(double a, double b) { return std::abs(a - b) <= StockCheck::kTolerance; }

// What the product looks like now, read inside the correcting transaction (one keyed
// read of the product and one ranged read of its movements through the index).
bool unchanged(Transaction &t, const CheckedProduct &seen)
{
    QSqlQuery p = t.exec(QStringLiteral("SELECT ESTOQUEINICIAL, COALESCE(ESTOQUEATUAL, 0) FROM TPRODUTO "
                                        "WHERE CODIGO = :codigo"),
                         {{QStringLiteral("codigo"), seen.code}});
    if (!p.next() || p.value(0).isNull() || !same(p.value(0).toDouble(), seen.opening.toDouble()) ||
        !same(p.value(1).toDouble(), seen.current))
        return false;
    QSqlQuery m = t.exec(QStringLiteral("SELECT COALESCE(SUM(IIF(TIPO = 'ENTRADA', QUANTIDADE, 0)), 0),\n"
                                        "       COALESCE(SUM(IIF(TIPO = 'SAIDA', QUANTIDADE, 0)), 0)\n"
                                        "FROM TMOVIMENTACAO WHERE PRODUTO = :codigo"),
                         {{QStringLiteral("codigo"), seen.code}});
    return m.next() && same(m.value(0).toDouble(), seen.entries) && same(m.value(1).toDouble(), seen.exits);
}

} // namespace

StockCorrection::Outcome StockCorrection::apply(const std::vector<CheckedProduct> &chosen) const
{
    Outcome out;
    // Run again from scratch on an update conflict: a posting got in first, and the
    // next round sees it and leaves that product alone.
    Transaction::run(m_connection, [&](Transaction &t) {
        out = {};
        for (const CheckedProduct &p : chosen) {
            if (!p.openingKnown() || !unchanged(t, p)) {
                out.changed.push_back(p.code);
                continue;
            }
            // The same relative update as a posting, guarded by the stock the check saw.
            QSqlQuery q = t.exec(QStringLiteral("UPDATE TPRODUTO SET ESTOQUEATUAL = COALESCE(ESTOQUEATUAL, 0) + :delta\n"
                                                "WHERE CODIGO = :codigo AND COALESCE(ESTOQUEATUAL, 0) = :atual"),
                                 {{QStringLiteral("delta"), -p.difference()},
                                  {QStringLiteral("codigo"), p.code},
                                  {QStringLiteral("atual"), p.current}});
            if (q.numRowsAffected() != 1) {
                out.changed.push_back(p.code);
                continue;
            }
            // Recorded in the same transaction; the stock after is what the database now
            // holds, and the database adds who and when.
            t.exec(QStringLiteral("INSERT INTO TESTOQUE_AJUSTE (PRODUTO, ESTOQUE_ANTES, ESTOQUE_DEPOIS)\n"
                                  "SELECT CODIGO, :antes, ESTOQUEATUAL FROM TPRODUTO WHERE CODIGO = :codigo"),
                   {{QStringLiteral("antes"), p.current}, {QStringLiteral("codigo"), p.code}});
            out.corrected.push_back(p.code);
        }
    });
    return out;
}
