#include "Command.h"
#include "Connection.h"
#include "DataError.h"
#include "PrivateFirebirdServer.h"
#include "ReportOutput.h"
#include "SchemaUpgrade.h"
#include "Session.h"
#include "SpreadsheetExport.h"
#include "StockPosting.h"
#include "StockTake.h"
#include "StockTakeModel.h"
#include "StockTakeReport.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UDM.h"
#include "UInventario.h"
#include "UMenu.h"
#include "UNovoInventario.h"
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

namespace {

// The small shop of these tests (code, barcode, description, shelf, stock, purchase price, group):
//   1 7890000000011 PARAFUSO  A01  10  2.50  1
//   2 7890000000028 PORCA     A02  10  1.00  1
//   3 7890000000035 ARRUELA   A01   5  0.40  1
//   4 7890000000042 REBITE    B01   7  3.00  2
void shop(TestDatabase &db)
{
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (1, 'FIXADORES')");
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (2, 'OUTROS')");
    const char *rows[] = {
        "(1, '7890000000011', 'PARAFUSO', 'UN', 'A01', 10, 2.5, 1)",
        "(2, '7890000000028', 'PORCA', 'UN', 'A02', 10, 1, 1)",
        "(3, '7890000000035', 'ARRUELA', 'UN', 'A01', 5, 0.4, 1)",
        "(4, '7890000000042', 'REBITE', 'CX', 'B01', 7, 3, 2)",
    };
    for (const char *r : rows)
        db.exec(QStringLiteral("INSERT INTO TPRODUTO (CODIGO, CODIGOBARRAS, DESCRICAO, UNIDADE, POS_PRATELEIRA, "
                               "ESTOQUEATUAL, PRECO_COMPRA, GRUPO) VALUES ") +
                QString::fromLatin1(r));
}

QList<QVariantList> stocks(TestDatabase &db)
{
    return db.rows("SELECT CODIGO, ESTOQUEATUAL FROM TPRODUTO ORDER BY CODIGO");
}

// A sale as the exit window posts it: the placeholder of Novo, then Salvar.
void sell(int movement, int product, double quantity)
{
    StockPosting posting(DM->SQLConnection1);
    QVERIFY(posting.reserve(movement, QStringLiteral("SAIDA")));
    const QVariant none(QMetaType::fromType<double>());
    const MovementEffect before{QVariant(QMetaType::fromType<int>()), none, QStringLiteral("SAIDA")};
    const MovementEffect after{product, quantity, QStringLiteral("SAIDA")};
    const QVariantMap columns{{"CODIGO", movement}, {"PRODUTO", product}, {"QUANTIDADE", quantity}, {"TIPO", "SAIDA"}};
    QCOMPARE(posting.save(columns, before, StockPosting::changes(std::nullopt, after), true),
             StockPosting::Result::Written);
}

QString pdfText(Report &report, const QString &folder, const QString &name)
{
    const QString pdf = folder + "/" + name + ".pdf";
    if (!ReportOutput::writePdf(report, pdf, name))
        return {};
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The grid's open editor (closed ones wait for deletion, hidden).
QLineEdit *editor(QTableView *grid)
{
    for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            return e;
    return nullptr;
}

void scan(QLineEdit *box, const QString &code)
{
    QTest::keyClicks(box, code);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

class TestStockTake : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        scripted().reset();
        Session::instance().reset();
        Session::instance().currentLogin = "master";
    }

    // An older database gets both tables, with their keys and foreign keys, once.
    void schemaUpgradeCreatesTables()
    {
        TestDatabase db;
        db.exec("DROP TABLE TINVENTARIO_ITEM");
        db.exec("DROP TABLE TINVENTARIO");
        SchemaUpgrade::run(DM->SQLConnection1);
        SchemaUpgrade::run(DM->SQLConnection1);
        QCOMPARE(db.rows("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$CONSTRAINT_TYPE), COUNT(*) FROM "
                         "RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME IN ('TINVENTARIO', 'TINVENTARIO_ITEM') "
                         "AND RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'FOREIGN KEY') GROUP BY 1, 2 ORDER BY 1, 2"),
                 (QList<QVariantList>{{"TINVENTARIO", "PRIMARY KEY", 1},
                                      {"TINVENTARIO_ITEM", "FOREIGN KEY", 2},
                                      {"TINVENTARIO_ITEM", "PRIMARY KEY", 1}}));
        shop(db);
        // The database itself refuses an item of a product that does not exist, and the
        // deletion of a product that a stock-take holds, in words the user can read.
        db.exec("INSERT INTO TINVENTARIO (CODIGO, DATA, HORARIO) VALUES (1, CURRENT_DATE, CURRENT_TIME)");
        db.exec("INSERT INTO TINVENTARIO_ITEM (INVENTARIO, PRODUTO) VALUES (1, 4)");
        for (const char *sql : {"INSERT INTO TINVENTARIO_ITEM (INVENTARIO, PRODUTO) VALUES (1, 99)",
                                "DELETE FROM TPRODUTO WHERE CODIGO = 4"}) {
            QString message;
            try {
                Query(DM->SQLConnection1, {QString::fromLatin1(sql)}).exec();
            } catch (const DataError &e) {
                message = e.message();
            }
            QVERIFY2(message.startsWith("O registro está ligado a outros registros"), qPrintable(message));
        }
    }

    // What a stock-take holds: the chosen products with their book stock at opening; an
    // empty selection and products already in an open stock-take open nothing.
    void openBySelection_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QList<int>>("products");
        QTest::newRow("all") << int(StockTakeScope::All) << 0 << "" << "" << QList<int>{3, 1, 2, 4};
        QTest::newRow("group") << int(StockTakeScope::Group) << 1 << "" << "" << QList<int>{3, 1, 2};
        QTest::newRow("supplier, none") << int(StockTakeScope::Supplier) << 9 << "" << "" << QList<int>{};
        QTest::newRow("shelf A02 to B01") << int(StockTakeScope::Shelf) << 0 << "A02" << "B01" << QList<int>{2, 4};
        QTest::newRow("shelf up to A01") << int(StockTakeScope::Shelf) << 0 << "" << "A01" << QList<int>{3, 1};
    }

    void openBySelection()
    {
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QList<int>, products);
        TestDatabase db;
        shop(db);
        StockTake take(DM->SQLConnection1);
        StockTakeScope scope{StockTakeScope::Kind(kind), code, "X", from, to};
        const StockTake::Opened opened = take.open(scope, "master");
        QCOMPARE(opened.number, products.isEmpty() ? 0 : 1);
        QList<int> got;
        for (const StockTakeItem &i : take.items(opened.number))
            got << i.product;
        QCOMPARE(got, products); // shelf position, then description
        if (products.isEmpty())
            return;
        QCOMPARE(db.rows("SELECT USUARIO, SITUACAO FROM TINVENTARIO"), (QList<QVariantList>{{"MASTER", "ABERTO"}}));
        QCOMPARE(db.scalar("SELECT SUM(ESTOQUE_ABERTURA) FROM TINVENTARIO_ITEM").toDouble(),
                 db.scalar(QStringLiteral("SELECT SUM(ESTOQUEATUAL) FROM TPRODUTO WHERE CODIGO IN (%1)")
                               .arg([&] { QStringList s; for (int p : products) s << QString::number(p); return s.join(','); }()))
                     .toDouble());
        // The same products cannot be in two open stock-takes.
        const StockTake::Opened again = take.open(StockTakeScope(), "master");
        QCOMPARE(again.number, 0);
        QCOMPARE(again.busy, int(products.size()));
        QCOMPARE(again.busyIn, 1);
    }

    // Efetivar posts count minus the book stock at the count: a sale posted between the
    // count and Efetivar is not taken off twice. Uncounted products are left alone.
    void efetivarPostsAgainstStockAtCount_data()
    {
        QTest::addColumn<bool>("saleBetween");
        QTest::newRow("no sale") << false;
        QTest::newRow("sale between count and Efetivar") << true;
    }

    void efetivarPostsAgainstStockAtCount()
    {
        QFETCH(bool, saleBetween);
        TestDatabase db;
        shop(db);
        StockTake take(DM->SQLConnection1);
        const int n = take.open(StockTakeScope(), "master").number;
        // A sale before product 1 is counted is in its book stock at the count.
        sell(1, 1, 1); // 10 -> 9
        QVERIFY(take.setCount(n, 1, 8.0, "ana"));  // loss of 1
        QVERIFY(take.addCount(n, 2, 12, "ana"));   // gain of 2
        QCOMPARE(take.setCount(n, 3, 5.0, "ana")->bookAtCount, 5.0); // right
        if (saleBetween) {
            sell(2, 1, 3); // 9 -> 6: three of the eight counted were sold
            sell(3, 2, 1); // 10 -> 9
        }
        const StockTakeDifferences d = take.differences(n);
        QCOMPARE(d.rows.size(), size_t(2));
        QCOMPARE(d.gains, 1);
        QCOMPARE(d.losses, 1);
        QCOMPARE(d.gainsValue, 2.0);   // 2 x 1.00
        QCOMPARE(d.lossesValue, 2.5);  // 1 x 2.50
        QCOMPARE(d.uncounted(), 1);
        QCOMPARE(d.unchanged(), 1);

        std::vector<int> movements;
        QCOMPARE(take.post(n, d, "master", &movements), StockTake::PostResult::Posted);
        const double sold1 = saleBetween ? 3 : 0, sold2 = saleBetween ? 1 : 0;
        QCOMPARE(stocks(db), (QList<QVariantList>{{1, 8 - sold1}, {2, 12 - sold2}, {3, 5.0}, {4, 7.0}}));
        QCOMPARE(db.rows("SELECT M.PRODUTO, M.TIPO, M.QUANTIDADE, M.PRECO_UNITARIO, M.PRECO_TOTAL, M.NOTA_COMPRA, "
                         "C.DESCRICAO FROM TMOVIMENTACAO M JOIN CENTRO_CUSTO C ON C.CODIGO = M.CENTRO_CUSTO "
                         "ORDER BY M.CODIGO"),
                 (QList<QVariantList>{{1, "SAIDA", 1.0, 2.5, 2.5, "INV-1", "AJUSTE DE INVENTÁRIO"},
                                      {2, "ENTRADA", 2.0, 1.0, 2.0, "INV-1", "AJUSTE DE INVENTÁRIO"}}));
        QCOMPARE(int(movements.size()), 2);
        QCOMPARE(db.scalar("SELECT SITUACAO FROM TINVENTARIO WHERE CODIGO = 1").toString(), QString("EFETIVADO"));

        // Closed: no count can change, a second Efetivar posts nothing, the list stays.
        QVERIFY(!take.setCount(n, 4, 1.0, "ana"));
        QVERIFY(!take.addCount(n, 1, 1, "ana"));
        QCOMPARE(take.post(n, d, "master"), StockTake::PostResult::AlreadyClosed);
        QCOMPARE(take.differences(n).rows.size(), size_t(2));
        QVERIFY(!take.remove(n));

        // The next stock-take reuses the cost centre.
        const int m = take.open(StockTakeScope(), "master").number;
        QVERIFY(take.setCount(m, 4, 6.0, "ana"));
        QCOMPARE(take.post(m, take.differences(m), "master"), StockTake::PostResult::Posted);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM CENTRO_CUSTO").toInt(), 1);
        QCOMPARE(db.scalar("SELECT NOTA_COMPRA FROM TMOVIMENTACAO WHERE PRODUTO = 4").toString(), QString("INV-2"));
    }

    // A count changed after the user saw the differences (at another workstation): nothing
    // is posted, the stock-take stays open.
    void efetivarRefusesChangedCounts()
    {
        TestDatabase db;
        shop(db);
        StockTake take(DM->SQLConnection1);
        const int n = take.open(StockTakeScope(), "master").number;
        QVERIFY(take.setCount(n, 1, 8.0, "ana"));
        const StockTakeDifferences seen = take.differences(n);
        Connection other(QStringLiteral("stocktake-other"));
        other.setParams(db.businessPath(), "SYSDBA", "masterkey");
        StockTake(&other).setCount(n, 2, 11.0, "bia");
        other.close();
        QCOMPARE(take.post(n, seen, "master"), StockTake::PostResult::CountsChanged);
        QCOMPARE(stocks(db), (QList<QVariantList>{{1, 10.0}, {2, 10.0}, {3, 5.0}, {4, 7.0}}));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TMOVIMENTACAO").toInt(), 0);
        QCOMPARE(db.scalar("SELECT SITUACAO FROM TINVENTARIO").toString(), QString("ABERTO"));
    }

    // Two workstations scanning through a server at once: products of their own and one
    // product both scan; every scan counts.
    void twoWorkstationsKeepTheirCounts()
    {
        TestDatabase db(false);
        PrivateFirebirdServer server;
        if (!server.start())
            QFAIL(qPrintable(server.error()));
        const QString path = server.remotePath(server.addDatabase(db.businessTemplate(), "TARVELO.GDB"));
        Connection conn(QStringLiteral("stocktake-server"));
        conn.setParams(path, "SYSDBA", server.password());
        conn.open();
        for (int p = 1; p <= 3; ++p)
            Query(&conn, {QStringLiteral("INSERT INTO TPRODUTO (CODIGO, ESTOQUEATUAL) VALUES (%1, 0)").arg(p)}).exec();
        const int n = StockTake(&conn).open(StockTakeScope(), "master").number;
        QTemporaryDir dir;
        const QString go = dir.filePath("go");
        const struct { const char *mode; int product, n; } jobs[] = {
            {"scan", 1, 40}, {"scan", 2, 40}, {"scan", 3, 25}, {"scan", 3, 25}};
        std::vector<std::unique_ptr<QProcess>> workers;
        for (const auto &j : jobs) {
            auto p = std::make_unique<QProcess>();
            p->start(STOCKTAKE_WORKER, {j.mode, path, server.password(), QString::number(n), QString::number(j.product),
                                        QString::number(j.n), go});
            QVERIFY(p->waitForReadyRead(30000));
            QVERIFY(p->readLine().startsWith("READY"));
            workers.push_back(std::move(p));
        }
        QFile(go).open(QIODevice::WriteOnly);
        for (auto &p : workers) {
            QVERIFY(p->waitForFinished(120000));
            const QByteArray out = p->readAllStandardOutput();
            QVERIFY2(out.contains("CONFIRMED"), out.constData());
            QVERIFY2(!out.contains("ERROR"), out.constData());
        }
        QList<double> counted;
        for (const StockTakeItem &i : StockTake(&conn).items(n))
            counted << i.counted.toDouble();
        std::sort(counted.begin(), counted.end());
        QCOMPARE(counted, (QList<double>{40, 40, 50}));
        conn.close();
    }

    // A whole count of a small shop by keyboard and scanner: the menu, Novo Inventário,
    // scans (+1 each, or the typed quantity), typed counts with Enter going down the grid,
    // a count that cannot be read, the count sheet and the differences as PDF, Efetivar;
    // then the stock equals the counts.
    void wholeCountByKeyboardAndScanner()
    {
        TestDatabase db;
        shop(db);
        QTemporaryDir out;
        QString sheet, differences;

        scripted().modalScripts["TFNovoInventario"] = [](QWidget *w) {
            auto *novo = static_cast<TFNovoInventario *>(w);
            QTest::mouseClick(novo->btnAbrir, Qt::LeftButton); // all products
        };
        scripted().modalScripts["TFInventario"] = [&](QWidget *w) {
            auto *inv = static_cast<TFInventario *>(w);
            QCOMPARE(inv->numero(), 0);
            QTest::keyClick(inv, Qt::Key_F1);
            QCOMPARE(inv->numero(), 1);
            // Back from the new stock-take's window, as a window manager gives it back.
            inv->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(inv));
            QCOMPARE(inv->modelo()->rowCount(), 4);
            QCOMPARE(inv->modelo()->index(0, StockTakeModel::Contado).data().toString(), StockTakeModel::kNaoContado);

            // Scanner: PARAFUSO twice, then 5 PORCAS by the typed quantity; an unknown code.
            QLineEdit *scanner = inv->txtCodigoBarras;
            QVERIFY(scanner->isEnabled());
            scan(scanner, "7890000000011");
            scan(scanner, "7890000000011");
            QTest::keyClicks(inv->txtQuantidade, "5");
            inv->txtQuantidade->selectAll();
            QTest::keyClicks(inv->txtQuantidade, "5");
            QTest::keyClick(inv->txtQuantidade, Qt::Key_Return);
            scan(scanner, "7890000000028");
            QCOMPARE(inv->txtQuantidade->text(), QString("1"));
            scan(scanner, "7890000000099");
            QCOMPARE(scripted().last(), QString("Nenhum produto deste inventário tem o código de barras "
                                                "\"7890000000099\"."));
            QCOMPARE(scanner->text(), QString("7890000000099")); // kept for mending
            scanner->clear();

            // Typed in the grid (shelf, then description): ARRUELA 4, and Enter goes down
            // to PARAFUSO's row.
            QTableView *grid = inv->gridContagem;
            grid->setFocus();
            grid->setCurrentIndex(inv->modelo()->index(0, StockTakeModel::Contado));
            QTest::keyClicks(grid, "4");
            QTest::keyClick(editor(grid), Qt::Key_Return);
            QCoreApplication::processEvents(); // the delegate commits on the next turn
            QCOMPARE(grid->currentIndex().row(), 1);
            // A count that is no number is refused, nothing is stored, and the typed text
            // comes back for mending.
            grid->setCurrentIndex(inv->modelo()->index(3, StockTakeModel::Contado));
            QTest::keyClicks(grid, "x");
            QTest::keyClick(editor(grid), Qt::Key_Return);
            QCoreApplication::processEvents();
            QVERIFY2(scripted().last().startsWith("Contagem inválida: \"x\""), qPrintable(scripted().last()));
            QTest::qWait(20);
            QVERIFY(editor(grid));
            QCOMPARE(editor(grid)->text(), QString("x"));
            QTest::keyClick(editor(grid), Qt::Key_Escape);

            // What the database holds now (PARAFUSO 2, ARRUELA 4, PORCA 5, REBITE not counted).
            QCOMPARE(db.rows("SELECT PRODUTO, CONTADO FROM TINVENTARIO_ITEM ORDER BY PRODUTO"),
                     (QList<QVariantList>{{1, 2.0}, {2, 5.0}, {3, 4.0}, {4, QVariant(QMetaType::fromType<double>())}}));

            // The count sheet never shows the book stock.
            CountSheetReport folha(*StockTake(DM->SQLConnection1).header(1), StockTake(DM->SQLConnection1).items(1));
            sheet = pdfText(folha.report, out.path(), "folha");

            QTest::keyClick(inv, Qt::Key_F8);
            QCOMPARE(inv->PageControl1->currentIndex(), 1);
            QCOMPARE(int(inv->diferencas().rows.size()), 3);
            StockTakeDifferencesReport rel(*StockTake(DM->SQLConnection1).header(1), inv->diferencas());
            differences = pdfText(rel.report, out.path(), "diferencas");

            scripted().answers.push(true);
            QTest::keyClick(inv, Qt::Key_F9);
            QVERIFY(!inv->txtCodigoBarras->isEnabled());
            QVERIFY(!inv->btnEfetivar->isEnabled());
        };
        TFMenu menu;
        menu.Inventario1->trigger();
        QCOMPARE(scripted().modalWindows, (QStringList{"TFInventario", "TFNovoInventario"}));

        const QStringList texts = scripted().texts();
        const QString question = texts[texts.size() - 2];
        QVERIFY2(question.startsWith("Efetivar o inventário 1?"), qPrintable(question));
        QVERIFY(question.contains("Sobras: 0 produtos, R$ 0,00"));
        QVERIFY(question.contains("Faltas: 3 produtos, R$ 25,40")); // 8 x 2,50 + 5 x 1,00 + 1 x 0,40 = 25,40
        QVERIFY(question.contains("Os 1 produtos não contados ficam como estão."));
        QCOMPARE(texts.last(), QString("Inventário 1 efetivado: 3 ajustes de estoque lançados com a nota INV-1."));
        QCOMPARE(stocks(db), (QList<QVariantList>{{1, 2.0}, {2, 5.0}, {3, 4.0}, {4, 7.0}}));

        for (const char *t : {"Folha de Contagem - Inventário 1", "7890000000011", "PARAFUSO", "A01", "Contado",
                              "Produtos a contar: 4"})
            QVERIFY2(sheet.contains(QString::fromUtf8(t)), t);
        QVERIFY(!sheet.contains("Estoque")); // the counter is not led by the book stock
        // Shelf position, then description.
        QVERIFY(sheet.indexOf("ARRUELA") < sheet.indexOf("PARAFUSO"));
        QVERIFY(sheet.indexOf("PARAFUSO") < sheet.indexOf("PORCA"));
        QVERIFY(sheet.indexOf("PORCA") < sheet.indexOf("REBITE"));
        for (const char *t : {"Diferenças do Inventário 1", "PARAFUSO", "-8", "-R$ 20,00", "Faltas: 3 produtos, R$ 25,40",
                              "Não contados: 1 produtos (ficam como estão)"})
            QVERIFY2(differences.contains(QString::fromUtf8(t)), qPrintable(differences));
    }

    // A count still being typed (no Enter yet) is stored before the grid is read again
    // ("Atualizar") and when the window closes: nothing typed is lost.
    void countInEditorStoredOnClose()
    {
        TestDatabase db;
        shop(db);
        StockTake(DM->SQLConnection1).open(StockTakeScope(), "master");
        TFInventario w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.gridContagem->setFocus();
        w.gridContagem->setCurrentIndex(w.modelo()->index(3, StockTakeModel::Contado)); // REBITE
        QTest::keyClicks(w.gridContagem, "1");
        QTest::keyClicks(editor(w.gridContagem), "2");
        QTest::keyClick(&w, Qt::Key_F5); // Atualizar reads the grid again
        QCOMPARE(w.modelo()->item(3).counted.toDouble(), 12.0);
        w.gridContagem->setFocus();
        w.gridContagem->setCurrentIndex(w.modelo()->index(0, StockTakeModel::Contado)); // ARRUELA
        QTest::keyClicks(w.gridContagem, "3");
        QTest::keyClick(&w, Qt::Key_F4);
        QCOMPARE(db.rows("SELECT PRODUTO, CONTADO FROM TINVENTARIO_ITEM WHERE CONTADO IS NOT NULL ORDER BY PRODUTO"),
                 (QList<QVariantList>{{3, 3.0}, {4, 12.0}}));
    }

    // The sheet and the differences go to a workbook as well.
    void exports()
    {
        TestDatabase db;
        shop(db);
        StockTake take(DM->SQLConnection1);
        const int n = take.open(StockTakeScope(), "master").number;
        take.setCount(n, 1, 9.0, "ana");
        TFInventario w;
        w.show();
        QTemporaryDir out;
        QStringList opened;
        SpreadsheetExport::setFolder(out.path());
        SpreadsheetExport::setOpener([&](const QString &path) {
            opened << path;
            return true;
        });
        QTest::mouseClick(w.btnExcelFolha, Qt::LeftButton);
        w.PageControl1->setCurrentIndex(1);
        QTest::mouseClick(w.btnExcelDiferencas, Qt::LeftButton);
        SpreadsheetExport::setOpener({});
        QCOMPARE(opened.size(), 2);
        QVERIFY(QFileInfo(opened[0]).fileName().startsWith("Folha de Contagem - Inventário 1"));
        QVERIFY(QFileInfo(opened[1]).fileName().startsWith("Diferenças do Inventário 1"));
    }
};

TARVELO_TEST_MAIN(TestStockTake)
#include "test_stocktake.moc"
