#include "ChartBench.h"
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
#include <QElapsedTimer>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace ChartBench {

namespace {

volatile qint64 g_sink;

double seconds(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

// Median of the per-pair ratios, with their spread; ours and the reference alternate
// which goes first.
void measure(const QString &name, int runs, const std::function<void()> &own, const std::function<void()> &reference,
             double target)
{
    std::vector<double> ratios, ours, refs;
    for (int i = 0; i < runs; ++i) {
        double a = 0, b = 0;
        if (i % 2) {
            a = seconds(own);
            b = seconds(reference);
        } else {
            b = seconds(reference);
            a = seconds(own);
        }
        ours.push_back(a);
        refs.push_back(b);
        ratios.push_back(b > 0 ? a / b : 0);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    const double ratio = median(ratios);
    std::printf("%s: ours %.3f s, reference %.3f s (medians of %d), ratio %.2f [%.2f-%.2f] (target <= %g)%s\n",
                qPrintable(name), median(ours), median(refs), runs, ratio,
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                target, ratio > target ? "  MISSED" : "");
    std::fflush(stdout);
}

// The reference: the window's own query, prepared and bound the same way, every value
// of every row read once.
qint64 bareFetch(Query &query)
{
    QSqlQuery q = query.execute();
    const int columns = q.record().count();
    qint64 rows = 0, nulls = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            nulls += q.value(c).isNull();
        ++rows;
    }
    g_sink = nulls;
    return rows;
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
