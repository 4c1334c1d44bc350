// tarvelo_bench [--data DIR] [--runs N]: measures the data layer on a generated shop
// against bare references taken in the same run, and prints the ratios. Each figure is
// the median of per-pair ratios (ours and the reference run back to back, the order
// alternating) with their min-max spread, so a noisy machine widens the spread instead
// of moving the figure. It reports; it does not judge: the exit code is 0 whatever the
// numbers.
#include "ProcessLocale.h"
#include "AppSettings.h"
#include "BackupBench.h"
#include "BareFetch.h"
#include "BenchTools.h"
#include "CApiReader.h"
#include "CachedLooksStyle.h"
#include "CacheView.h"
#include "ChartBench.h"
#include "DataError.h"
#include "FilterExpression.h"
#include "FirebirdEnvironment.h"
#include "GeneratedShop.h"
#include "MovementBench.h"
#include "ReportBench.h"
#include "ShopGenerator.h"
#include "StockCheckBench.h"
#include "UDM.h"
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace BenchTools;

void report(const QString &name, double ours, double reference, double target, const char *unit = "s")
{
    const double ratio = reference > 0 ? ours / reference : 0;
    std::printf("%s: ours %s %s, reference %s %s, ratio %.2f (target <= %g)%s\n", qPrintable(name), qPrintable(figure(ours)),
                unit, qPrintable(figure(reference)), unit, ratio, target, ratio > target ? "  MISSED" : "");
    std::fflush(stdout);
}

// Ratios of runs made back to back: the median and the spread of ours / reference.
void reportPairs(const QString &name, const Pairs &pairs, double target)
{
    const Summary s = pairs.summary();
    if (s.pairs == 0)
        return;
    std::printf("%s: ours %s s, reference %s s (medians); ratio %.2f [%.2f-%.2f] over %zu pairs (target <= %g)%s\n",
                qPrintable(name), qPrintable(figure(s.ours)), qPrintable(figure(s.reference)), s.ratio, s.lowest,
                s.highest, s.pairs, target, s.mark(target));
    std::fflush(stdout);
}

void benchOpen(TableCache *cache, TableCommand *command, const QSqlDatabase &db, CApiReader &capi, int runs)
{
    const QString sql = command->sql();
    std::vector<double> ours, qtFetch, cFetch;
    qint64 rows = 0, cRows = 0;
    for (int i = 0; i < runs; ++i) {
        auto own = [&] {
            cache->close();
            ours.push_back(seconds([&] { cache->open(); }));
        };
        auto qt = [&] { qtFetch.push_back(seconds([&] { rows = bareFetch(db, sql); })); };
        auto c = [&] { cFetch.push_back(seconds([&] { cRows = capi.fetchAll(sql); })); };
        // Rotate the order, so no one always meets the caches another warmed.
        const std::function<void()> steps[] = {own, qt, c};
        for (int k = 0; k < 3; ++k)
            steps[(i + k) % 3]();
    }
    if (cache->recordCount() != rows || rows != cRows)
        std::printf("warning: %s holds %d rows, Qt read %lld, the C API %lld\n", qPrintable(cache->objectName()),
                    cache->recordCount(), rows, cRows);
    const QString what = QStringLiteral("open %1 (%2 rows)").arg(cache->objectName()).arg(rows);
    reportPairs(what + " vs Qt bare fetch", {ours, qtFetch}, 1.3);
    reportPairs(what + " vs C API fetch", {ours, cFetch}, 2.0);
    reportPairs(QStringLiteral("  Qt bare fetch vs C API fetch (%1)").arg(cache->objectName()), {qtFetch, cFetch}, 2.0);
}

void benchMemory(TDM &dm)
{
    const std::vector<TableCache *> caches = {dm.TBPRODUTOS, dm.TBMOVIMENTACAO};
    size_t held = 0, raw = 0;
    for (TableCache *c : caches) {
        c->open();
        report(QStringLiteral("memory %1").arg(c->objectName()), double(c->memoryBytes()) / 1e6,
               double(c->rawValueBytes()) / 1e6, 2.0, "MB");
        held += c->memoryBytes();
        raw += c->rawValueBytes();
    }
    report(QStringLiteral("memory both caches"), double(held) / 1e6, double(raw) / 1e6, 2.0, "MB");

    // For information: what the process really grows by, allocator overhead included.
    for (TableCache *c : caches)
        c->close();
    malloc_trim(0);
    const size_t before = residentBytes();
    for (TableCache *c : caches)
        c->open();
    const size_t after = residentBytes();
    // What the allocator really holds: the process's resident growth against the raw values.
    report(QStringLiteral("resident growth opening both caches"), double(after - before) / 1e6, double(raw) / 1e6, 2.0,
           "MB");
    dm.TBMOVIMENTACAO->close();
}

void benchFilter(TableCache *products, const QString &needle, const char *kind, int runs)
{
    const int column = products->fieldByName(QStringLiteral("DESCRICAO"))->index();
    products->setFiltered(false);
    products->setFilter(QString());
    QStringList texts;
    texts.reserve(products->recordCount());
    for (int i = 0; i < products->recordCount(); ++i)
        texts << products->valueAt(i, column).toString();

    const QString expression = QStringLiteral("UPPER(DESCRICAO) LIKE UPPER(%1)")
                                   .arg(FilterExpression::quoted(u'%' + needle + u'%'));
    // The reference of both filters: a plain case-insensitive substring scan of the texts.
    int found = 0, expected = 0;
    auto scan = [&] {
        int n = 0;
        for (const QString &s : texts)
            n += s.contains(needle, Qt::CaseInsensitive);
        expected = n;
    };
    const Pairs filtered = collectPairs(
        runs,
        [&] {
            products->setFiltered(false);
            products->setFilter(QString());
            return seconds([&] {
                products->setFilter(expression);
                products->setFiltered(true);
                found = products->recordCount();
            });
        },
        [&] { return seconds(scan); });
    products->setFiltered(false);
    products->setFilter(QString());
    if (found != expected)
        std::printf("warning: the filter found %d rows, the substring scan %d\n", found, expected);
    reportPairs(QStringLiteral("filter TBPRODUTOS '%1' (%2, %3 of %4 rows)").arg(needle, QLatin1String(kind)).arg(found).arg(texts.size()),
                filtered, 2.0);

    // The same filter through a view of its own over the cache's rows.
    CacheView view(products);
    int viewFound = 0;
    const Pairs viewed = collectPairs(
        runs,
        [&] {
            view.setFiltered(false);
            return seconds([&] {
                view.setFilter(expression);
                view.setFiltered(true);
                viewFound = view.count();
            });
        },
        [&] { return seconds(scan); });
    if (viewFound != expected)
        std::printf("warning: the view found %d rows, the substring scan %d\n", viewFound, expected);
    reportPairs(QStringLiteral("view filter TBPRODUTOS '%1'").arg(needle), viewed, 2.0);
}

} // namespace

int main(int argc, char **argv)
{
    // The benchmarks drive real windows, charts and reports paint with fonts: a GUI application, drawn off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProcessLocale::keepCForLibraries();
    CachedLooksStyle::install(); // as the program draws its windows
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Measures the table caches against bare references on a generated shop."));
    cli.addHelpOption();
    GeneratedShop::addOptions(cli);
    cli.addOption({QStringLiteral("only"), QStringLiteral("Run one part: open, memory, filter, backup, charts, report or stockcheck; with --small and --large: windows, posting, history, movements, preview (preview-month, preview-year, preview-orders, preview-orders-month or preview-stock for one report) or search."), QStringLiteral("part")});
    cli.addOption({QStringLiteral("report-months"), QStringLiteral("Months of 2024 in the movement report (12)."),
                   QStringLiteral("n"), QStringLiteral("12")});
    cli.addOption({QStringLiteral("keep-pdf"), QStringLiteral("Leave the reports' PDFs in this folder."),
                   QStringLiteral("dir")});
    cli.addOption({QStringLiteral("needle"), QStringLiteral("Filter with this text only."), QStringLiteral("text")});
    cli.addOption({QStringLiteral("small"), QStringLiteral("Copy of the small shop, for the movement benchmark."),
                   QStringLiteral("dir")});
    cli.addOption({QStringLiteral("large"), QStringLiteral("Copy of the large shop, for the movement benchmark."),
                   QStringLiteral("dir")});
    cli.process(app);
    if (cli.isSet(QStringLiteral("small")) && cli.isSet(QStringLiteral("large"))) {
        FirebirdEnvironment::prepareLockFolder();
        benchMovements(cli.value(QStringLiteral("small")), cli.value(QStringLiteral("large")),
                       GeneratedShop::runs(cli), cli.value(QStringLiteral("only")));
        return 0;
    }
    const QString only = cli.value(QStringLiteral("only"));
    auto part = [&](const char *name) { return only.isEmpty() || only == QLatin1String(name); };
    const QString folder = GeneratedShop::folder(cli);
    const int runs = GeneratedShop::runs(cli);

    FirebirdEnvironment::prepareLockFolder();
    try {
        TDM dm;
        DM = &dm;
        GeneratedShop::open(dm, folder);
        const QSqlDatabase db = dm.SQLConnection1->database();

        // Warm-up: the engine's page cache and the file system cache.
        if (part("open"))
            for (TableCommand *c : {dm.SQLPRODUTOS, dm.SQLMOVIMENTACAO})
                bareFetch(db, c->sql());

        // a. opening the two big caches
        if (part("open")) {
            CApiReader capi(ShopGenerator::databasePath(folder));
            benchOpen(dm.TBPRODUTOS, dm.SQLPRODUTOS, db, capi, runs);
            benchOpen(dm.TBMOVIMENTACAO, dm.SQLMOVIMENTACAO, db, capi, runs);
        }

        // b. memory the open caches hold against the raw bytes of their values
        if (part("memory"))
            benchMemory(dm);

        // c. product-description filter against a plain substring scan
        dm.TBPRODUTOS->open();
        const struct { const char *needle, *kind; } needles[] = {
            {"PARAFUSO", "ASCII, few"},      {"LED", "ASCII, some"},        {"A", "ASCII, most"},
            {"ÁGUA", "accented, few"},       {"ÇÃO", "accented, many"},     {"são jorge", "lower-case accented"},
            {"XYZ", "ASCII, none"},
        };
        if (cli.isSet(QStringLiteral("needle")))
            benchFilter(dm.TBPRODUTOS, cli.value(QStringLiteral("needle")), "given", runs);
        else if (part("filter"))
            for (const auto &n : needles)
                benchFilter(dm.TBPRODUTOS, QString::fromUtf8(n.needle), n.kind, runs);

        // d. a backup of the database against a bare cp of the same file
        if (part("backup"))
            benchBackup(ShopGenerator::databasePath(folder), AppSettings::databasePassword(), runs);
        // e. the chart window
        if (part("charts"))
            ChartBench::run(dm, runs);
        // f. reports: the movement report over a period, the detailed stock report, their exports
        if (part("report"))
            ReportBench::run(dm, runs, 2024, std::clamp(cli.value(QStringLiteral("report-months")).toInt(), 1, 12),
                             cli.value(QStringLiteral("keep-pdf")));
        // g. the stock check and the low-stock alert
        if (part("stockcheck"))
            StockCheckBench::run(dm, runs);
    } catch (const DataError &e) {
        std::printf("benchmark stopped: %s\n", qPrintable(e.message()));
    }
    DM = nullptr;
    return 0;
}
