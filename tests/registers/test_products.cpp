// The products register, driven as a user drives it, checked against the database.
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBImage.h"
#include "DBLookupComboBox.h"
#include "DBMemo.h"
#include "DBNavigator.h"
#include "Formats.h"
#include "RegisterTestTools.h"
#include "Session.h"
#include "TestMain.h"
#include "UDM.h"
#include "UFornecedor.h"
#include "UProdutos.h"
#include "USubGrupo.h"
#include "TableCache.h"
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

using namespace RegisterTestTools;

namespace {

// Inserts a product row that sets only code, description, barcode and reference; the other columns
// take whatever the table gives them.
void addProduct(TestDatabase &db, int code, const QString &description, const QString &barcode = {},
                const QString &reference = {})
{
    // An empty text is bound as a null QVariant of string type, so the column is stored as NULL
    // rather than as an empty string; any other text is bound as it is.
    auto text = [](const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); };
    db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, CODIGOBARRAS, REFERENCIA) VALUES (?, ?, ?, ?)",
            {code, description, text(barcode), text(reference)});
}

// Four products whose texts overlap the way the search must tell apart.
void addSearchProducts(TestDatabase &db)
{
    // Product 1 has LUVA in its description and product 2 has it only as its barcode, so typing
    // LUVA tells whether the description step runs before the barcode step. None of the four holds
    // "12" in its description or reference, so "12" can reach only code 12 through the code step.
    addProduct(db, 1, "LUVA DE COURO", "7891234", "XR-1");
    addProduct(db, 2, "CAIXA D'AGUA", "LUVA", "ABC-9");
    addProduct(db, 3, "MARTELO", "555", "ZZ");
    addProduct(db, 12, "SERROTE", "777", "Q");
}

// Gives the list the focus, as a user would, and fails with the missing text when no entry
// matches. setCurrentIndex alone does not emit activated, so the signal is emitted by hand to run
// whatever the window does on a user's choice.
void chooseInList(DBLookupComboBox *list, const QString &text)
{
    list->setFocus();
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// Collects the entry texts in the order the list shows them, so a comparison also checks the sort
// order.
QStringList entries(DBLookupComboBox *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// The user presses F9 (a click on the photo), picks `path` and agrees to store it.
void choosePhoto(TFProdutos &w, const QString &path)
{
    // Both the file name and the Yes answer are queued before the key is pressed, because the
    // window asks for them while it handles F9.
    scripted().fileNames.push(path);
    scripted().answers.push(true);
    press(&w, Qt::Key_F9);
}

// Novo, a photo chosen for the new product and its description typed; not saved yet.
void newProductWithPhoto(TFProdutos &w, const QString &photo, const QString &description)
{
    // F1 makes a new product; the photo is chosen while it is being edited, then the description
    // goes into DBEdit3.
    press(&w, Qt::Key_F1);
    choosePhoto(w, photo);
    w.DBEdit3->setFocus();
    typeText(description);
}

// True only when the list tab (index 1) is current and visible and the record tab (index 0) is
// hidden, which is how the window shows its list.
bool listAlone(RegisterWindow &w)
{
    return w.PageControl1->currentIndex() == 1 && w.PageControl1->isTabVisible(1) && !w.PageControl1->isTabVisible(0);
}

// The mirror of listAlone: the record tab (index 0) is current and visible and the list tab is
// hidden.
bool recordAlone(RegisterWindow &w)
{
    return w.PageControl1->currentIndex() == 0 && w.PageControl1->isTabVisible(0) && !w.PageControl1->isTabVisible(1);
}

} // namespace

// Each private slot is a QtTest test; a slot ending in _data fills the table of rows its namesake
// runs once per row, reading each value with QFETCH.
class TestProducts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void registerOverPagedList();

    void oneTabAtATime();
    void searchCascade_data();
    void searchCascade();
    void emptiedSearchKeepsPreviousFilter();
    void searchKeysAndChoice();
    void stockTypedOnlyForNewProduct();
    void barcodeNamesOneProduct();
    void totals_data();
    void totals();
    void groupRestrictsSubgroupsWithoutBlankingOthers();
    void quickAddButtonsOnlyWhileEditing();
    void supplierPickedThroughF3BecomesProductsSupplier();
    void photoOfStoredProductWrittenAtOnce();
    void newProductPhotoStoredWithProduct();
    void refusedSaveStoresNoPhoto();
    void vanishedPlaceholderKeepsPhoto();
    void badPhotoRefused();
    void deleteGuard();
    void productPick_data();
    void productPick();
    void listFieldKeys();
};

// Pages of two rows: every test below also runs the list across page edges.
void TestProducts::init()
{
    // Dialog queues are emptied and the session reset before each test, because
    // registerOverPagedList and productPick set productPick and pickedProduct on it.
    freshDialogs();
    Session::instance().reset();
    // Pages of two rows make even the four search products span two pages.
    RegisterWindow::listPageRows = 2;
}

void TestProducts::cleanup()
{
    // listPageRows is static, so it is put back to 200 or it would stay at 2 for whatever runs
    // after this test.
    RegisterWindow::listPageRows = 200;
}

// Seven products, two per page: the list shows the first page, grows as it scrolls, and
// New, Change, Save, Delete, locate after save and pick work on rows of any page.
void TestProducts::registerOverPagedList()
{
    TestDatabase db;
    // Sorted by description with equal ones by code, the seven rows read ARAME 2, BROCA 6, PREGO
    // 1, 3, 5, 7 and ZINCO 4, which is the order below.
    const QStringList names = {"PREGO", "ARAME", "PREGO", "ZINCO", "PREGO", "BROCA", "PREGO"};
    for (int i = 0; i < names.size(); ++i)
        addProduct(db, i + 1, names[i]);
    const QList<int> order = {2, 6, 1, 3, 5, 7, 4}; // by description, equal ones by code
    TFProdutos w;
    activate(&w);
    // recordCount counts only rows already read: with two rows per page, the first page alone
    // gives 2.
    QCOMPARE(w.cache()->recordCount(), 2); // only the first page was read
    press(&w, Qt::Key_F8);
    QAbstractItemModel *grid = w.DBGrid1->model();
    // Asking the grid's model for more until it has none reads every page, so all seven codes can
    // be compared.
    while (grid->canFetchMore({}))
        grid->fetchMore({});
    QCOMPARE(visibleCodes(w.cache()), order);
    QCOMPARE(grid->rowCount(), 7);

    // A product of the last page changed: saved, read fresh and still the one shown.
    doubleClickRow(w.DBGrid1, 6);
    QCOMPARE(currentCode(&w), 4);
    press(&w, Qt::Key_F2);
    w.DBEdit3->setFocus();
    w.DBEdit3->selectAll();
    typeText("ALICATE");
    press(&w, Qt::Key_F5);
    QVERIFY(browsing(&w));
    QCOMPARE(currentCode(&w), 4);
    QCOMPARE(w.DBEdit3->text(), QString("ALICATE"));
    QCOMPARE(db.scalar("SELECT DESCRICAO FROM TPRODUTO WHERE CODIGO = 4").toString(), QString("ALICATE"));

    // New: the placeholder row, typed and saved, is located again after the list is read
    // afresh by pages.
    press(&w, Qt::Key_F1);
    // The highest stored code is 7, so Novo proposes 8.
    QCOMPARE(currentCode(&w), 8);
    w.DBEdit3->setFocus();
    typeText("CAIXA");
    press(&w, Qt::Key_F5);
    QVERIFY(browsing(&w));
    QCOMPARE(currentCode(&w), 8);
    QCOMPARE(w.DBEdit3->text(), QString("CAIXA"));
    // After Save the list is read again page by page until code 8 turns up: ALICATE 4, ARAME 2,
    // BROCA 6 and CAIXA 8 fill two pages, hence 4.
    QCOMPARE(w.cache()->recordCount(), 4); // the pages up to it, not the rest

    // The navigator walks on into pages not read yet, and back.
    w.cache()->first();
    QStringList walked;
    // Eight reads and eight clicks: the seventh click reaches PREGO 7, the last row, and the
    // eighth finds nothing further, so the current code stays 7.
    for (int i = 0; i < 8; ++i) {
        walked << w.DBEdit3->text();
        w.DBNavigator1->findChild<QToolButton *>("btnProximo")->click();
    }
    QCOMPARE(walked, (QStringList{"ALICATE", "ARAME", "BROCA", "CAIXA", "PREGO", "PREGO", "PREGO", "PREGO"}));
    QCOMPARE(currentCode(&w), 7);

    // Delete the product shown: gone from the database and from the list.
    scripted().answers.push(true);
    press(&w, Qt::Key_Delete, Qt::ShiftModifier);
    // Eight products before the delete (seven plus CAIXA), seven after.
    QCOMPARE(rowCount(db, "TPRODUTO"), 7);
    QVERIFY(!visibleCodes(w.cache()).contains(7));
    w.close();

    // Picked from a movement window: a product of a later page.
    Session::instance().productPick = true;
    TFProdutos pick;
    // The list tab is chosen before activate, as a movement window does when it opens the register
    // to pick.
    pick.PageControl1->setCurrentIndex(1);
    activate(&pick);
    while (pick.DBGrid1->model()->canFetchMore({}))
        pick.DBGrid1->model()->fetchMore({});
    doubleClickRow(pick.DBGrid1, 5); // ALICATE, ARAME, BROCA, CAIXA, PREGO 1, PREGO 3
    // A pick hides the window and leaves the chosen code in Session::pickedProduct.
    QVERIFY(!pick.isVisible());
    QCOMPARE(Session::instance().pickedProduct, 3);
}

void TestProducts::oneTabAtATime()
{
    // The window opens on the record tab alone; F8 shows the list alone with the focus in the
    // search box txtDescricao.
    TestDatabase db;
    addProduct(db, 1, "MARTELO");
    TFProdutos w;
    activate(&w);
    QCOMPARE(w.windowTitle(), QString("Cadastro de Produtos"));
    QCOMPARE(w.size(), QSize(690, 600));
    QVERIFY(recordAlone(w));
    press(&w, Qt::Key_F8);
    QVERIFY(listAlone(w));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.txtDescricao));
    // F2 works straight from the list: it returns to the record tab and puts the focus in DBEdit2.
    press(&w, Qt::Key_F2); // from the list straight into editing
    QVERIFY(editingState(&w));
    QVERIFY(recordAlone(w));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit2));
    press(&w, Qt::Key_Escape);
    QVERIFY(recordAlone(w));
    press(&w, Qt::Key_F8);
    // F1 from the list also returns to the record tab; with MARTELO as code 1 the proposal is 2.
    press(&w, Qt::Key_F1);
    QVERIFY(recordAlone(w));
    QCOMPARE(currentCode(&w), 2);
    // Esc cancels the new product, so the placeholder row written by Novo goes and only MARTELO
    // stays.
    press(&w, Qt::Key_Escape);
    QCOMPARE(rowCount(db, "TPRODUTO"), 1);
}

void TestProducts::searchCascade_data()
{
    // Each row holds the full typed text and the codes the list must show, in list order (by
    // description).
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("listed");
    QTest::newRow("barcode when no description matches") << "7891234" << QList<int>{1};
    QTest::newRow("description wins over barcode") << "LUVA" << QList<int>{1};
    QTest::newRow("reference anywhere") << "BC-" << QList<int>{2};
    QTest::newRow("code when nothing else matches") << "12" << QList<int>{12};
    QTest::newRow("not numeric, no match: empty") << "1A" << QList<int>{};
    // A number that matches nothing shows the whole list by description: CAIXA 2, LUVA 1, MARTELO
    // 3, SERROTE 12.
    QTest::newRow("numeric, no match of any kind: all") << "99" << QList<int>{2, 1, 3, 12};
    QTest::newRow("quote matched literally") << "D'AGUA" << QList<int>{2};
    // The quote is taken as part of the searched text, so it cannot close the text and turn the
    // rest into a condition; the list stays empty and no error dialog is shown.
    QTest::newRow("quote cannot end the text") << "') OR (1=1" << QList<int>{};
    // % matches any run of characters: L%O fits LUVA DE COURO and MARTELO, while CAIXA D'AGUA and
    // SERROTE have no L.
    QTest::newRow("percent is a wildcard") << "L%O" << QList<int>{1, 3};
    QTest::newRow("lower case typed as upper") << "martelo" << QList<int>{3};
}

void TestProducts::searchCascade()
{
    // All but the last character are typed before the spy starts, so the spy counts only the
    // rebuilds caused by the last keystroke.
    QFETCH(QString, typed);
    QFETCH(QList<int>, listed);
    TestDatabase db;
    addSearchProducts(db);
    TFProdutos w;
    activate(&w);
    press(&w, Qt::Key_F8);
    typeText(typed.chopped(1));
    // Whichever step finds the products, a keystroke filters the list once at most.
    QSignalSpy rebuilt(w.cache(), &TableCache::rowsChanged);
    typeText(typed.right(1));
    QVERIFY2(rebuilt.count() <= 1, qPrintable(QString::number(rebuilt.count())));
    QCOMPARE(visibleCodes(w.cache()), listed);
    QCOMPARE(w.DBGrid1->model()->rowCount(), listed.size());
    // No dialog was shown, so no step of the search failed with an error on any of these texts.
    QVERIFY(scripted().shown.empty());
}

void TestProducts::emptiedSearchKeepsPreviousFilter()
{
    TestDatabase db;
    addSearchProducts(db);
    TFProdutos w;
    activate(&w);
    press(&w, Qt::Key_F8);
    // "lu" matches only LUVA DE COURO; one backspace leaves "L", which also fits MARTELO.
    typeText("lu");
    QCOMPARE(visibleCodes(w.cache()), QList<int>{1});
    press(&w, Qt::Key_Backspace);
    QCOMPARE(visibleCodes(w.cache()), (QList<int>{1, 3})); // "L": LUVA and MARTELO
    press(&w, Qt::Key_Backspace);
    // Once the box is empty, the list keeps the last filter instead of going back to all four
    // products.
    QVERIFY(w.txtDescricao->text().isEmpty());
    QCOMPARE(visibleCodes(w.cache()), (QList<int>{1, 3}));
}

void TestProducts::searchKeysAndChoice()
{
    TestDatabase db;
    addSearchProducts(db);
    TFProdutos w;
    activate(&w);
    press(&w, Qt::Key_F8);
    // "e" fits LUVA DE COURO, MARTELO and SERROTE, which are codes 1, 3 and 12 in description
    // order; CAIXA D'AGUA has no E.
    typeText("e");
    QCOMPARE(visibleCodes(w.cache()), (QList<int>{1, 3, 12}));
    // The first Down leaves the search box for the grid; the second moves to MARTELO, the second
    // row.
    press(&w, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBGrid1));
    press(&w, Qt::Key_Down);
    press(&w, Qt::Key_Return); // Enter in the list chooses, as a double-click does
    QVERIFY(recordAlone(w));
    QVERIFY(browsing(&w));
    QCOMPARE(w.DBEdit3->text(), QString("MARTELO"));
    // Choosing removes the search filter, so all four products are in the cache again.
    QVERIFY(!w.cache()->filtered());
    QCOMPARE(w.cache()->recordCount(), 4);
    // Back in the list, the search box starts empty and the list is whole.
    press(&w, Qt::Key_F8);
    QVERIFY(w.txtDescricao->text().isEmpty());
    QCOMPARE(w.DBGrid1->model()->rowCount(), 4);
    // Row 3 of the whole list, ordered CAIXA, LUVA, MARTELO, SERROTE, is SERROTE.
    doubleClickRow(w.DBGrid1, 3);
    QCOMPARE(w.DBEdit3->text(), QString("SERROTE"));
}

void TestProducts::stockTypedOnlyForNewProduct()
{
    // The stock field DBEdit10 is disabled while browsing and enabled by Novo.
    TestDatabase db;
    TFProdutos w;
    activate(&w);
    QVERIFY(!w.DBEdit10->isEnabled());
    press(&w, Qt::Key_F1);
    QVERIFY(w.DBEdit10->isEnabled());
    w.DBEdit3->setFocus();
    typeText("prego");
    w.DBEdit10->setFocus();
    typeText("10");
    press(&w, Qt::Key_F5);
    QVERIFY(browsing(&w));
    // The typed 10 is stored as both current and initial stock, and the lower-case description is
    // stored in upper case.
    QCOMPARE(db.rows("SELECT CODIGO, DESCRICAO, ESTOQUEATUAL, ESTOQUEINICIAL FROM TPRODUTO"),
             (QList<QVariantList>{{1, "PREGO", 10.0, 10.0}}));
    press(&w, Qt::Key_F2);
    QVERIFY(editingState(&w));
    // Alterar keeps the stock field disabled, so stock can be typed only when the product is new.
    QVERIFY(!w.DBEdit10->isEnabled());
    // Enter walks past the stock field while it cannot be typed in.
    w.DBEdit4->setFocus();
    press(&w, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit6));
    press(&w, Qt::Key_Escape);
}

// The movement windows take a scanned barcode for its product, so a barcode already given
// to another product is refused at Save, naming that product; the product keeps its own.
void TestProducts::barcodeNamesOneProduct()
{
    // Product 1 already holds the barcode that the new product is given below.
    TestDatabase db;
    addProduct(db, 1, "MARTELO", "7891234560012");
    TFProdutos w;
    activate(&w);
    press(&w, Qt::Key_F1);
    // After F1 the focus is in the barcode field DBEdit2, so the barcode is typed there before the
    // description.
    typeText("7891234560012");
    w.DBEdit3->setFocus();
    typeText("prego");
    press(&w, Qt::Key_F5);
    // The refusal names the barcode and the code and description of the product that holds it.
    QCOMPARE(scripted().texts(), QStringList{"O código de barras 7891234560012 já está cadastrado no produto 1 (MARTELO)!"});
    QVERIFY(editingState(&w));
    // The window stays in editing with the focus back on the barcode and the typed description
    // kept, so only the barcode has to be typed again.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit2));
    QCOMPARE(w.DBEdit3->text(), QString("PREGO"));
    typeText("7891234560029"); // the text was selected: the new barcode replaces it
    press(&w, Qt::Key_F5);
    QVERIFY(browsing(&w));
    QCOMPARE(db.scalar("SELECT CODIGOBARRAS FROM TPRODUTO WHERE CODIGO = 2").toString(), QString("7891234560029"));
    // Changing the first product keeps its own barcode.
    w.cache()->locate("CODIGO", 1);
    scripted().clear();
    press(&w, Qt::Key_F2);
    w.DBEdit3->setFocus();
    w.DBEdit3->selectAll();
    typeText("martelo de unha");
    press(&w, Qt::Key_F5);
    // Saving product 1 with its own barcode raises no clash, since the only product holding it is
    // itself.
    QCOMPARE(scripted().texts(), QStringList{});
    QCOMPARE(db.scalar("SELECT DESCRICAO FROM TPRODUTO WHERE CODIGO = 1").toString(), QString("MARTELO DE UNHA"));
}

void TestProducts::totals_data()
{
    // Each row gives stock, purchase and sale price for product A and the two totals the window
    // must show for it.
    QTest::addColumn<QVariant>("stock");
    QTest::addColumn<QVariant>("purchase");
    QTest::addColumn<QVariant>("sale");
    QTest::addColumn<QString>("purchaseTotal");
    QTest::addColumn<QString>("saleTotal");
    // 10 × 2,50 = 25,00 and 10 × 4,00 = 40,00, written in the R$ money format with a comma before
    // the cents.
    QTest::newRow("stock 10") << QVariant(10.0) << QVariant(2.5) << QVariant(4.0) << "R$ 25,00" << "R$ 40,00";
    QTest::newRow("stock 0") << QVariant(0.0) << QVariant(2.5) << QVariant(4.0) << "R$ 0,00" << "R$ 0,00";
    // An empty stock or price counts as zero in both totals.
    QTest::newRow("empty values") << QVariant(QMetaType(QMetaType::Double)) << QVariant(2.5)
                                  << QVariant(QMetaType(QMetaType::Double)) << "R$ 0,00" << "R$ 0,00";
    // 1000 × 1,2345 = 1234,50 and 1000 × 1500 = 1500000,00, with dots between thousands.
    QTest::newRow("thousands") << QVariant(1000.0) << QVariant(1.2345) << QVariant(1500.0) << "R$ 1.234,50"
                               << "R$ 1.500.000,00";
}

void TestProducts::totals()
{
    QFETCH(QVariant, stock);
    QFETCH(QVariant, purchase);
    QFETCH(QVariant, sale);
    QFETCH(QString, purchaseTotal);
    QFETCH(QString, saleTotal);
    TestDatabase db;
    db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL, PRECO_COMPRA, PRECO_VENDA) VALUES (1, 'A', ?, ?, ?)",
            {stock, purchase, sale});
    // Product B has stock and prices of 1, so its purchase total is R$ 1,00; A is shown first.
    db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL, PRECO_COMPRA, PRECO_VENDA) VALUES (2, 'B', 1, 1, 1)");
    TFProdutos w;
    activate(&w);
    QCOMPARE(w.txtTotalEstoqueCompra->text(), purchaseTotal);
    QCOMPARE(w.txtTotalEstoqueVenda->text(), saleTotal);
    // The totals are shown in disabled fields; the window computes them and the user cannot type
    // in them.
    QVERIFY(!w.txtTotalEstoqueCompra->isEnabled());
    // They follow the navigator.
    QTest::mouseClick(w.DBNavigator1->button(DBNavigator::Next), Qt::LeftButton);
    QCOMPARE(w.txtTotalEstoqueCompra->text(), QString("R$ 1,00"));
    QTest::mouseClick(w.DBNavigator1->button(DBNavigator::First), Qt::LeftButton);
    QCOMPARE(w.txtTotalEstoqueVenda->text(), saleTotal);
}

// Choosing group 3 leaves only its subgroups in the product's subgroup list; the
// subgroups window and the shared cache keep every subgroup meanwhile.
void TestProducts::groupRestrictsSubgroupsWithoutBlankingOthers()
{
    // Group 1 owns PREGOS and group 3 owns ACRILICA and ESMALTE.
    TestDatabase db;
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (1, 'FERRAGENS')");
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (3, 'TINTAS')");
    db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (1, 'PREGOS', 1)");
    db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (2, 'ACRILICA', 3)");
    db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (3, 'ESMALTE', 3)");
    addProduct(db, 1, "LATA");
    TFProdutos w;
    activate(&w);
    // Before a group is chosen the subgroup list holds all three, by description.
    QCOMPARE(entries(w.DBLookupComboBox3), (QStringList{"ACRILICA", "ESMALTE", "PREGOS"}));
    press(&w, Qt::Key_F2);
    chooseInList(w.DBLookupComboBox1, "TINTAS");
    // Choosing TINTAS in the group list writes its code 3 into the group code field DBEdit13.
    QCOMPARE(w.DBEdit13->text(), QString("3"));
    QCOMPARE(entries(w.DBLookupComboBox3), (QStringList{"ACRILICA", "ESMALTE"}));
    // The subgroup list is narrowed on its own while the shared TBSUBGRUPO keeps all three rows.
    QCOMPARE(DM->TBSUBGRUPO->recordCount(), 3);

    int listedInSubgroups = -1;
    // The script runs while TFSubGrupo is open modally on F7 and records how many rows its grid
    // lists.
    scripted().modalScripts["TFSubGrupo"] = [&](QWidget *window) {
        auto *s = qobject_cast<TFSubGrupo *>(window);
        listedInSubgroups = s->DBGrid2->model()->rowCount();
    };
    press(&w, Qt::Key_F7);
    QCOMPARE(scripted().modalWindows, QStringList{"TFSubGrupo"});
    QCOMPARE(listedInSubgroups, 3);
    // After the modal window closes, the products window is active again, still editing, with its
    // narrowed list.
    activate(&w);
    QVERIFY(editingState(&w));
    QCOMPARE(entries(w.DBLookupComboBox3), (QStringList{"ACRILICA", "ESMALTE"}));

    chooseInList(w.DBLookupComboBox3, "ESMALTE");
    press(&w, Qt::Key_F5);
    // Saved with group 3 and subgroup ESMALTE, code 3.
    QCOMPARE(db.rows("SELECT GRUPO, SUBGRUPO FROM TPRODUTO"), (QList<QVariantList>{{3, 3}}));
}

void TestProducts::quickAddButtonsOnlyWhileEditing()
{
    TestDatabase db;
    addProduct(db, 1, "LATA");
    TFProdutos w;
    activate(&w);
    // The supplier button shows its key, F3, as its caption.
    QCOMPARE(w.btnFornecedor->text(), QString("F3"));
    QCOMPARE(w.btnFornecedor->toolTip(), QString("Consulta de Fornecedores"));
    QCOMPARE(w.btnGrupo->toolTip(), QString("Consulta de Grupos"));
    QCOMPARE(w.btnSubgrupo->toolTip(), QString("Consulta de Subgrupos"));
    // While browsing none of F3, F6, F7 or F9 opens a window or shows a dialog.
    for (Qt::Key key : {Qt::Key_F3, Qt::Key_F6, Qt::Key_F7, Qt::Key_F9})
        press(&w, key);
    QVERIFY(scripted().modalWindows.isEmpty());
    QVERIFY(scripted().shown.empty());

    press(&w, Qt::Key_F2);
    int tab = -1;
    // The script runs while the groups window is open modally and records the tab it opened on.
    scripted().modalScripts["TFGrupo"] = [&](QWidget *window) {
        tab = qobject_cast<RegisterWindow *>(window)->PageControl1->currentIndex();
    };
    press(&w, Qt::Key_F6);
    QCOMPARE(scripted().modalWindows, QStringList{"TFGrupo"});
    // The groups window opens on its list tab (index 1), and the product stays in editing behind
    // it.
    QCOMPARE(tab, 1);
    QVERIFY(editingState(&w));
    press(&w, Qt::Key_Escape);
}

void TestProducts::supplierPickedThroughF3BecomesProductsSupplier()
{
    TestDatabase db;
    // The suppliers list by description reads ALFA then BETA, so row 1 is BETA.
    db.exec("INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (1, 'ALFA')");
    db.exec("INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (2, 'BETA')");
    addProduct(db, 1, "LATA");
    TFProdutos w;
    activate(&w);
    press(&w, Qt::Key_F2);

    // Sair: no pick, nothing changes.
    scripted().modalScripts["TFFornecedor"] = [&](QWidget *window) {
        auto *s = qobject_cast<TFFornecedor *>(window);
        activate(s);
        QVERIFY(s->PageControl1->currentIndex() == 1);
        press(s, Qt::Key_F4);
    };
    press(&w, Qt::Key_F3);
    activate(&w);
    // Leaving without a pick leaves the product's supplier null.
    QVERIFY(w.cache()->fieldByName("FORNECEDOR")->isNull());

    bool closedByPick = false;
    scripted().modalScripts["TFFornecedor"] = [&](QWidget *window) {
        auto *s = qobject_cast<TFFornecedor *>(window);
        activate(s);
        doubleClickRow(s->DBGrid1, 1);
        // The double-click must both hide the supplier window and mark it as picked.
        closedByPick = !s->isVisible() && s->picked();
    };
    press(&w, Qt::Key_F3);
    QVERIFY(closedByPick);
    activate(&w);
    // The picked supplier's code goes into DBEdit12 and its name shows in the supplier list.
    QCOMPARE(w.DBEdit12->text(), QString("2"));
    QCOMPARE(w.DBLookupComboBox2->currentText(), QString("BETA"));
    press(&w, Qt::Key_F5);
    QCOMPARE(db.scalar("SELECT FORNECEDOR FROM TPRODUTO WHERE CODIGO = 1").toInt(), 2);
}

void TestProducts::photoOfStoredProductWrittenAtOnce()
{
    TestDatabase db;
    QTemporaryDir dir;
    // Two photos of different sizes, 4 × 4 and 7 × 5, so the displayed image tells which one is
    // shown.
    const QString first = writeBitmap(dir, "first.bmp", 4, 4);
    const QString second = writeBitmap(dir, "second.bmp", 7, 5, Qt::blue);
    addProduct(db, 1, "LATA");
    // The product starts with the first photo's bytes already stored.
    db.exec("UPDATE TPRODUTO SET FOTO = ? WHERE CODIGO = 1", {fileBytes(first)});
    TFProdutos w;
    activate(&w);
    QCOMPARE(w.DBImage1->image().size(), QSize(4, 4));

    press(&w, Qt::Key_F2);
    // While editing a stored product, agreeing to the question writes the photo to the database at
    // once, before any Save.
    choosePhoto(w, second);
    QCOMPARE(scripted().texts(), QStringList{"Você realmente deseja salvar esta imagem em seu banco de dados?"});
    QCOMPARE(db.scalar("SELECT FOTO FROM TPRODUTO WHERE CODIGO = 1").toByteArray(), fileBytes(second));
    QCOMPARE(w.DBImage1->image().size(), QSize(7, 5));
    // Cancel of the change keeps the photo: it was stored outside the row.
    press(&w, Qt::Key_Escape);
    QCOMPARE(db.scalar("SELECT FOTO FROM TPRODUTO WHERE CODIGO = 1").toByteArray(), fileBytes(second));
    QCOMPARE(w.DBImage1->image().size(), QSize(7, 5));

    // Answering No stores nothing.
    press(&w, Qt::Key_F2);
    // Only the file name is queued; with no answer queued, the question gets No and the stored
    // photo stays the second one.
    scripted().fileNames.push(first);
    QTest::mouseClick(w.DBImage1, Qt::LeftButton);
    QCOMPARE(db.scalar("SELECT FOTO FROM TPRODUTO WHERE CODIGO = 1").toByteArray(), fileBytes(second));
    press(&w, Qt::Key_Escape);
}

void TestProducts::newProductPhotoStoredWithProduct()
{
    TestDatabase db;
    QTemporaryDir dir;
    // The file has a .png name; its bytes are stored as they are, not converted.
    const QString bmp = writeBitmap(dir, "photo.png", 9, 3); // a PNG, stored as it is
    TFProdutos w;
    activate(&w);

    // Cancel: neither the product nor its photo remain.
    press(&w, Qt::Key_F1);
    // A new product's photo is shown at once, 9 × 3, but kept back until Save.
    choosePhoto(w, bmp);
    QCOMPARE(w.DBImage1->image().size(), QSize(9, 3));
    // Cancel removes the placeholder row with the photo that was waiting for it, and clears the
    // image.
    press(&w, Qt::Key_Escape);
    QCOMPARE(rowCount(db, "TPRODUTO"), 0);
    QVERIFY(w.DBImage1->image().isNull());

    press(&w, Qt::Key_F1);
    choosePhoto(w, bmp);
    // The placeholder row exists by now, yet FOTO stays null until Save.
    QVERIFY(db.scalar("SELECT FOTO FROM TPRODUTO WHERE CODIGO = 1").isNull()); // not before Save
    w.DBEdit3->setFocus();
    typeText("tinta");
    press(&w, Qt::Key_F5);
    QVERIFY(browsing(&w));
    // Save stores the description in upper case and the photo's file bytes together in one row.
    QCOMPARE(db.rows("SELECT DESCRICAO, FOTO FROM TPRODUTO"),
             (QList<QVariantList>{{"TINTA", fileBytes(bmp)}}));
    QCOMPARE(w.DBImage1->image().size(), QSize(9, 3));
}

// The database refuses the new product's Save: no photo is left behind.
void TestProducts::refusedSaveStoresNoPhoto()
{
    TestDatabase db;
    // The database refuses this description, after the photo would have been written.
    db.exec("CREATE EXCEPTION E_TESTE 'descrição recusada'");
    // The trigger fires before an UPDATE: the new product was inserted by Novo as a placeholder
    // and Save updates it, so the refusal comes at Save.
    db.exec("CREATE TRIGGER T_TESTE FOR TPRODUTO BEFORE UPDATE AS BEGIN IF (NEW.DESCRICAO = 'TINTA') THEN "
            "EXCEPTION E_TESTE; END");
    QTemporaryDir dir;
    const QString bmp = writeBitmap(dir, "photo.bmp", 5, 5);
    TFProdutos w;
    activate(&w);
    newProductWithPhoto(w, bmp, "tinta");
    press(&w, Qt::Key_F5);
    // The refusal is shown as one error and the window returns to browsing.
    QCOMPARE(scripted().errors().size(), 1);
    QVERIFY(browsing(&w));
    // Neither the photo nor the refused description is left in any row.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM TPRODUTO WHERE FOTO IS NOT NULL OR DESCRICAO = 'TINTA'").toInt(), 0);
    QVERIFY(w.DBImage1->image().isNull());
    // The next product does not inherit the photo.
    press(&w, Qt::Key_F1);
    w.DBEdit3->setFocus();
    typeText("outro");
    press(&w, Qt::Key_F5);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM TPRODUTO WHERE DESCRICAO = 'OUTRO' AND FOTO IS NULL").toInt(), 1);
}

// A placeholder deleted at another workstation: the product is stored anew, its photo with it.
void TestProducts::vanishedPlaceholderKeepsPhoto()
{
    TestDatabase db;
    QTemporaryDir dir;
    const QString bmp = writeBitmap(dir, "photo.bmp", 5, 5);
    TFProdutos w;
    activate(&w);
    newProductWithPhoto(w, bmp, "tinta");
    // The placeholder for the new product (code 1) is deleted behind the window's back, as another
    // workstation would.
    db.exec("DELETE FROM TPRODUTO WHERE CODIGO = 1");
    press(&w, Qt::Key_F5);
    // Save shows no error and stores a TINTA row that holds the photo.
    QCOMPARE(scripted().errors().size(), 0);
    QVERIFY(browsing(&w));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM TPRODUTO WHERE DESCRICAO = 'TINTA' AND FOTO IS NOT NULL").toInt(), 1);
}

void TestProducts::badPhotoRefused()
{
    TestDatabase db;
    QTemporaryDir dir;
    // The file has a .bmp name but its bytes are plain text.
    const QString path = dir.filePath("foto.bmp");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("not a picture");
    }
    addProduct(db, 1, "LATA");
    TFProdutos w;
    activate(&w);
    press(&w, Qt::Key_F2);
    scripted().fileNames.push(path);
    press(&w, Qt::Key_F9);
    // Exactly one dialog is shown, an Information naming the accepted formats; no store question
    // follows it.
    QCOMPARE(scripted().shown.size(), size_t(1));
    QCOMPARE(scripted().shown.front().kind, ScriptedDialogs::Shown::Information);
    QVERIFY2(scripted().last().contains("não é uma imagem PNG, JPEG ou BMP válida"), qPrintable(scripted().last()));
    // Nothing is written to FOTO, and the product stays in editing.
    QVERIFY(db.scalar("SELECT FOTO FROM TPRODUTO WHERE CODIGO = 1").isNull());
    QVERIFY(editingState(&w));
    press(&w, Qt::Key_Escape);
}

void TestProducts::deleteGuard()
{
    // Only product 1 has a stock movement, and as the first by description it is the one shown
    // when the window opens.
    TestDatabase db;
    addProduct(db, 1, "A MOVIMENTADO");
    addProduct(db, 2, "B PARADO");
    db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, TIPO) VALUES (1, 1, 'ENTRADA')");
    TFProdutos w;
    activate(&w);
    scripted().answers.push(true);
    // The Yes answers the delete question, but the guard refuses because a movement refers to
    // product 1.
    press(&w, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(scripted().last(),
             QString("Este produto está ligado a movimentações de entrada e/ou saídas no estoque!"));
    QCOMPARE(rowCount(db, "TPRODUTO"), 2);

    // Shift+Del in the list view deletes the product selected there.
    press(&w, Qt::Key_F8);
    // The list is filtered to B PARADO, so Shift+Del from the list deletes the row selected there.
    typeText("parado");
    scripted().answers.push(true);
    press(&w, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(db.rows("SELECT CODIGO FROM TPRODUTO"), (QList<QVariantList>{{1}}));
}

void TestProducts::productPick_data()
{
    // Each row gives how the user leaves the list and the code expected in Session::pickedProduct
    // afterwards.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("picked");
    QTest::newRow("double-click") << "double-click" << 3;
    QTest::newRow("Enter") << "enter" << 3;
    // Leaving without a pick keeps the 77 set before the window opened.
    QTest::newRow("Sair") << "sair" << 77;
    QTest::newRow("close box") << "close" << 77;
}

void TestProducts::productPick()
{
    QFETCH(QString, how);
    QFETCH(int, picked);
    TestDatabase db;
    addSearchProducts(db);
    Session::instance().productPick = true;
    // 77 is set beforehand so a leave without a pick shows up as this value left untouched.
    Session::instance().pickedProduct = 77;
    TFProdutos w;
    w.PageControl1->setCurrentIndex(1);
    activate(&w);
    QVERIFY(listAlone(w));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.txtDescricao));
    // "mar" narrows the list to MARTELO, code 3.
    typeText("mar");
    if (how == "double-click") {
        doubleClickRow(w.DBGrid1, 0);
    } else if (how == "enter") {
        // Enter pressed twice from the search box ends in the pick of code 3, the same as a
        // double-click.
        press(&w, Qt::Key_Return);
        press(&w, Qt::Key_Return);
    } else if (how == "sair") {
        press(&w, Qt::Key_F4);
    } else {
        w.close();
    }
    QVERIFY(!w.isVisible());
    QCOMPARE(Session::instance().pickedProduct, picked);
    // Leaving, by pick or not, removes the search filter from the shared TBPRODUTOS.
    QVERIFY(!DM->TBPRODUTOS->filtered());
}

void TestProducts::listFieldKeys()
{
    TestDatabase db;
    // Group 1 exists, so typing its code fills the group list.
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (1, 'FERRAGENS')");
    TFProdutos w;
    activate(&w);
    press(&w, Qt::Key_F1);
    w.DBEdit13->setFocus();
    typeText("1");
    // Enter in the group code field DBEdit13 moves to the group list, which then shows FERRAGENS.
    press(&w, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBLookupComboBox1));
    QCOMPARE(w.DBLookupComboBox1->currentText(), QString("FERRAGENS"));
    // Backspace in the group list moves back to the code field.
    press(&w, Qt::Key_Backspace);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit13));
    // Down moves from the code field to the list; Enter there moves on to DBEdit5, and Up from
    // DBEdit5 goes back to the list.
    press(&w, Qt::Key_Down);
    press(&w, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit5));
    press(&w, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBLookupComboBox1));
    press(&w, Qt::Key_Escape);
}

TARVELO_TEST_MAIN(TestProducts)
#include "test_products.moc"
