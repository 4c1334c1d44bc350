#include "ChartBench.h"
#include "BareFetch.h"
#include "BenchTools.h"
#include "Command.h"
#include "DBLookupComboBox.h"
#include "DataError.h"
#include "Formats.h"
#include "MaskEdit.h"
#include "TableCache.h"
#include "UDM.h"
#include "UGraficos.h"
#include <QApplication>
#include <QButtonGroup>
#include <QChartView>
#include <QRadioButton>
#include <cstdio>
#include <functional>

namespace ChartBench {

namespace {

void measure(const QString &name, int runs, const std::function<void()> &own, const std::function<void()> &reference,
             double target)
{
    const BenchTools::Summary s = BenchTools::timePairs(runs, own, reference).summary();
    std::printf("%s: ours %.3f s, reference %.3f s (medians of %d), ratio %.2f [%.2f-%.2f] (target <= %g)%s\n",
                qPrintable(name), s.ours, s.reference, runs, s.ratio, s.lowest, s.highest, target, s.mark(target));
    std::fflush(stdout);
}

// The reference: the window's own query, prepared and bound the same way, every value
// of every row read once.
qint64 bareFetch(Query &query)
{
    QSqlQuery q = query.execute();
    return BenchTools::readAll(q);
}

} // namespace

void run(TDM &dm, int runs)
{
    TFGraficos w;
    w.show(); // opens the shared caches and draws the pie of every product
    QApplication::processEvents();

    // Movement chart, every product, both types, with the initial period and with no period.
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    const struct {
        int type;
        bool period;
        const char *what;
    } cases[] = {{1, true, "exits, 01/01/2000 to 31/12/2050"},
                 {1, false, "exits, no period"},
                 {0, true, "entries, 01/01/2000 to 31/12/2050"}};
    for (const auto &c : cases) {
        w.RGTipoItems->button(c.type)->setChecked(true);
        w.txtDataInicial->setText(c.period ? QStringLiteral("01/01/2000") : Formats::kEmptyDateText);
        w.DBLookupComboBox5->setCurrentIndex(-1);
        w.btnBuscar2Click(); // sets the query up and warms the caches
        const qint64 rows = bareFetch(w.QMovimentacoes);
        measure(QStringLiteral("movement chart, every product, %1 (%2 movements)").arg(QLatin1String(c.what)).arg(rows),
                runs,
                [&] {
                    w.btnBuscar2Click();
                    w.DBChart2->grab();
                },
                [&] { bareFetch(w.QMovimentacoes); }, 3.0);
        std::printf("info: %lld movements drawn as %lld points\n", w.TBMovimentacoes.count(),
                    qint64(w.movementPoints().size()));
    }

    // Stock pie of every product.
    w.PageControl1->setCurrentIndex(0);
    QApplication::processEvents();
    w.btnSelecionarTodos1Click();
    measure(QStringLiteral("stock pie, every product (%1 products)").arg(w.TBProdutos->recordCount()), runs,
            [&] {
                w.btnSelecionarTodos1Click();
                w.DBChart1->grab();
            },
            [&] { bareFetch(w.QProdutos); }, 3.0);
    w.close();
    dm.TBPRODUTOS->close();
}

} // namespace ChartBench
