#include "Command.h"
#include "Connection.h"
#include "LowStockAlert.h"
#include "PrivateFirebirdServer.h"
#include "ReportOutput.h"
#include "SchemaUpgrade.h"
#include "Session.h"
#include "SpreadsheetExport.h"
#include "StockCheck.h"
#include "StockCheckReport.h"
#include "StockPosting.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UDM.h"
#include "UFiltroEstoque.h"
#include "UMenu.h"
#include "UVerificarEstoque.h"
#include "RadioGroup.h"
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <memory>

namespace {

// The shop every check test starts from:
//   1 right: opening 10, entry 5, exit 3, current 12
//   2 off: opening 10, current 10, and an exit of 4 written by SQL behind the program's
//     back (the stock was never lowered): expected 6
//   3 opening stock unknown (recorded before it was kept): entry 7, current 7
//   4 off the other way: opening 0, entry 2, current 5: expected 2
void shop(const std::function<void(const QString &)> &exec)
{
    exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEINICIAL, ESTOQUEATUAL) VALUES (1, 'PARAFUSO', 10, 12)");
    exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEINICIAL, ESTOQUEATUAL) VALUES (2, 'PORCA', 10, 10)");
    exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEINICIAL, ESTOQUEATUAL) VALUES (3, 'ARRUELA', NULL, 7)");
    exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEINICIAL, ESTOQUEATUAL) VALUES (4, 'REBITE', 0, 5)");
    exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, QUANTIDADE, TIPO) VALUES (1, 1, 5, 'ENTRADA')");
    exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, QUANTIDADE, TIPO) VALUES (2, 1, 3, 'SAIDA')");
    exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, QUANTIDADE, TIPO) VALUES (3, 2, 4, 'SAIDA')");
    exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, QUANTIDADE, TIPO) VALUES (4, 3, 7, 'ENTRADA')");
    exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, QUANTIDADE, TIPO) VALUES (5, 4, 2, 'ENTRADA')");
    // A movement being typed at another workstation (placeholder: no product yet).
    exec("INSERT INTO TMOVIMENTACAO (CODIGO, TIPO) VALUES (6, 'SAIDA')");
}

QStringList column(QTableWidget *grid, int col)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->item(r, col)->text();
    return out;
}

QStringList row(QTableWidget *grid, int r)
{
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c)
        out << grid->item(r, c)->text();
    return out;
}

// A posting as the exit window writes it: the movement row, then the program's posting.
void postExit(int movement, int product, double quantity)
{
    Query placeholder(DM->SQLConnection1, {QStringLiteral("INSERT INTO TMOVIMENTACAO (CODIGO, TIPO) VALUES (:c, 'SAIDA')")});
    placeholder.setParam(QStringLiteral("c"), movement);
    placeholder.exec();
    const MovementEffect after{product, quantity, QStringLiteral("SAIDA")};
    const QVariantMap columns{{"CODIGO", movement}, {"PRODUTO", product}, {"QUANTIDADE", quantity}, {"TIPO", "SAIDA"}};
    StockPosting posting(DM->SQLConnection1);
    const MovementEffect empty{QVariant(QMetaType::fromType<int>()), QVariant(QMetaType::fromType<double>()),
                                     QStringLiteral("SAIDA")};
    QCOMPARE(posting.save(columns, empty, StockPosting::changes(std::nullopt, after)),
             StockPosting::Result::Written);
}

} // namespace

class TestStockCheck : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        scripted().reset();
        Session::instance().reset();
    }

    // The window lists the product off by a posting behind the program's back and the
    // one off the other way, apart from the one whose opening stock is unknown, and
    // counts the right one.
    void checkWindowShowsDifferences()
    {
        TestDatabase db;
        shop([&](const QString &sql) { db.exec(sql); });
        TFVerificarEstoque w;
        w.show();
        QCOMPARE(column(w.gridDiferencas, 0), QStringList({"2", "4"}));
        QCOMPARE(row(w.gridDiferencas, 0), QStringList({"2", "PORCA", "10", "0", "4", "6", "10", "4"}));
        QCOMPARE(row(w.gridDiferencas, 1), QStringList({"4", "REBITE", "0", "2", "0", "2", "5", "3"}));
        QCOMPARE(row(w.gridDesconhecidos, 0), QStringList({"3", "ARRUELA", "7", "0", "7"}));
        QCOMPARE(w.gridDesconhecidos->rowCount(), 1);
        QCOMPARE(w.resultado().foundRight(), 1);
        QVERIFY(w.txtResumo->text().startsWith("4 produtos verificados em "));
        QVERIFY(w.txtResumo->text().contains("1 com o estoque correto, 2 com diferença, 1 com estoque inicial desconhecido"));
        QVERIFY(w.btnCorrigir->isEnabled());
    }

    // "Corrigir" changes only the chosen product, after Yes, to what its movements say;
    // No changes nothing.
    void correctOnlyChosen_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    void correctOnlyChosen()
    {
        QFETCH(bool, yes);
        TestDatabase db;
        shop([&](const QString &sql) { db.exec(sql); });
        TFVerificarEstoque w;
        w.show();
        w.escolher(2);
        scripted().answers.push(yes);
        QTest::mouseClick(w.btnCorrigir, Qt::LeftButton);
        QCOMPARE(db.rows("SELECT CODIGO, ESTOQUEATUAL FROM TPRODUTO ORDER BY CODIGO"),
                 (QList<QVariantList>{{1, 12.0}, {2, yes ? 6.0 : 10.0}, {3, 7.0}, {4, 5.0}}));
        QCOMPARE(scripted().shown.front().kind, ScriptedDialogs::Shown::Question);
        if (yes) {
            QCOMPARE(scripted().last(), QString("Estoque corrigido para 1 produto (código 2)."));
            QCOMPARE(column(w.gridDiferencas, 0), QStringList{"4"}); // the list is read again
        } else {
            QCOMPARE(int(scripted().shown.size()), 1);
        }
    }

    // A product whose stock or movements changed between the check and "Corrigir" is
    // never touched; the user is told which; the other chosen one is corrected.
    void correctionRefusesChangedProduct_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<double>("stockAfter");
        QTest::newRow("posting at another workstation") << "posting" << 9.0;
        QTest::newRow("movement written behind the program's back") << "movement" << 10.0;
        QTest::newRow("stock written behind the program's back") << "stock" << 11.0;
    }

    void correctionRefusesChangedProduct()
    {
        QFETCH(QString, change);
        QFETCH(double, stockAfter);
        TestDatabase db;
        shop([&](const QString &sql) { db.exec(sql); });
        TFVerificarEstoque w;
        w.show();
        w.escolher(2);
        w.escolher(4);
        if (change == "posting")
            postExit(7, 2, 1);
        else if (change == "movement")
            db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, QUANTIDADE, TIPO) VALUES (7, 2, 1, 'ENTRADA')");
        else
            db.exec("UPDATE TPRODUTO SET ESTOQUEATUAL = 11 WHERE CODIGO = 2");
        scripted().answers.push(true);
        QTest::mouseClick(w.btnCorrigir, Qt::LeftButton);
        QCOMPARE(db.rows("SELECT CODIGO, ESTOQUEATUAL FROM TPRODUTO WHERE CODIGO IN (2, 4) ORDER BY CODIGO"),
                 (QList<QVariantList>{{2, stockAfter}, {4, 2.0}}));
        QCOMPARE(scripted().last(),
                 QString("Estoque corrigido para 1 produto (código 4).\n\n"
                         "Não foram corrigidos, porque o estoque ou as movimentações mudaram depois da verificação "
                         "(códigos 2). Confira-os na nova verificação."));
    }

    // The check reads one snapshot: what another workstation commits while it runs is
    // seen by none of its statements, embedded and through a server alike.
    void checkReadsOneSnapshot_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("embedded") << false;
        QTest::newRow("server") << true;
    }

    void checkReadsOneSnapshot()
    {
        QFETCH(bool, server);
        std::unique_ptr<PrivateFirebirdServer> fb;
        TestDatabase db(false);
        QString path = db.businessPath();
        QString password = QStringLiteral("masterkey");
        if (server) {
            fb = std::make_unique<PrivateFirebirdServer>();
            if (!fb->start())
                QFAIL(qPrintable(fb->error()));
            path = fb->remotePath(fb->addDatabase(TestDatabase::businessTemplate(), QStringLiteral("TARVELO.GDB")));
            password = fb->password();
        }
        Connection checker(QStringLiteral("stockcheck-checker")), other(QStringLiteral("stockcheck-other"));
        for (Connection *c : {&checker, &other}) {
            c->setParams(path, QStringLiteral("SYSDBA"), password);
            c->open();
        }
        auto exec = [&](const QString &sql) { Query(&other, {sql}).exec(); };
        shop(exec);

        StockCheck check(&checker);
        check.betweenParts = [&] {
            // Another workstation registers a product and posts an exit on product 1,
            // each committed at once.
            exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEINICIAL, ESTOQUEATUAL) VALUES (5, 'PINO', 3, 3)");
            other.inTransaction([&] {
                exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, QUANTIDADE, TIPO) VALUES (8, 1, 2, 'SAIDA')");
                exec("UPDATE TPRODUTO SET ESTOQUEATUAL = ESTOQUEATUAL - 2 WHERE CODIGO = 1");
            });
        };
        const StockCheckResult r = check.run();
        QCOMPARE(r.productCount, 4);
        QCOMPARE(r.foundRight(), 1);
        QCOMPARE(int(r.differing.size()), 2);
        QCOMPARE(int(r.unknownOpening.size()), 1);
        // And the next check sees both, still without a false difference.
        const StockCheckResult again = StockCheck(&checker).run();
        QCOMPARE(again.productCount, 5);
        QCOMPARE(again.foundRight(), 2);
        checker.close();
        other.close();
    }

    // The printed list and the sheet hold both lists, each product as the check saw it.
    void printAndExport()
    {
        TestDatabase db;
        shop([&](const QString &sql) { db.exec(sql); });
        TFVerificarEstoque w;
        w.show();
        StockCheckReport report(w.resultado(), QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
        QStringList texts;
        for (const ReportPage &page : report.report.layout())
            for (const PlacedBand &band : page.bands)
                for (const ReportItem &i : band.items)
                    texts << i.text;
        for (const char *t : {"Verificação de Estoque", "PORCA", "REBITE", "ARRUELA", "desconhecido",
                              "Produtos com estoque correto: 1", "Produtos com diferença: 2",
                              "Produtos com estoque inicial desconhecido: 1"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
        QCOMPARE(report.rows.rowCount(), 3);
        QCOMPARE(report.rows.text(0, "DIFERENCA"), QString("4"));
        QCOMPARE(report.rows.text(2, "SITUACAO"), StockCheckReport::kDesconhecido);

        QTemporaryDir out;
        QStringList opened;
        SpreadsheetExport::setFolder(out.path());
        SpreadsheetExport::setOpener([&](const QString &path) {
            opened << path;
            return true;
        });
        QTest::mouseClick(w.btnExcel, Qt::LeftButton);
        SpreadsheetExport::setOpener({});
        QCOMPARE(opened.size(), 1);
        QVERIFY(QFileInfo(opened[0]).fileName().startsWith("Verificação de Estoque "));
        QVERIFY(QFileInfo(opened[0]).size() > 0);

        if (QPrinterInfo::defaultPrinter().isNull()) {
            QTest::mouseClick(w.btnImprimir, Qt::LeftButton);
            QCOMPARE(scripted().last(), ReportOutput::kNoPrinterMessage);
        }
    }

    // The count reads the products below their minimum as the engine keeps them; it is
    // exactly what the report's filter lists after inserts, changes of stock, minimum or
    // code, and deletes, also where the two values are a rounding apart, empty or
    // negative. A shop made before gets the list filled at start-up.
    void lowStockCountIsTheReportsFilter()
    {
        TestDatabase db;
        auto listed = [&] {
            return db.scalar("SELECT COUNT(*) FROM TPRODUTO WHERE TPRODUTO.ESTOQUEATUAL < TPRODUTO.ESTOQUE_MINIMO").toInt();
        };
        const QList<QVariantList> cases = {
            {0.3, 0.1 + 0.2},  {0.1 + 0.2, 0.3}, {5.0, 5.0},       {4.999999, 5.0}, {-1.0, 0.0},
            {-3.0, -2.0},      {-2.0, -3.0},     {1e9 - 1, 1e9}, {0.0, QVariant()}, {QVariant(), 1.0},
            {1e-300, 2e-300},  {2e-300, 1e-300}, {7.0, 6.0},
        };
        int code = 1;
        for (const QVariantList &c : cases) {
            auto value = [](const QVariant &v) { return v.isValid() ? v : QVariant(QMetaType::fromType<double>()); };
            db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL, ESTOQUE_MINIMO) VALUES (?, 'P', ?, ?)",
                    {code++, value(c[0]), value(c[1])});
        }
        QCOMPARE(listed(), 6);
        QCOMPARE(LowStockAlert::count(DM->SQLConnection1), 6);
        const char *changes[] = {
            "UPDATE TPRODUTO SET ESTOQUEATUAL = ESTOQUEATUAL + 1 WHERE CODIGO = 4",   // back above
            "UPDATE TPRODUTO SET ESTOQUEATUAL = ESTOQUEATUAL - 2 WHERE CODIGO = 13",  // 5 < 6
            "UPDATE TPRODUTO SET ESTOQUE_MINIMO = NULL WHERE CODIGO = 5",             // no minimum
            "UPDATE TPRODUTO SET ESTOQUE_MINIMO = 3 WHERE CODIGO = 9",                // 0 < 3
            "UPDATE TPRODUTO SET CODIGO = 99 WHERE CODIGO = 6",                       // still below
            "DELETE FROM TPRODUTO WHERE CODIGO = 1",
            "UPDATE TPRODUTO SET DESCRICAO = 'Q'",                                    // nothing moves
        };
        for (const char *sql : changes) {
            db.exec(sql);
            QVERIFY2(LowStockAlert::count(DM->SQLConnection1) == listed(), sql);
        }
        QCOMPARE(listed(), 5);

        db.exec("DROP TRIGGER TPRODUTO_ABAIXO_MINIMO_AIUD");
        db.exec("DROP TABLE TPRODUTO_ABAIXO_MINIMO");
        SchemaUpgrade::run(DM->SQLConnection1);
        QCOMPARE(LowStockAlert::count(DM->SQLConnection1), 5);
        db.exec("UPDATE TPRODUTO SET ESTOQUEATUAL = -9 WHERE CODIGO = 2");
        QCOMPARE(LowStockAlert::count(DM->SQLConnection1), 6);
    }

    // The status bar counts what the report's filter lists: below a set minimum; an
    // empty minimum never counts. It shows after login and follows postings; a click
    // opens the report's filter window on that filter.
    void lowStockAlert()
    {
        TestDatabase db;
        db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL, ESTOQUE_MINIMO) VALUES (1, 'B', 6, 5)");
        db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL, ESTOQUE_MINIMO) VALUES (2, 'C', 0, NULL)");
        db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL, ESTOQUE_MINIMO) VALUES (3, 'D', 0, 0)");
        db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL, ESTOQUE_MINIMO) VALUES (4, 'E', 5, 5)");
        Session::instance().currentLogin = "master";
        TFMenu menu;
        menu.show();
        QVERIFY(menu.txtEstoqueMinimo->isHidden());

        auto after = [&](int movement, int product, double quantity) {
            postExit(movement, product, quantity);
            QCoreApplication::processEvents();
            return menu.txtEstoqueMinimo->isVisible() ? menu.txtEstoqueMinimo->text() : QString();
        };
        QCOMPARE(after(1, 1, 1), QString());                                      // 5: at the minimum
        QCOMPARE(after(2, 1, 1), QString("1 produto abaixo do estoque mínimo"));  // 4 < 5
        QCOMPARE(after(3, 2, 9), QString("1 produto abaixo do estoque mínimo"));  // no minimum
        QCOMPARE(after(4, 3, 1), QString("2 produtos abaixo do estoque mínimo")); // -1 < 0

        // After login on a shop that already has them.
        TFMenu again;
        again.show();
        QCOMPARE(again.txtEstoqueMinimo->text(), QString("2 produtos abaixo do estoque mínimo"));

        int filtro = -1;
        scripted().modalScripts["TFFiltroEstoque"] = [&](QWidget *w) {
            filtro = static_cast<TFFiltroEstoque *>(w)->RGFiltro->itemIndex();
        };
        QTest::mouseClick(again.txtEstoqueMinimo, Qt::LeftButton);
        QCOMPARE(scripted().modalWindows, QStringList{"TFFiltroEstoque"});
        QCOMPARE(filtro, TFFiltroEstoque::kAbaixoDoMinimo);
        again.hide();
        menu.hide();
    }
};

TARVELO_TEST_MAIN(TestStockCheck)
#include "test_stockcheck.moc"
