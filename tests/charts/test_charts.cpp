/*
 * Qt Test cases for the chart window TFGraficos and the helpers behind it. Each window test builds
 * a TestDatabase, fills it with groups, subgroups, products and movements, opens the window, and
 * drives it as a user would through lists, buttons and keys. The scripted dialogs supply file
 * names, filters and modal scripts and collect error boxes, and init clears them before each test.
 * The checks read back query lines and parameters, chart titles, pie labels and legend entries
 * with their rectangles, movement points, date ticks and saved files. A few tests call DateTicks,
 * DatePoints and PieSlices directly, without opening a window.
 */
#include "ChartPicture.h"
#include "DBLookupComboBox.h"
#include "DatePoints.h"
#include "DateTicks.h"
#include "Formats.h"
#include "MaskEdit.h"
#include "PieSlices.h"
#include "TableCache.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UDM.h"
#include "UGraficos.h"
#include <QAreaSeries>
#include <QButtonGroup>
#include <QChart>
#include <QCategoryAxis>
#include <QChartView>
#include <QLegend>
#include <QRegularExpression>
#include <QSet>
#include <QDateTimeAxis>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QValueAxis>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <memory>

namespace {

// Groups, subgroups and products with stocks that make round percentages, and movements
// with two entries of one product on one day and one entry before the initial period.
void fill(TestDatabase &db)
{
    // Group 3 gets no products, so choosing it must give an empty pie.
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (1, 'FERRAGENS')");
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (2, 'TINTAS')");
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (3, 'VAZIO')");
    db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (10, 'PARAFUSOS', 1)");
    db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (11, 'PREGOS', 1)");
    db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (20, 'LÁTEX', 2)");
    // Each row is code, name, stock, group and subgroup, bound in that order to the five
    // placeholders below. The stocks 30, 10, 20 and 40 sum to 100, so on opening each share equals
    // its stock as a percentage; product 5's zero stock draws no slice.
    const QList<QVariantList> products = {{1, "PARAFUSO 3MM", 30.0, 1, 10}, {2, "PARAFUSO 5MM", 10.0, 1, 10},
                                          {3, "PREGO 2CM", 20.0, 1, 11},    {4, "TINTA BRANCA", 40.0, 2, 20},
                                          {5, "TINTA AZUL", 0.0, 2, 20}};
    for (const QVariantList &p : products)
        db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL, GRUPO, SUBGRUPO) VALUES (?, ?, ?, ?, ?)", p);
    // Each row is code, product, quantity, date and type. Codes 1 and 2 are two entries of product
    // 1 on 2024-03-01, and code 4 is the only exit. Code 5, dated 1999-12-31, falls before the
    // 01/01/2000 start the movement rows use, so it shows only when a date is cleared.
    const QList<QVariantList> movements = {
        {1, 1, 5.0, QDate(2024, 3, 1), "ENTRADA"},  {2, 1, 7.0, QDate(2024, 3, 1), "ENTRADA"},
        {3, 2, 3.0, QDate(2024, 2, 10), "ENTRADA"}, {4, 1, 2.0, QDate(2024, 3, 5), "SAIDA"},
        {5, 2, 9.0, QDate(1999, 12, 31), "ENTRADA"}, {6, 1, 4.0, QDate(2024, 4, 1), "ENTRADA"}};
    for (const QVariantList &m : movements)
        db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, QUANTIDADE, DATA, TIPO, PRECO_TOTAL) "
                "VALUES (?, ?, ?, ?, ?, 1)",
                m);
}

// Shows and activates the window, then lets pending events run before a test reads it. The caller
// owns the window, which is destroyed when the pointer goes out of scope.
std::unique_ptr<TFGraficos> openWindow()
{
    auto w = std::make_unique<TFGraficos>();
    w->show();
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    return w;
}

// What the user does when picking an entry of a drop-down list.
void choose(DBLookupComboBox *list, const QString &text)
{
    // Looks the entry up by its shown text. A missing entry fails the check and returns from this
    // helper before anything is chosen.
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    // Focus comes first, as a user's click would give it. setCurrentIndex alone does not emit
    // activated, so the signal is emitted by hand, as a user's pick would.
    list->setFocus();
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// The labels around the pie as read, a share on its own line or not.
QStringList sliceMarks(TFGraficos *w)
{
    QStringList out = w->sliceMarks();
    // Joining the lines with a space lets a label whose share wrapped onto a second line compare
    // equal to one like "PREGO 2CM 100 %".
    out.replaceInStrings("\n", " ");
    return out;
}

// The points of the movement chart as "date quantity", sorted (the query leaves the
// order within one date open).
QStringList pointTexts(TFGraficos *w)
{
    QStringList out;
    // x holds milliseconds since the epoch and is turned back into a date. y prints with a decimal
    // point, so 12.5 reads "12.5", while the chart's own marks read "12,5".
    for (const QPointF &p : w->movementPoints())
        out << QDateTime::fromMSecsSinceEpoch(qint64(p.x())).date().toString("yyyy-MM-dd") + ' '
                   + QString::number(p.y());
    // Sorting gives rows of one date, like the 5 and 7 of 2024-03-01, a fixed order.
    out.sort();
    return out;
}

// A group of long names alike at the start: seven that differ only in the middle, two
// near the end.
QStringList fillLongNames(TestDatabase &db)
{
    // Group 4 gets nine products coded 50 to 58, with stocks 10 to 18 and no subgroup.
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (4, 'FERRAMENTAS')");
    QStringList names;
    for (int i = 0; i < 7; ++i)
        names << QString("ENXADA COM CABO Nº %1 DE MADEIRA TRATADA").arg(i + 1); // alike but in the middle
    names << "MARTELO DE UNHA CABO DE FIBRA 27MM" << "MARTELO DE UNHA CABO DE MADEIRA 27MM";
    for (int i = 0; i < names.size(); ++i)
        db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL, GRUPO) VALUES (?, ?, ?, 4)",
                {50 + i, names[i], 10 + i});
    return names;
}

// A group of one large stock and eight thin slices side by side.
void fillThinSlices(TestDatabase &db)
{
    // Stocks of 100 and eight times 3 total 124. The large slice is then about 80,65 % and each
    // thin one about 2,42 %: narrow wedges whose labels must still be kept apart.
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (5, 'MIUDEZAS')");
    db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL, GRUPO) VALUES (70, 'ARRUELA LISA', 100, 5)");
    for (int i = 0; i < 8; ++i)
        db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL, GRUPO) VALUES (?, ?, 3, 5)",
                {71 + i, QString("PORCA SEXTAVADA M%1").arg(i + 3)});
}

void press(QWidget *target, Qt::Key key)
{
    // The widget gets focus before the key, so focus checks after the key start from it.
    target->setFocus();
    QTest::keyClick(target, key);
}

// Expected lines of the movement query. kBase is always there and kProduct is added when a product
// is chosen. kPeriod follows only when both dates are filled, and the ordering clause comes only
// with it.
const QStringList kBase = {"select TMOVIMENTACAO.QUANTIDADE ",
                           "  , TMOVIMENTACAO.DATA ",
                           "  , TMOVIMENTACAO.PRECO_TOTAL ",
                           "  , TPRODUTO.DESCRICAO ",
                           "from TMOVIMENTACAO, TPRODUTO ",
                           "where TMOVIMENTACAO.PRODUTO = TPRODUTO.CODIGO ",
                           " and TMOVIMENTACAO.TIPO = :tipo"};
const QStringList kPeriod = {" and TMOVIMENTACAO.DATA >= :datainicial ", " and TMOVIMENTACAO.DATA <= :datafinal ",
                             " order by TMOVIMENTACAO.DATA  "};
const QStringList kProduct = {" and TMOVIMENTACAO.PRODUTO = :produto "};

} // namespace

// Each slot is a Qt Test function. A slot ending in _data supplies the rows for the slot of the
// same name without that ending.
class TestCharts : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and clears the scripted dialogs, so what one test queued or
    // collected does not reach the next.
    void init() { scripted().clear(); }

    void stockPie_data();
    void stockPie();
    void subgroupListFollowsLeftGroupList();
    void movementQuery_data();
    void movementQuery();
    void movementKeys();
    void invalidDate_data();
    void invalidDate();
    void savePicture_data();
    void savePicture();
    void failedSaveKeepsTheOldFile();
    void dateAxis_data();
    void dateAxis();
    void dateTicks_data();
    void dateTicks();
    void pointMarksOfTheCurrentSeriesOnly();
    void pieLegendReadableAndDistinct();
    void pieLabelsWholeInsideAndApart_data();
    void pieLabelsWholeInsideAndApart();
    void printPreview();
    void reducedSeriesDrawsTheSamePicture();
    void pieGroupsOnlyThePicture();
};

void TestCharts::stockPie_data()
{
    // Each row picks an action, then names the expected title, the where lines after the fixed
    // select, the bound parameters and the labels around the pie.
    QTest::addColumn<QString>("action"); // "", "todos", a group or "subgroup:" + a subgroup
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("where");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QStringList>("marks");
    const QStringList all = {"PARAFUSO 3MM 30 %", "PARAFUSO 5MM 10 %", "PREGO 2CM 20 %", "TINTA BRANCA 40 %"};
    QTest::newRow("on opening") << "" << "Produtos no Estoque" << QStringList() << QVariantMap() << all;
    QTest::newRow("select all") << "todos" << "Produtos do Estoque" << QStringList() << QVariantMap() << all;
    // Group FERRAGENS holds stocks 30, 10 and 20, a total of 60. So 30/60 gives 50 %, 10/60 gives
    // 16,67 % and 20/60 gives 33,33 %: at most two decimals, with a comma.
    QTest::newRow("group") << "FERRAGENS" << "Produtos do Grupo: FERRAGENS"
                           << QStringList{"where TPRODUTO.GRUPO = :grupo "} << QVariantMap{{"grupo", 1}}
                           << QStringList{"PARAFUSO 3MM 50 %", "PARAFUSO 5MM 16,67 %", "PREGO 2CM 33,33 %"};
    // Choosing only a subgroup also binds its group. PARAFUSOS is in group 1, and 30 of its 40
    // gives 75 %.
    QTest::newRow("subgroup without a group first")
        << "subgroup:PARAFUSOS" << "Produtos do Grupo: FERRAGENS e do Subgrupo: PARAFUSOS"
        << QStringList{"where TPRODUTO.GRUPO = :grupo and TPRODUTO.SUBGRUPO = :subgrupo"}
        << QVariantMap{{"grupo", 1}, {"subgrupo", 10}} << QStringList{"PARAFUSO 3MM 75 %", "PARAFUSO 5MM 25 %"};
    QTest::newRow("group without products") << "VAZIO" << "Produtos do Grupo: VAZIO"
                                            << QStringList{"where TPRODUTO.GRUPO = :grupo "}
                                            << QVariantMap{{"grupo", 3}} << QStringList();
}

void TestCharts::stockPie()
{
    QFETCH(QString, action);
    QFETCH(QString, title);
    QFETCH(QStringList, where);
    QFETCH(QVariantMap, params);
    QFETCH(QStringList, marks);
    TestDatabase db;
    fill(db);
    auto w = openWindow();
    if (action == "todos")
        QTest::mouseClick(w->btnSelecionarTodos1, Qt::LeftButton);
    else if (action.startsWith("subgroup:"))
        choose(w->DBLookupComboBox2, action.mid(9));
    else if (!action.isEmpty())
        choose(w->DBLookupComboBox1, action);

    QCOMPARE(w->DBChart1->chart()->title(), title);
    // The query text is checked line by line: three fixed lines, then the row's where clause, or
    // nothing when no choice restricts it.
    QCOMPARE(w->QProdutos.lines(), QStringList({"select TPRODUTO.DESCRICAO ", "  , TPRODUTO.ESTOQUEATUAL ", "from TPRODUTO "}) + where);
    // Only the parameters the row names are checked, and they are compared as integers.
    for (auto it = params.begin(); it != params.end(); ++it)
        QCOMPARE(w->QProdutos.param(it.key()).toInt(), it.value().toInt());
    QCOMPARE(sliceMarks(w.get()), marks);
    // The zero stock draws no slice but is a row like the others.
    if (action.isEmpty())
        QCOMPARE(w->TBProdutos->recordCount(), 5);
}

void TestCharts::subgroupListFollowsLeftGroupList()
{
    TestDatabase db;
    fill(db);
    auto w = openWindow();
    // All three subgroups from fill are listed, since no group is chosen yet.
    QCOMPARE(w->DBLookupComboBox2->count(), 3);

    choose(w->DBLookupComboBox1, "TINTAS");
    // Tab moves focus off the group list. After that, the subgroup list shows only LÁTEX, the
    // single subgroup of TINTAS.
    QTest::keyClick(w->DBLookupComboBox1, Qt::Key_Tab); // leaving the group list
    // Only the window's list is restricted: the reports look subgroups up in the whole cache.
    QVERIFY(!DM->TBSUBGRUPO->filtered());
    QCOMPARE(DM->TBSUBGRUPO->recordCount(), 3);
    QCOMPARE(w->DBLookupComboBox2->count(), 1);
    QCOMPARE(w->DBLookupComboBox2->itemText(0), QString("LÁTEX"));

    choose(w->DBLookupComboBox1, "FERRAGENS");
    // Focusing the subgroup list after choosing FERRAGENS must show that group's two subgroups,
    // PARAFUSOS and PREGOS.
    w->DBLookupComboBox2->setFocus();
    QCOMPARE(w->DBLookupComboBox2->count(), 2);
    choose(w->DBLookupComboBox2, "PREGOS");
    QCOMPARE(w->DBChart1->chart()->title(), QString("Produtos do Grupo: FERRAGENS e do Subgrupo: PREGOS"));
    QCOMPARE(sliceMarks(w.get()), QStringList{"PREGO 2CM 100 %"});

    // Nothing of the window's choice outlives it.
    w->close();
    // Destroying the window must leave the shared subgroup table unfiltered, with all three rows.
    w.reset();
    QVERIFY(!DM->TBSUBGRUPO->filtered());
    QCOMPARE(DM->TBSUBGRUPO->recordCount(), 3);

    // A new window starts with every subgroup; leaving an empty group list keeps them all.
    auto again = openWindow();
    QCOMPARE(again->DBLookupComboBox2->count(), 3);
    again->DBLookupComboBox1->setFocus();
    QTest::keyClick(again->DBLookupComboBox1, Qt::Key_Tab);
    QVERIFY(!DM->TBSUBGRUPO->filtered());
    QCOMPARE(again->DBLookupComboBox2->count(), 3);
}

void TestCharts::movementQuery_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<bool>("exits");
    QTest::addColumn<QString>("startDate");
    QTest::addColumn<QString>("endDate");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("points");
    // Dates are typed as dd/MM/yyyy text and expected back as QDate parameters. kEmptyDateText
    // stands for a cleared field.
    const QString start = "01/01/2000", end = "31/12/2050", empty = Formats::kEmptyDateText;
    const QVariantMap period{{"datainicial", QDate(2000, 1, 1)}, {"datafinal", QDate(2050, 12, 31)}};
    QVariantMap entries = period;
    entries["tipo"] = "ENTRADA";
    // Entries in the period are codes 3, 1, 2 and 6. Code 4 is an exit, and code 5 is dated before
    // 2000.
    QTest::newRow("entries of every product in the period")
        << "" << false << start << end << kBase + kPeriod << entries
        << "Entradas do Produto: . No período de 01/01/2000 à 31/12/2050"
        << QStringList{"2024-02-10 3", "2024-03-01 5", "2024-03-01 7", "2024-04-01 4"};
    QVariantMap ofProduct = entries;
    ofProduct["produto"] = 1;
    QTest::newRow("entries of one product: two on one date stay two points")
        << "PARAFUSO 3MM" << false << start << end << kBase + kProduct + kPeriod << ofProduct
        << "Entradas do Produto: PARAFUSO 3MM. No período de 01/01/2000 à 31/12/2050"
        << QStringList{"2024-03-01 5", "2024-03-01 7", "2024-04-01 4"};
    QVariantMap exits = ofProduct;
    exits["tipo"] = "SAIDA";
    QTest::newRow("exits of one product")
        << "PARAFUSO 3MM" << true << start << end << kBase + kProduct + kPeriod << exits
        << "Saídas do Produto: PARAFUSO 3MM. No período de 01/01/2000 à 31/12/2050" << QStringList{"2024-03-05 2"};
    // With the start cleared, no date clause is sent at all, neither the end date nor the
    // ordering, so the 1999 entry appears.
    QTest::newRow("start date cleared: every date")
        << "" << false << empty << end << kBase << QVariantMap{{"tipo", "ENTRADA"}}
        << "Entradas do Produto: . No período de   /  /     à 31/12/2050"
        << QStringList{"1999-12-31 9", "2024-02-10 3", "2024-03-01 5", "2024-03-01 7", "2024-04-01 4"};
    QTest::newRow("end date cleared, one product")
        << "PARAFUSO 5MM" << false << start << empty << kBase + kProduct
        << QVariantMap{{"tipo", "ENTRADA"}, {"produto", 2}}
        << "Entradas do Produto: PARAFUSO 5MM. No período de 01/01/2000 à   /  /    "
        << QStringList{"1999-12-31 9", "2024-02-10 3"};
}

void TestCharts::movementQuery()
{
    QFETCH(QString, product);
    QFETCH(bool, exits);
    QFETCH(QString, startDate);
    QFETCH(QString, endDate);
    QFETCH(QStringList, lines);
    QFETCH(QVariantMap, params);
    QFETCH(QString, title);
    QFETCH(QStringList, points);
    TestDatabase db;
    fill(db);
    auto w = openWindow();
    w->PageControl1->setCurrentIndex(1);
    QVERIFY(w->movementPoints().isEmpty()); // empty until the first refresh
    // Dates are set as text before any click; the refreshes below read them.
    w->txtDataInicial->setText(startDate);
    w->txtDataFinal->setText(endDate);
    if (exits)
        QTest::mouseClick(w->RGTipoItems->button(1), Qt::LeftButton); // refreshes
    if (!product.isEmpty())
        choose(w->DBLookupComboBox5, product); // refreshes
    else
        QTest::mouseClick(w->btnBuscar2, Qt::LeftButton);

    QCOMPARE(w->QMovimentacoes.lines(), lines);
    // A name missing from the row's map yields an invalid QVariant, so these checks also require
    // unused parameters to read back as invalid.
    for (const char *name : {"tipo", "produto", "datainicial", "datafinal"})
        QCOMPARE(w->QMovimentacoes.param(name), params.value(name));
    QCOMPARE(w->DBChart2->chart()->title(), title);
    QCOMPARE(pointTexts(w.get()), points);
    // Drawn ascending by date whatever order the query gave.
    const QVector<QPointF> drawn = w->movementPoints();
    for (int i = 1; i < drawn.size(); ++i)
        QVERIFY(drawn[i - 1].x() <= drawn[i].x());
    // Neither refresh may have raised an error box.
    QVERIFY(scripted().errors().isEmpty());
}

void TestCharts::movementKeys()
{
    TestDatabase db;
    fill(db);
    auto w = openWindow();
    w->PageControl1->setCurrentIndex(1);
    QApplication::processEvents();

    // Enter in the end date refreshes and keeps the focus there.
    press(w->txtDataFinal, Qt::Key_Return);
    // Four points: every entry except the one dated 1999.
    QCOMPARE(pointTexts(w.get()).size(), 4);
    QCOMPARE(QApplication::focusWidget(), w->txtDataFinal);
    // Up goes back; Enter and Down move on.
    QTest::keyClick(w->txtDataFinal, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), w->txtDataInicial);
    QTest::keyClick(w->txtDataInicial, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), w->DBLookupComboBox5);
    const int before = w->DBLookupComboBox5->currentIndex();
    QTest::keyClick(w->DBLookupComboBox5, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), w->txtDataInicial);
    QCOMPARE(w->DBLookupComboBox5->currentIndex(), before); // Down moved on, chose nothing
    QTest::keyClick(w->txtDataInicial, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->txtDataFinal);

    // Emptying the product list charts every product again.
    choose(w->DBLookupComboBox5, "PARAFUSO 5MM");
    QCOMPARE(pointTexts(w.get()), QStringList{"2024-02-10 3"});
    // Delete on the product list clears its choice and refreshes the chart without the product
    // clause.
    press(w->DBLookupComboBox5, Qt::Key_Delete);
    QCOMPARE(w->DBLookupComboBox5->currentIndex(), -1);
    QCOMPARE(pointTexts(w.get()).size(), 4);
    QVERIFY(!w->QMovimentacoes.lines().contains(kProduct.first()));
}

void TestCharts::invalidDate_data()
{
    QTest::addColumn<QString>("startDate");
    QTest::addColumn<QString>("endDate");
    QTest::addColumn<QString>("message");
    // 31 April and 29 February 2023 do not exist. The half-typed date is quoted in the message
    // without its trailing blanks.
    QTest::newRow("31 April") << "31/04/2024" << "31/12/2050" << "A data inicial \"31/04/2024\" não é uma data válida.";
    QTest::newRow("29 February of a common year")
        << "01/01/2000" << "29/02/2023" << "A data final \"29/02/2023\" não é uma data válida.";
    QTest::newRow("half-typed date") << "12/  /    " << "31/12/2050" << "A data inicial \"12/  /\" não é uma data válida.";
}

void TestCharts::invalidDate()
{
    QFETCH(QString, startDate);
    QFETCH(QString, endDate);
    QFETCH(QString, message);
    TestDatabase db;
    fill(db);
    auto w = openWindow();
    w->PageControl1->setCurrentIndex(1);
    // A first valid search sets the points, title and query lines that a failed search must leave
    // as they were.
    QTest::mouseClick(w->btnBuscar2, Qt::LeftButton);
    const QStringList shown = pointTexts(w.get());
    const QString title = w->DBChart2->chart()->title();
    const QStringList lines = w->QMovimentacoes.lines();

    w->txtDataInicial->setText(startDate);
    w->txtDataFinal->setText(endDate);
    QTest::mouseClick(w->btnBuscar2, Qt::LeftButton);
    // Exactly one error box appears, naming which field held the bad date.
    QCOMPARE(scripted().errors(), QStringList{message});
    QCOMPARE(pointTexts(w.get()), shown);
    QCOMPARE(w->DBChart2->chart()->title(), title);
    QCOMPARE(w->QMovimentacoes.lines(), lines);
}

void TestCharts::savePicture_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("chosen"); // "" cancels
    QTest::addColumn<QString>("filter"); // the filter chosen in the dialog
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("magic");
    // The written file is recognised by its first bytes: the PNG signature, "%PDF-", or "BM" for a
    // bitmap.
    QTest::newRow("pie, no extension: PNG") << 0 << "pizza" << "" << "pizza.png" << QByteArray("\x89PNG");
    QTest::newRow("pie, PDF chosen") << 0 << "pizza" << "Documento PDF (*.pdf)" << "pizza.pdf" << QByteArray("%PDF-");
    // An extension already in the name is not added again, whatever its letter case. A known
    // extension in the name wins over the chosen filter, and an unknown one gets .png appended.
    QTest::newRow("pie, .bmp kept once") << 0 << "pizza.bmp" << "" << "pizza.bmp" << QByteArray("BM");
    QTest::newRow("movements, .BMP in capitals") << 1 << "MOV.BMP" << "" << "MOV.BMP" << QByteArray("BM");
    QTest::newRow("movements, the name's extension wins") << 1 << "mov.pdf" << "Bitmap (*.bmp)" << "mov.pdf"
                                                          << QByteArray("%PDF-");
    QTest::newRow("movements, unknown extension") << 1 << "mov.jpg" << "" << "mov.jpg.png" << QByteArray("\x89PNG");
    QTest::newRow("cancel") << 0 << "" << "" << "" << QByteArray();
}

void TestCharts::savePicture()
{
    QFETCH(int, page);
    QFETCH(QString, chosen);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);
    TestDatabase db;
    fill(db);
    QTemporaryDir out;
    auto w = openWindow();
    w->PageControl1->setCurrentIndex(page);
    QApplication::processEvents();
    // The movement page draws only after a search, so one is run before saving it.
    if (page == 1)
        QTest::mouseClick(w->btnBuscar2, Qt::LeftButton);
    QChartView *view = page == 0 ? w->DBChart1 : w->DBChart2;
    // The cancel row pushes an empty name, and then nothing may be written.
    scripted().fileNames.push(chosen.isEmpty() ? QString() : out.filePath(chosen));
    if (!filter.isEmpty())
        scripted().filters.push(filter);
    QTest::mouseClick(page == 0 ? w->btnSalvar1 : w->btnSalvar2, Qt::LeftButton);
    QCOMPARE(scripted().errors(), QStringList());

    const QStringList files = QDir(out.path()).entryList(QDir::Files);
    if (written.isEmpty()) {
        QVERIFY(files.isEmpty());
        return;
    }
    QCOMPARE(files, QStringList{written});
    QFile file(out.filePath(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(magic.size()), magic);
    // PDF content is not compared. The qpdf tool must accept the file's structure within 30
    // seconds.
    if (magic == "%PDF-") {
        QProcess check;
        check.start("qpdf", {"--check", out.filePath(written)});
        QVERIFY(check.waitForFinished(30000));
        QCOMPARE(check.exitCode(), 0);
        return;
    }
    QImage image;
    QVERIFY(image.load(out.filePath(written)));
    // A raster picture must have the view's size in pixels and a white corner. It must also
    // contain the series colour somewhere, probed on every second row and column.
    QCOMPARE(image.size(), view->size());
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
    // The chart is on it: its series colours, not only white.
    const QColor seriesColour = page == 0 ? w->Series1->slices().first()->color() : w->PieSeries1->color();
    bool found = false;
    for (int y = 0; y < image.height() && !found; y += 2)
        for (int x = 0; x < image.width() && !found; x += 2)
            found = image.pixelColor(x, y) == seriesColour;
    QVERIFY(found);
}

// A save that cannot be completed leaves the earlier picture as it was.
void TestCharts::failedSaveKeepsTheOldFile()
{
    TestDatabase db;
    fill(db);
    QTemporaryDir out;
    const QString name = out.filePath("pizza.png");
    QFile old(name);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("imagem anterior");
    old.close();
    auto w = openWindow();
    // A disk that takes no more than 2 KB: the picture breaks off half-way (as root too).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Only the soft limit is lowered, to 2048 bytes. It is put back before any check, so the
    // checks can read and write freely.
    small.rlim_cur = 2048;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    scripted().fileNames.push(name);
    QTest::mouseClick(w->btnSalvar1, Qt::LeftButton);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &before), 0);
    // The message quotes the full path, and the file must still hold its earlier bytes.
    QCOMPARE(scripted().errors(), QStringList{"Não foi possível gravar o arquivo \"" + name + "\"."});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("imagem anterior"));
}

void TestCharts::dateAxis_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QStringList>("points"); // "date quantity"
    QTest::addColumn<QStringList>("marks");
    // PREGO 2CM has one entry, 12,5 on 2024-02-29, so the day gets a tick on each side. TINTA
    // BRANCA has entries on 1 and 3 March, and 2 March is ticked though it has none.
    QTest::newRow("one day stands between the days around it")
        << "PREGO 2CM" << QStringList{"28/02/2024", "29/02/2024", "01/03/2024"} << QStringList{"2024-02-29 12.5"}
        << QStringList{"12,5"};
    QTest::newRow("a few days, each once")
        << "TINTA BRANCA" << QStringList{"01/03/2024", "02/03/2024", "03/03/2024"}
        << QStringList{"2024-03-01 4", "2024-03-03 6"} << QStringList{"4", "6"};
}

// Ticks on whole days, each date once, points on their dates, and the values of the
// series shown now only: the marks of the product charted before are gone.
void TestCharts::dateAxis()
{
    QFETCH(QString, product);
    QFETCH(QStringList, ticks);
    QFETCH(QStringList, points);
    QFETCH(QStringList, marks);
    TestDatabase db;
    fill(db);
    // Extra entries for products 3 and 4, which have no movements in fill: one on the leap day
    // 2024-02-29 and two in early March.
    db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, QUANTIDADE, DATA, TIPO, PRECO_TOTAL) "
            "VALUES (20, 3, 12.5, '2024-02-29', 'ENTRADA', 1)");
    db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, QUANTIDADE, DATA, TIPO, PRECO_TOTAL) "
            "VALUES (21, 4, 4, '2024-03-01', 'ENTRADA', 1)");
    db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, QUANTIDADE, DATA, TIPO, PRECO_TOTAL) "
            "VALUES (22, 4, 6, '2024-03-03', 'ENTRADA', 1)");
    auto w = openWindow();
    w->PageControl1->setCurrentIndex(1);
    // Another product first, with marks of its own.
    choose(w->DBLookupComboBox5, product == "PREGO 2CM" ? "TINTA BRANCA" : "PREGO 2CM");
    QTRY_VERIFY(!w->pointMarks().isEmpty());
    choose(w->DBLookupComboBox5, product);
    QApplication::processEvents();
    QCOMPARE(w->dateTicks(), ticks);
    QCOMPARE(pointTexts(w.get()), points);
    QCOMPARE(w->pointMarks(), marks);
    // Each point lies on its date's tick.
    auto *axis = qobject_cast<QCategoryAxis *>(w->DBChart2->chart()->axes(Qt::Horizontal).first());
    QVERIFY(axis);
    for (const QPointF &p : w->movementPoints()) {
        const QString date = QDateTime::fromMSecsSinceEpoch(qint64(p.x())).date().toString("dd/MM/yyyy");
        QCOMPARE(axis->endValue(date), p.x());
    }
}

void TestCharts::dateTicks_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("room");
    QTest::addColumn<QStringList>("expected"); // empty: only the general rules are checked
    // A single date widens to the day before and the day after, three unique labels.
    QTest::newRow("one day") << QDate(2024, 2, 29) << QDate(2024, 2, 29) << 10
                             << QStringList{"28/02/2024", "29/02/2024", "01/03/2024"};
    QTest::newRow("ten days, room for all") << QDate(2024, 3, 1) << QDate(2024, 3, 10) << 12 << QStringList();
    // With room for four, ten days are ticked weekly. The last tick, 15/03, lies past the end so
    // the range is covered.
    QTest::newRow("ten days, room for four: weeks")
        << QDate(2024, 3, 1) << QDate(2024, 3, 10) << 4 << QStringList{"01/03/2024", "08/03/2024", "15/03/2024"};
    QTest::newRow("three years: months") << QDate(2021, 5, 17) << QDate(2024, 2, 3) << 8 << QStringList();
    QTest::newRow("thirty years: years") << QDate(1995, 1, 1) << QDate(2024, 12, 31) << 8 << QStringList();
}

void TestCharts::dateTicks()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, room);
    QFETCH(QStringList, expected);
    // Every row checks the general rules: 2 to room ticks, unique labels, a range covering from to
    // to, ends equal to the first and last dates, and strictly rising dates.
    const DateTicks t = DateTicks::of(from, to, room);
    if (!expected.isEmpty())
        QCOMPARE(QStringList(t.labels), expected);
    QVERIFY(t.dates.size() >= 2 && t.dates.size() <= room);
    QCOMPARE(QSet<QString>(t.labels.begin(), t.labels.end()).size(), t.labels.size()); // each once
    QVERIFY(t.first <= from && t.last >= to);
    QCOMPARE(t.first, t.dates.first());
    QCOMPARE(t.last, t.dates.last());
    for (int k = 1; k < t.dates.size(); ++k)
        QVERIFY(t.dates[k - 1] < t.dates[k]);
    if (from.daysTo(to) > 400) // long ranges: first days of months
        for (const QDate &d : t.dates)
            QCOMPARE(d.day(), 1);
}

// Many close points in a narrow chart: marks that would touch are left out, the rest
// are whole values of the points.
void TestCharts::pointMarksOfTheCurrentSeriesOnly()
{
    TestDatabase db;
    fill(db);
    QStringList values;
    for (int i = 0; i < 60; ++i) {
        // Sixty entries for product 5 on consecutive days from 2024-01-01, valued 1000 + 37.25·i,
        // so 3197.75 for i = 59. Each value is formatted with Formats::general, as a mark would
        // show it.
        const double q = 1000 + i * 37.25;
        db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, QUANTIDADE, DATA, TIPO, PRECO_TOTAL) "
                "VALUES (?, 5, ?, ?, 'ENTRADA', 1)",
                {100 + i, q, QDate(2024, 1, 1).addDays(i)});
        values << Formats::general(q);
    }
    auto w = openWindow();
    // At 640 pixels wide there are under 11 pixels per point, too few for sixty marks side by
    // side.
    w->resize(640, 480);
    w->PageControl1->setCurrentIndex(1);
    choose(w->DBLookupComboBox5, "TINTA AZUL");
    // The wait and the event pass let the chart lay itself out and place its marks before they are
    // read.
    QTest::qWait(50);
    QApplication::processEvents();
    const QStringList marks = w->pointMarks();
    const QVector<QRectF> rects = w->pointMarkRects();
    QVERIFY(!marks.isEmpty());
    QVERIFY2(marks.size() < 60, "sixty values do not fit side by side in 640 pixels");
    for (const QString &m : marks)
        QVERIFY2(values.contains(m), qPrintable(m));
    // No two mark rectangles may overlap, and each must lie inside the chart's rectangle.
    for (int a = 0; a < rects.size(); ++a)
        for (int b = a + 1; b < rects.size(); ++b)
            QVERIFY2(!rects[a].intersects(rects[b]), qPrintable(marks[a] + " / " + marks[b]));
    const QRectF chart = w->DBChart2->chart()->rect();
    for (const QRectF &r : rects)
        QVERIFY(chart.contains(r));
}

// Long names alike at the start: the legend and the labels keep each readable, distinct
// and ending with its share.
void TestCharts::pieLegendReadableAndDistinct()
{
    TestDatabase db;
    fill(db);
    const QStringList names = fillLongNames(db);
    auto w = openWindow();
    choose(w->DBLookupComboBox1, "FERRAMENTAS");
    QApplication::processEvents();
    const QStringList legend = w->legendTexts();
    QCOMPARE(legend.size(), names.size());
    // A share is a blank, digits, an optional comma decimal part and " %" at the end. Removing it
    // leaves the shown name.
    const QRegularExpression share("\\s[0-9]+(,[0-9]+)? %$");
    // Distinct by their names, not only by their shares; around the pie as well.
    for (const QStringList &marks : {legend, sliceMarks(w.get())}) {
        QSet<QString> shortNames;
        for (const QString &m : marks)
            shortNames << QString(m).remove(share);
        QVERIFY2(shortNames.size() == marks.size(), qPrintable(marks.join(" / ")));
    }
    for (int i = 0; i < legend.size(); ++i) {
        QVERIFY2(share.match(legend[i]).hasMatch(), qPrintable(legend[i]));
        // Each entry keeps the start of its name, ENXADA or MARTELO D.
        QVERIFY2(legend[i].startsWith("ENXADA") || legend[i].startsWith("MARTELO D"), qPrintable(legend[i]));
    }
    const QFontMetricsF metrics(w->DBChart1->chart()->legend()->font());
    double widest = 0;
    for (const QString &l : legend)
        widest = std::max(widest, metrics.horizontalAdvance(l));
    // One entry a line, each with the room of its whole text.
    const QRectF room = w->DBChart1->chart()->legend()->geometry();
    // The legend must be wider than its widest entry and tall enough for one line per entry.
    QVERIFY2(room.width() > widest, qPrintable(QString::number(room.width())));
    QVERIFY2(room.height() >= legend.size() * metrics.height(), qPrintable(QString::number(room.height())));
    for (const QString &m : sliceMarks(w.get()))
        QVERIFY2(share.match(m).hasMatch(), qPrintable(m));
}

void TestCharts::pieLabelsWholeInsideAndApart_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("smallest"); // the window at its smallest, else at its default size
    // Labels that do not fit may be left out, but at least this many must show.
    QTest::addColumn<int>("atLeast");   // labels that fit at that size
    QTest::newRow("long names, default size") << "FERRAMENTAS" << false << 6;
    QTest::newRow("long names, smallest") << "FERRAMENTAS" << true << 2;
    QTest::newRow("short names, smallest") << "FERRAGENS" << true << 3;
    QTest::newRow("thin slices side by side, default size") << "MIUDEZAS" << false << 4;
}

// The labels around the pie: each a readable name ending with its share, inside the
// chart beside the plot (not over the title, the legend nor the pie), none touching
// another; and the legend shows its entries as made, none cut by the chart component.
void TestCharts::pieLabelsWholeInsideAndApart()
{
    QFETCH(QString, group);
    QFETCH(bool, smallest);
    QFETCH(int, atLeast);
    TestDatabase db;
    fill(db);
    fillLongNames(db);
    fillThinSlices(db);
    auto w = openWindow();
    if (smallest)
        w->resize(w->minimumSizeHint());
    choose(w->DBLookupComboBox1, group);
    QTest::qWait(50);
    QApplication::processEvents();
    const QStringList marks = w->sliceMarks();
    const QVector<QRectF> rects = w->sliceMarkRects();
    QVERIFY2(marks.size() >= atLeast, qPrintable(marks.join(" / ")));
    QChart *chart = w->DBChart1->chart();
    const QRectF plot = chart->plotArea();
    const QRectF legend = chart->legend()->geometry();
    // The chart's width beside the legend, from the plot's top to its bottom (not the title).
    const QRectF room(chart->rect().left(), plot.top(), chart->rect().width(), plot.height());
    // The pie radius in pixels is half the plot's shorter side, scaled by the series' pie size.
    const double radius = std::min(plot.width(), plot.height()) / 2 * w->Series1->pieSize();
    const QRegularExpression share("\\s[0-9]+(,[0-9]+)? %$"); // on the same line or the next
    const QFontMetricsF metrics(chart->font());
    for (int a = 0; a < rects.size(); ++a) {
        const QString &m = marks[a];
        QVERIFY2(share.match(m).hasMatch(), qPrintable(m));
        const QString name = QString(m).remove(share);
        // An ellipsis, if there is one, must come after at least five characters of the name.
        QVERIFY2(!name.contains(QChar(0x2026)) || name.indexOf(QChar(0x2026)) >= 5, qPrintable(m)); // readable
        for (const QString &line : m.split('\n'))
            QVERIFY2(rects[a].width() >= metrics.horizontalAdvance(line) - 0.5, qPrintable(m)); // whole
        QVERIFY2(room.contains(rects[a]), qPrintable(m));
        QVERIFY2(!legend.intersects(rects[a]), qPrintable(m));
        // c is the label's centre relative to the plot's centre. Clamping 0 into the rectangle's
        // span on each axis gives the rectangle's point nearest the pie's centre; a label spanning
        // x 40 to 120, for example, gives 40. That point must lie outside the radius.
        const QPointF c = rects[a].center() - plot.center();
        const QPointF nearest(std::clamp(0.0, c.x() - rects[a].width() / 2, c.x() + rects[a].width() / 2),
                              std::clamp(0.0, c.y() - rects[a].height() / 2, c.y() + rects[a].height() / 2));
        QVERIFY2(std::hypot(nearest.x(), nearest.y()) > radius, qPrintable(m)); // off the pie
        for (int b = a + 1; b < rects.size(); ++b)
            QVERIFY2(!rects[a].intersects(rects[b]), qPrintable(m + " / " + marks[b]));
    }
    // What the legend shows that is not an entry as made (laid out over a few passes).
    auto cut = [&] {
        const QStringList entries = w->legendTexts();
        QStringList out;
        QList<QGraphicsItem *> items = chart->legend()->childItems();
        int shown = 0;
        // Walks the legend's whole item tree as a stack, counting visible text items and noting
        // any text that is not one of the entries. A count that differs from the entries is
        // reported as well.
        while (!items.isEmpty()) {
            QGraphicsItem *item = items.takeLast();
            items << item->childItems();
            if (auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item); text && text->isVisible()) {
                ++shown;
                if (!entries.contains(text->toPlainText()))
                    out << text->toPlainText();
            }
        }
        if (shown != entries.size())
            out << QString("%1 of %2 shown").arg(shown).arg(entries.size());
        return out;
    };
    // QTRY_VERIFY2 retries until the legend settles or the default timeout runs out.
    QTRY_VERIFY2(cut().isEmpty(), qPrintable(cut().join(" / ")));
}

void TestCharts::printPreview()
{
    TestDatabase db;
    fill(db);
    QTemporaryDir out;
    auto w = openWindow();
    // The preview is shown modally through the dialogs interface and draws the chart.
    QString pdf = out.filePath("pizza.pdf");
    // Replaces the preview dialog's modal run. Its paintRequested signal is emitted with a
    // high-resolution PDF printer, so the window's handler draws into pdf.
    scripted().modalScripts["QPrintPreviewDialog"] = [&](QWidget *dialog) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        emit static_cast<QPrintPreviewDialog *>(dialog)->paintRequested(&printer);
    };
    QTest::mouseClick(w->btnImprimir1, Qt::LeftButton);
    // Cleared at once, so no later dialog of this class runs the script. The recorded class name
    // shows that the preview was the last modal window.
    scripted().modalScripts.clear();
    QCOMPARE(scripted().modalWindows.last(), QString("QPrintPreviewDialog"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    // More than 2000 bytes is taken as a sign that the chart was drawn, not just an empty page.
    QVERIFY(file.size() > 2000);
}

// Many movements on few pixels: the summary per column draws what every point draws.
void TestCharts::reducedSeriesDrawsTheSamePicture()
{
    DatePoints points(0); // never kept whole
    struct Raw {
        QDate date;
        double value;
    };
    QVector<Raw> raw;
    // The fixed seed makes the same 40000 points on every run.
    QRandomGenerator random(42);
    // Sixteen years, several movements most days: a slow wave, noise and rare peaks, so
    // the columns hold rising, falling and jumping stretches.
    const QDate start(2008, 1, 1);
    for (int i = 0; i < 40000; ++i) {
        const int day = random.bounded(6000);
        // A sine wave around 110 with amplitude 80 and a period of about 942 days, noise from 0 to
        // 19, and a peak of +120 on one draw in 400.
        const double v = 110 + 80 * std::sin(day / 150.0) + random.bounded(20) + (random.bounded(400) == 0 ? 120 : 0);
        raw.append({start.addDays(day), v});
        points.add(start.addDays(day), v);
    }
    QCOMPARE(points.count(), 40000);
    // The full series is sorted by date; the stable sort keeps each day's values in the order they
    // were drawn.
    std::stable_sort(raw.begin(), raw.end(), [](const Raw &a, const Raw &b) { return a.date < b.date; });
    QVector<QPointF> all;
    for (const Raw &r : raw)
        all.append(QPointF(DatePoints::xOf(r.date), r.value));

    // Draws one chart off screen at 700 by 400 and returns the picture. It uses either the given
    // series or the points reduced to the area's pixel columns.
    auto picture = [&](const QVector<QPointF> &series, bool summarise) {
        QGraphicsScene scene;
        auto *chart = new QChart; // owned by the scene
        scene.addItem(chart);
        chart->legend()->hide();
        chart->setAnimationOptions(QChart::NoAnimation);
        auto *upper = new QLineSeries(chart);
        auto *area = new QAreaSeries(upper);
        chart->addSeries(area);
        TFGraficos::styleArea(area, Qt::blue); // as the window draws it
        auto *x = new QDateTimeAxis;
        auto *y = new QValueAxis;
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        area->attachAxis(x);
        area->attachAxis(y);
        // Both pictures share the same axis ranges, so their pixels compare one to one.
        x->setRange(points.firstDate().startOfDay(), points.lastDate().startOfDay());
        y->setRange(0, 260);
        chart->resize(700, 400);
        QApplication::processEvents();
        upper->replace(summarise ? points.reduced(TFGraficos::pixelsOf(area)) : series);
        QApplication::processEvents();
        QImage image(700, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 700, 400), QRectF(0, 0, 700, 400));
        return image;
    };
    const QImage whole = picture(all, false);
    const QImage summarised = picture({}, true);
    // A few points per pixel column at most.
    QVERIFY(points.reduced([](double x) { return x / 86400000.0 / 10; }).size() <= 4 * 601);
    int differing = 0, wrongTops = 0;
    for (int x = 0; x < whole.width(); ++x) {
        int topWhole = -1, topSummarised = -1; // the first drawn row from the top of the plot
        for (int y = 40; y < whole.height(); ++y) {
            // A pixel counts as drawn when it differs from column 0 of the same row, which serves
            // as the row's background. The first 40 rows are skipped.
            const bool a = whole.pixel(x, y) != whole.pixel(0, y), b = summarised.pixel(x, y) != summarised.pixel(0, y);
            differing += whole.pixel(x, y) != summarised.pixel(x, y);
            if (a && topWhole < 0)
                topWhole = y;
            if (b && topSummarised < 0)
                topSummarised = y;
        }
        // A column's top may be off by one pixel of rounding; more than that counts as wrong.
        wrongTops += std::abs(topWhole - topSummarised) > 1;
    }
    // Every peak and trough is where it was (a column may round the other way).
    QVERIFY2(wrongTops <= 2, qPrintable(QString::number(wrongTops)));
    // Fewer than 700 × 400 / 500 = 560 pixels may differ in all.
    QVERIFY2(differing < whole.width() * whole.height() / 500, qPrintable(QString::number(differing)));
}

void TestCharts::pieGroupsOnlyThePicture()
{
    // 40 products: the 9 largest keep their slice, the other 30 with stock share "Outros".
    QVector<double> stock;
    // Indices 0, 7, 14, 21, 28 and 35 get 100 plus the index; the rest get 1 to 5, from i % 5.
    for (int i = 0; i < 40; ++i)
        stock << (i % 7 == 0 ? 100.0 + i : 1.0 + i % 5);
    stock[3] = -5; // a negative stock draws nothing
    // The callback fills one row's label and value and handles a null pointer for either one.
    const QVector<PieSlice> slices = PieSlices::build(int(stock.size()), [&](int row, QString *label, double *value) {
        if (label)
            *label = QString("P%1").arg(row);
        if (value)
            *value = stock[row];
    });
    // There are 39 positive stocks. The test requires kMaxSlices slices, the last grouping 30
    // products, so the slices before it hold the other nine.
    QCOMPARE(slices.size(), PieSlices::kMaxSlices);
    QCOMPARE(slices.last().label, QString("Outros (30 produtos)"));
    double positive = 0;
    for (double s : stock)
        positive += std::max(0.0, s);
    // Grouping loses no stock: the total equals the sum of the positive stocks, with the −5
    // counted as 0.
    QCOMPARE(PieSlices::total(slices), positive);
    for (int i = 0; i < 40; i += 7) // every large stock has its own slice
        QVERIFY(std::any_of(slices.begin(), slices.end(), [&](const PieSlice &s) { return s.label == QString("P%1").arg(i); }));
    // The mark of a slice labelled P against a total of 3 reads "P 33,33 %": two decimals with a
    // comma, after the label.
    QCOMPARE(PieSlices::mark({"P", 1, 1}, 3), QString("P 33,33 %"));
}

// The moc file included after it supplies the meta-object code Q_OBJECT needs for a class defined
// in a .cpp file.
TARVELO_TEST_MAIN(TestCharts)
#include "test_charts.moc"
