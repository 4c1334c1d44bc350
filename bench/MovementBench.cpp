/*
 * Measures the program's movement work on a small and a large shop, each opened with a data module
 * of its own. The work is timed against a bare query or transaction, or against the other shop.
 * use points the global DM and the executable folder at one shop before each benchmark, since the
 * windows read both. Dialogs are replaced by a silent set for the whole run, and each pair of
 * timings becomes a ratio reported through BenchTools.
 */
#include "MovementBench.h"
#include "AppPaths.h"
#include "BenchTools.h"
#include "Command.h"
#include "DBNavigator.h"
#include "DataError.h"
#include "Dialogs.h"
#include "SchemaUpgrade.h"
#include "Session.h"
#include "TableCache.h"
#include "UConsultaMovimentacoes.h"
#include "UDM.h"
#include "UEntrada.h"
#include <QApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>
#include <cstdio>
#include <memory>

namespace {

// Every question answered Yes, nothing shown: the benchmark runs unattended.
class SilentDialogs : public Dialogs {
public:
    void information(QWidget *, const QString &) override {}
    bool question(QWidget *, const QString &) override { return true; }
    // Error texts are printed rather than dropped, so a failed save still leaves a trace in the
    // output.
    void error(QWidget *, const QString &text) override { std::printf("error: %s\n", qPrintable(text)); }
    QString openFileName(QWidget *, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    void showModal(QWidget *) override {}
};

// Holds one opened shop; its data module lives as long as the Shop, and DM may point into it.
struct Shop {
    QString name, folder;
    std::unique_ptr<TDM> dm;
};

void use(Shop &shop)
{
    AppPaths::setExeFolder(shop.folder);
    DM = shop.dm.get();
}

// Shops generated before the movement indexes existed get them once.
void ensureIndexes(Connection *c)
{
    // Each index is looked up by name in the system table and created only when absent, so later
    // runs on the same copy skip it.
    const struct { const char *name, *ddl; } indexes[] = {
        {"IX_MOV_TIPO_CODIGO", "CREATE INDEX IX_MOV_TIPO_CODIGO ON TMOVIMENTACAO (TIPO, CODIGO)"},
        {"IX_MOV_TIPO_CODIGO_DESC", "CREATE DESCENDING INDEX IX_MOV_TIPO_CODIGO_DESC ON TMOVIMENTACAO (TIPO, CODIGO)"},
        {"IX_MOV_CODIGO_DESC", "CREATE DESCENDING INDEX IX_MOV_CODIGO_DESC ON TMOVIMENTACAO (CODIGO)"},
    };
    for (const auto &i : indexes) {
        Query q(c, {QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :n")});
        q.setParam(QStringLiteral("n"), QString::fromLatin1(i.name));
        if (q.scalar().toInt() > 0)
            continue;
        std::printf("adding index %s (once per shop copy)\n", i.name);
        std::fflush(stdout);
        QSqlQuery ddl(c->database());
        if (!ddl.exec(QString::fromLatin1(i.ddl)))
            throw DataError(ddl.lastError().text());
    }
}

std::unique_ptr<Shop> openShop(const QString &name, const QString &folder)
{
    auto shop = std::make_unique<Shop>();
    shop->name = name;
    // A trailing slash is added when missing, e.g. "data/small" becomes "data/small/".
    shop->folder = folder.endsWith('/') ? folder : folder + '/';
    AppPaths::setExeFolder(shop->folder);
    shop->dm = std::make_unique<TDM>();
    // DM points at the new module before the connection and the cache opens below run.
    DM = shop->dm.get();
    try {
        shop->dm->connectDatabases();
    } catch (const DataError &) {
        // A DataError is accepted when the business connection still opened; otherwise opening the
        // shop fails.
        if (!shop->dm->SQLConnection1->isOpen())
            throw;
    }
    SchemaUpgrade::run(shop->dm->SQLConnection1); // as the program's start-up does
    ensureIndexes(shop->dm->SQLConnection1);
    // The registers are loaded once per run and shared; what is measured here is what
    // the movement history costs.
    for (TableCache *c : {DM->TBPRODUTOS, DM->TBFORNECEDOR, DM->TBCLIENTE, DM->TBCENTRO})
        c->open();
    return shop;
}

// One entry of 1 unit of product 1, as the user makes it in the entry window.
void postThroughWindow(TFEntrada &w)
{
    w.btnNovoClick();
    TableCache *m = w.cache();
    m->fieldByName(QStringLiteral("PRODUTO"))->setValue(1);
    m->fieldByName(QStringLiteral("QUANTIDADE"))->setValue(1.0);
    m->fieldByName(QStringLiteral("PRECO_UNITARIO"))->setValue(2.5);
    w.btnSalvarClick();
    // A save that fails leaves the window editing, and that is turned into a DataError so the
    // benchmark stops.
    if (w.editing())
        throw DataError(QStringLiteral("the entry window did not save"));
}

// The same posting with nothing around it: one transaction, a new code, the row, the stock.
void postBare(Connection *c)
{
    QSqlDatabase db = c->database();
    db.transaction();
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT MAX(CODIGO) FROM TMOVIMENTACAO"));
    q.next();
    // The next code is one above the largest, e.g. 41 gives 42; on an empty table MAX is NULL,
    // toInt gives 0 and the code is 1.
    const int code = q.value(0).toInt() + 1;
    q.prepare(QStringLiteral("INSERT INTO TMOVIMENTACAO (CODIGO, TIPO, PRODUTO, QUANTIDADE, PRECO_UNITARIO, "
                             "PRECO_TOTAL, DATA, HORARIO) VALUES (?, 'ENTRADA', 1, 1, 2.5, 2.5, CURRENT_DATE, CURRENT_TIME)"));
    q.addBindValue(code);
    if (!q.exec())
        throw DataError(q.lastError().text());
    q.prepare(QStringLiteral("UPDATE TPRODUTO SET ESTOQUEATUAL = ESTOQUEATUAL + ? WHERE CODIGO = 1"));
    q.addBindValue(1.0);
    q.exec();
    db.commit();
}

void benchPosting(Shop &shop, int runs)
{
    use(shop);
    TFEntrada w;
    w.show();
    QApplication::processEvents();
    // Each pair gives one ratio of the window's posting time to the bare transaction's; the ratios
    // and both sides' times go to reportRatios with a target of 3.
    std::vector<double> ratios, ours, reference;
    for (int i = 0; i < runs; ++i) {
        double o = 0, r = 0;
        BenchTools::alternate(i, [&] { o = BenchTools::seconds([&] { postThroughWindow(w); }); },
                              [&] { r = BenchTools::seconds([&] { postBare(DM->SQLConnection1); }); });
        ours.push_back(o);
        reference.push_back(r);
        ratios.push_back(o / r);
    }
    BenchTools::reportRatios(QStringLiteral("one posting through the entry window vs a bare transaction, %1 shop")
                                 .arg(shop.name),
                             ours, reference, ratios, 3.0);
    w.close();
}

double openAndLast(Shop &shop)
{
    use(shop);
    return BenchTools::seconds([&] {
        // The window is built and destroyed inside the timed lambda, so its construction, loading
        // and teardown are all counted.
        TFEntrada w;
        w.show();
        w.DBNavigator1->button(DBNavigator::Last)->click();
        QApplication::processEvents();
    });
}

void benchOpenLast(Shop &small, Shop &large, int runs)
{
    std::vector<double> ratios, ours, reference;
    for (int i = 0; i < runs; ++i) {
        double l = 0, s = 0;
        // The large shop is timed as ours and the small one as the reference, so the ratio shows
        // what the larger history costs, against a target of 1.5.
        BenchTools::alternate(i, [&] { l = openAndLast(large); }, [&] { s = openAndLast(small); });
        ours.push_back(l);
        reference.push_back(s);
        ratios.push_back(l / s);
    }
    BenchTools::reportRatios(QStringLiteral("opening the entry window and going to its last movement, large shop vs "
                                            "small shop"),
                             ours, reference, ratios, 1.5);
}

void benchQuery(Shop &shop, int runs)
{
    use(shop);
    // A month in the middle of the generated history: the postings of the other
    // benchmarks carry today's date, so the latest month may hold nothing generated.
    Query middle(DM->SQLConnection1,
                 {QStringLiteral("SELECT FIRST 1 DATA FROM TMOVIMENTACAO WHERE TIPO = 'ENTRADA'"),
                  QStringLiteral("AND CODIGO >= (SELECT MAX(CODIGO) FROM TMOVIMENTACAO) / 2 ORDER BY TIPO, CODIGO")});
    // The first entry at or after half the largest code, in TIPO, CODIGO order: with a largest
    // code of 1000 the search starts at 500. An invalid date means no entry was found.
    const QDate day = middle.scalar().toDate();
    if (!day.isValid()) {
        std::printf("query window benchmark skipped: the %s shop has no entries\n", qPrintable(shop.name));
        return;
    }
    TFConsultaMovimentacoes::setToday(day);
    Session::instance().queryType = Session::QueryType::Entries;
    QString sql;
    // The reference binds the whole month of that day, e.g. 17/02/2021 gives 01/02/2021 to
    // 28/02/2021.
    QDate start(day.year(), day.month(), 1), end(day.year(), day.month(), start.daysInMonth());
    std::vector<double> ratios, ours, reference;
    int shown = 0, read = 0;
    for (int i = 0; i < runs; ++i) {
        double o = 0, r = 0;
        BenchTools::alternate(
            i,
            [&] {
                o = BenchTools::seconds([&] {
                    TFConsultaMovimentacoes q;
                    q.show();
                    QApplication::processEvents();
                    shown = q.TBMovimentacao()->recordCount();
                    sql = q.QMovimentacao()->sql();
                });
            },
            [&] {
                // The reference reuses the statement the window ran; until the window has run once
                // there is none, r stays 0 and the pair is left out below.
                if (sql.isEmpty())
                    return;
                r = BenchTools::seconds([&] {
                    QSqlQuery q(DM->SQLConnection1->database());
                    q.setForwardOnly(true);
                    q.prepare(sql);
                    q.bindValue(QStringLiteral(":tipo"), QStringLiteral("ENTRADA"));
                    q.bindValue(QStringLiteral(":datainicial"), start);
                    q.bindValue(QStringLiteral(":datafinal"), end);
                    q.exec();
                    read = 0;
                    while (q.next()) {
                        // Each value of each row is read once, so the reference pays for reading
                        // the values as well as fetching the rows.
                        for (int c = 0; c < q.record().count(); ++c)
                            BenchTools::sink(q.value(c).isNull());
                        ++read;
                    }
                });
            });
        if (r > 0) {
            ours.push_back(o);
            reference.push_back(r);
            ratios.push_back(o / r);
        }
    }
    // The counts compare the window's rows with the reference's; a difference means the two sides
    // did different work.
    if (shown != read)
        std::printf("warning: the window shows %d rows, the query read %d\n", shown, read);
    if (shown == 0)
        std::printf("warning: the month %s matched no movement\n", qPrintable(start.toString(QStringLiteral("MM/yyyy"))));
    BenchTools::reportRatios(QStringLiteral("query window for %1 (%2 rows) vs the bare query, %3 shop")
                                 .arg(start.toString(QStringLiteral("MM/yyyy")))
                                 .arg(shown)
                                 .arg(shop.name),
                             ours, reference, ratios, 3.0);
    // The day override is cleared once this benchmark ends.
    TFConsultaMovimentacoes::setToday({});
}

} // namespace

void benchMovements(const QString &smallFolder, const QString &largeFolder, int runs)
{
    SilentDialogs dialogs;
    Dialogs::setInstance(&dialogs);
    try {
        auto small = openShop(QStringLiteral("small"), smallFolder);
        auto large = openShop(QStringLiteral("large"), largeFolder);
        benchPosting(*small, runs);
        benchPosting(*large, runs);
        benchOpenLast(*small, *large, runs);
        benchQuery(*large, runs);
        // DM is cleared before the shops are destroyed at the end of this block, so it does not
        // point at a freed data module.
        DM = nullptr;
    } catch (const DataError &e) {
        std::printf("movement benchmark stopped: %s\n", qPrintable(e.message()));
    }
    // The silent dialogs live on this function's stack, so they are unset after both the normal
    // and the failing path.
    Dialogs::setInstance(nullptr);
}
