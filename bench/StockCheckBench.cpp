#include "StockCheckBench.h"
#include "BareFetch.h"
#include "BenchTools.h"
#include "LowStockAlert.h"
#include "StockCheck.h"
#include "UDM.h"

namespace StockCheckBench {

namespace {

// Every value of every row taken once, forward-only, in an autocommit statement.
void bareFetch(const QString &sql)
{
    BenchTools::bareFetch(DM->SQLConnection1->database(), sql);
}

void measure(const QString &name, int runs, const std::function<void()> &own, const std::function<void()> &reference,
             double target)
{
    own(); // warm both once: the first read of a file pays for the disk
    reference();
    BenchTools::reportRatios(name, BenchTools::timePairs(runs, own, reference), target);
}

} // namespace

void run(TDM &dm, int runs)
{
    DM = &dm;
    StockCheckResult last;
    measure(
        QStringLiteral("stock check vs its bare grouped query"), runs,
        [&] { last = StockCheck(dm.SQLConnection1).run(); }, [] { bareFetch(StockCheck::differencesSql()); }, 1.5);
    std::printf("  (%d products: %d right, %zu differing, %zu with unknown opening stock)\n", last.productCount,
                last.foundRight(), last.differing.size(), last.unknownOpening.size());

    LowStockAlert alert;
    measure(
        QStringLiteral("low-stock alert count vs its bare query"), runs, [&] { alert.atualizar(); },
        [] { bareFetch(LowStockAlert::countSql()); }, 1.5);
    std::printf("  (%d products below their minimum)\n", alert.shownCount());

    // Why the check reads the movements in one pass: the same sums grouped by walking
    // IX_MOV_PRODUTO visit the movement rows in product order, one random page read each.
    const QString byIndex = QStringLiteral(
        "SELECT P.CODIGO, P.ESTOQUEINICIAL, P.ESTOQUEATUAL, M.ENTRADAS, M.SAIDAS FROM TPRODUTO P LEFT JOIN ("
        "SELECT PRODUTO, SUM(IIF(TIPO = 'ENTRADA', QUANTIDADE, 0)) AS ENTRADAS, "
        "SUM(IIF(TIPO = 'SAIDA', QUANTIDADE, 0)) AS SAIDAS FROM TMOVIMENTACAO GROUP BY PRODUTO) M "
        "ON M.PRODUTO = P.CODIGO");
    const double check = BenchTools::seconds([&] { StockCheck(dm.SQLConnection1).run(); });
    const double walk = BenchTools::seconds([&] { bareFetch(byIndex); });
    std::printf("stock check vs sums by walking the movement index (one pair, for the plan's choice): "
                "ours %.2f s, index walk %.2f s, ratio %.2f\n",
                check, walk, walk > 0 ? check / walk : 0);
    std::fflush(stdout);
}

} // namespace StockCheckBench
