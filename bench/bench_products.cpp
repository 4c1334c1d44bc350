// tarvelo_bench_products [--data DIR] [--runs N]: the products register on a generated
// shop: opening the window, and one keystroke in its search box, each against the bare
// reference of the same work measured in the same run (the bare fetch of the products
// SELECT; plain scans of the texts the search compares). It reports; it does not judge.
#include "ProcessLocale.h"
#include "BareFetch.h"
#include "BenchTools.h"
#include "DataError.h"
#include "FirebirdEnvironment.h"
#include "GeneratedShop.h"
#include "TableCache.h"
#include "UDM.h"
#include "UProdutos.h"
#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

namespace {

using namespace BenchTools;

// The texts the search compares, read once from the open cache.
struct Texts {
    QStringList descriptions, barcodes, references;
    std::vector<int> codes;
};

Texts readTexts(TableCache *products)
{
    Texts t;
    const int d = products->fieldByName(QStringLiteral("DESCRICAO"))->index();
    const int b = products->fieldByName(QStringLiteral("CODIGOBARRAS"))->index();
    const int r = products->fieldByName(QStringLiteral("REFERENCIA"))->index();
    const int c = products->fieldByName(QStringLiteral("CODIGO"))->index();
    for (int i = 0; i < products->recordCount(); ++i) {
        t.descriptions << products->valueAt(i, d).toString();
        t.barcodes << products->valueAt(i, b).toString();
        t.references << products->valueAt(i, r).toString();
        t.codes.push_back(products->valueAt(i, c).toInt());
    }
    return t;
}

volatile int g_found;

// The bare work of the steps the search takes for a text: a substring scan of the
// descriptions, then (when it finds nothing) an equality scan of the barcodes, a
// substring scan of the references and, for digits, a scan of the codes.
void bareSearch(const Texts &t, const QString &text, int steps)
{
    int found = 0;
    for (const QString &s : t.descriptions)
        found += s.contains(text);
    if (steps > 1)
        for (const QString &s : t.barcodes)
            found += s == text;
    if (steps > 2)
        for (const QString &s : t.references)
            found += s.contains(text);
    if (steps > 3) {
        const int code = text.toInt();
        for (int c : t.codes)
            found += c == code;
    }
    g_found = found;
}

void closeCaches(TDM &dm)
{
    for (TableCache *c : {dm.TBPRODUTOS, dm.TBGRUPO, dm.TBSUBGRUPO, dm.TBFORNECEDOR})
        c->close();
}

void settle()
{
    QApplication::processEvents();
}

// Prints the medians and the median of the per-run ratios with their spread.
void report(const QString &name, const Pairs &pairs, double target)
{
    const Summary s = pairs.summary();
    std::printf("%s: ours %s s, reference %s s, ratio %.2f (%.2f-%.2f over %zu runs; target <= %g)%s\n",
                qPrintable(name), qPrintable(figure(s.ours)), qPrintable(figure(s.reference)), s.ratio, s.lowest,
                s.highest, s.pairs, target, s.mark(target));
    std::fflush(stdout);
}

void benchOpening(TDM &dm, int runs)
{
    const QSqlDatabase db = dm.SQLConnection1->database();
    const QString sql = dm.SQLPRODUTOS->sql();
    qint64 rows = 0;
    const Pairs pairs = collectPairs(
        runs,
        [&] {
            closeCaches(dm);
            TFProdutos w;
            return seconds([&] {
                w.show();
                settle();
            });
        },
        [&] { return seconds([&] { rows = bareFetch(db, sql); }); });
    report(QStringLiteral("open the products window (%1 products) against a bare fetch of its SELECT").arg(rows), pairs,
           1.5);
}

struct Keystroke {
    QString before; // the box's text before the key
    QChar key;
    int steps;      // search steps the text takes
    const char *kind;
};

void benchKeystroke(TFProdutos &w, const Texts &texts, const Keystroke &k, int runs)
{
    const QString text = k.before + k.key;
    int listed = 0;
    const Pairs pairs = collectPairs(
        runs,
        [&] {
            // The list as the user left it: filtered by the text before the key, or
            // whole when the box is empty.
            w.txtDescricao->setText(k.before);
            if (k.before.isEmpty())
                w.cache()->setFiltered(false);
            settle();
            const double t = seconds([&] {
                w.txtDescricao->insert(QString(k.key));
                settle();
            });
            listed = w.cache()->recordCount();
            return t;
        },
        [&] { return seconds([&] { bareSearch(texts, text, k.steps); }); });
    report(QStringLiteral("search keystroke '%1' -> '%2' (%3; %4 listed) against plain scans")
               .arg(k.before, text, QLatin1String(k.kind))
               .arg(listed),
           pairs, 2.0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProcessLocale::keepCForLibraries();
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Measures the products register on a generated shop."));
    cli.addHelpOption();
    GeneratedShop::addOptions(cli);
    cli.process(app);
    const QString folder = GeneratedShop::folder(cli);
    const int runs = GeneratedShop::runs(cli);

    FirebirdEnvironment::prepareLockFolder();
    try {
        TDM dm;
        DM = &dm;
        GeneratedShop::open(dm, folder);
        bareFetch(dm.SQLConnection1->database(), dm.SQLPRODUTOS->sql()); // warm-up

        benchOpening(dm, runs);

        TFProdutos w;
        w.show();
        w.btnConsultar->click(); // the list alone, the search box focused
        settle();
        const Texts texts = readTexts(w.cache());
        const int middle = int(texts.codes.size() / 2);
        const QString barcode = texts.barcodes.value(middle);
        const Keystroke keys[] = {
            {QStringLiteral("PARAFUS"), u'O', 1, "description, few"},
            {QString(), u'A', 1, "description, most"},
            {QStringLiteral("ÁGU"), u'A', 1, "description, accented"},
            {barcode.chopped(1), barcode.back(), 2, "barcode"},
            {QStringLiteral("XY"), u'Z', 3, "no match: empty list"},
            {QStringLiteral("9999999"), u'9', 4, "no match of any kind: every product"},
        };
        for (const Keystroke &k : keys)
            benchKeystroke(w, texts, k, runs);
        w.close();
    } catch (const DataError &e) {
        std::printf("benchmark stopped: %s\n", qPrintable(e.message()));
    }
    DM = nullptr;
    return 0;
}
