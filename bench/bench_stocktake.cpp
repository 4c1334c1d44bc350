// tarvelo_bench_stocktake [--data DIR] [--runs N]: the stock-take ("Inventário") on a
// generated shop. A stock-take of every product is opened; its window opening (header,
// items, grid) and its difference list (10% of the products counted off by one) are each
// measured against the bare fetch of the same statement in the same run (target at most
// 2x). Efetivar of those differences is timed once as the one transaction it is, and
// rolled back with the stock-take, so the shop is left as it was. It reports; it does
// not judge.
#include "BareFetch.h"
#include "BenchTools.h"
#include "Connection.h"
#include "DataError.h"
#include "FirebirdEnvironment.h"
#include "GeneratedShop.h"
#include "Session.h"
#include "StockTake.h"
#include "StockTakeModel.h"
#include "Transaction.h"
#include "UDM.h"
#include "UInventario.h"
#include <QApplication>
#include <QCommandLineParser>
#include <QSqlQuery>
#include <cstdio>

namespace {

using namespace BenchTools;

QString withNumber(QString sql, int number)
{
    return sql.replace(QStringLiteral(":inventario"), QString::number(number));
}

void measure(const QString &name, int runs, const std::function<void()> &own, const std::function<void()> &reference)
{
    own(); // warm both once
    reference();
    reportRatios(name, timePairs(runs, own, reference), 2.0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Measures the stock-take on a generated shop."));
    cli.addHelpOption();
    GeneratedShop::addOptions(cli);
    cli.process(app);
    FirebirdEnvironment::prepareLockFolder();
    int number = 0;
    try {
        TDM dm;
        DM = &dm;
        GeneratedShop::open(dm, GeneratedShop::folder(cli));
        const int runs = GeneratedShop::runs(cli);
        Connection *conn = dm.SQLConnection1;
        Session::instance().currentLogin = QStringLiteral("BENCH");
        StockTake take(conn);

        StockTake::Opened opened;
        const double opening = seconds([&] { opened = take.open(StockTakeScope(), QStringLiteral("BENCH")); });
        number = opened.number;
        if (!number) {
            std::printf("no stock-take opened (%d products, %d already in an open one)\n", opened.products,
                        opened.busy);
            return 1;
        }
        std::printf("Novo Inventário of all %d products (book stock copied by the database): %.2f s\n",
                    opened.products, opening);
        // One product in ten counted one more than its book stock at the count.
        Transaction::run(conn, [&](Transaction &t) {
            t.exec(QStringLiteral("UPDATE TINVENTARIO_ITEM SET CONTADO = ESTOQUE_ABERTURA + 1, "
                                  "ESTOQUE_CONTAGEM = ESTOQUE_ABERTURA WHERE INVENTARIO = :n AND MOD(PRODUTO, 10) = 0"),
                   {{QStringLiteral("n"), number}});
        });

        TFInventario window;
        const QSqlDatabase db = conn->database();
        measure(QStringLiteral("opening the stock-take in its window vs the bare query of its rows"), runs,
                [&] { window.mostrar(number); }, [&] { bareFetch(db, withNumber(StockTake::itemsSql(), number)); });
        std::printf("  (%d products in the grid, %d counted)\n", window.modelo()->rowCount(),
                    window.modelo()->countedCount());
        measure(QStringLiteral("difference list vs its bare query"), runs, [&] { window.btnDiferencasShow(); },
                [&] { bareFetch(db, withNumber(StockTake::differencesSql(), number)); });
        const StockTakeDifferences differences = window.diferencas();
        std::printf("  (%zu differences: %d gains, %d losses)\n", differences.rows.size(), differences.gains,
                    differences.losses);

        // Efetivar: every movement and stock change in one transaction, rolled back here.
        std::vector<int> movements;
        StockTake::PostResult result = StockTake::PostResult::CountsChanged;
        const double posting = seconds([&] {
            Transaction outer(conn);
            result = take.post(number, differences, QStringLiteral("BENCH"), &movements);
        });
        std::printf("Efetivar of %zu differences in one transaction: %.2f s (%s; rolled back)\n", movements.size(),
                    posting, result == StockTake::PostResult::Posted ? "posted" : "refused");
        take.remove(number);
    } catch (const DataError &e) {
        std::printf("benchmark stopped: %s\n", qPrintable(e.message()));
    }
    DM = nullptr;
    return 0;
}
