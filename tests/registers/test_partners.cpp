// The clients and suppliers registers, driven as a user drives them, checked against
// the database.
#include "DBComboBox.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "DBNavigator.h"
#include "DBRadioGroup.h"
#include "RegisterTestTools.h"
#include "Session.h"
#include "TestMain.h"
#include "UCliente.h"
#include "UDM.h"
#include "UFornecedor.h"
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

using namespace RegisterTestTools;

namespace {

// The client gets only a code and a name; every other column is left as the insert leaves it, and
// a null QVariant gives a client without a name.
void addClient(TestDatabase &db, int code, const QVariant &name)
{
    db.exec("INSERT INTO TCLIENTE (CODIGO, NOME) VALUES (?, ?)", {code, name});
}

// A null cnpj stores a supplier without a CNPJ, which duplicateCnpj uses.
void addSupplier(TestDatabase &db, int code, const QString &name, const QVariant &cnpj)
{
    db.exec("INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO, CNPJ) VALUES (?, ?, ?)", {code, name, cnpj});
}

// Reads the column from the cache's current record, which for DM tables is what the window's
// opener sees.
QString currentText(TableCache *cache, const char *column)
{
    return cache->fieldByName(column)->asString();
}

// Names of the clients the list shows, in its order.
QStringList listedNames(TFCliente &w)
{
    QStringList names;
    // Column 1 of the grid's model holds the name, and the rows are read in the order the grid
    // shows them.
    for (int row = 0; row < w.DBGrid1->model()->rowCount(); ++row)
        names << w.DBGrid1->model()->index(row, 1).data().toString();
    return names;
}

} // namespace

// Drives the two registers through keys and clicks and checks the windows and the stored rows.
// Each slot builds its own TestDatabase and window, with init and cleanup around every slot.
class TestPartners : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // Clients.
    void clientLayoutAndFields();
    void clientFieldsAreStoredFromTyping();
    void newClientIsNaturalPerson();
    void clientSearch_data();
    void clientSearch();
    void clientsWithoutNameHiddenOnlyAfterTyping();
    void chosenClientShownAmongAllClients();
    void novoFromFilteredListEditsNewClient();
    void clientDeleteGuard();
    void clientPickClosesWithChosenClient_data();
    void clientPickClosesWithChosenClient();

    // Suppliers.
    void supplierLayoutAndFields();
    void duplicateCnpj_data();
    void duplicateCnpj();
    void supplierCodeFromRowsHeld();
    void supplierPickAndConsultar();
    void supplierSairInPickModeIsNoPick();
};

// Pages of two rows: the lists are also run across page edges.
void TestPartners::init()
{
    freshDialogs();
    Session::instance().reset();
    // With two rows a page, lists of three or more rows span several pages.
    RegisterWindow::listPageRows = 2;
}

void TestPartners::cleanup()
{
    // 200 is restored as the page size for whatever runs after these tests.
    RegisterWindow::listPageRows = 200;
}

// ---------------------------------------------------------------- clients

void TestPartners::clientLayoutAndFields()
{
    // The database is made before the window, so the window opens on the rows present at that
    // point.
    TestDatabase db;
    TFCliente w;
    activate(&w);
    QCOMPARE(w.windowTitle(), QString("Cadastro de Clientes"));
    QCOMPARE(w.size(), QSize(653, 592));
    QCOMPARE(w.btnNovo->size(), QSize(115, 48));
    // The state box holds 28 entries, from XX first to TO last.
    QCOMPARE(w.DBEdit5->count(), 28);
    QCOMPARE(w.DBEdit5->itemText(0), QString("XX"));
    QCOMPARE(w.DBEdit5->itemText(27), QString("TO"));
    QCOMPARE(w.DBRadioGroup1->title(), QString("TIPO DE PESSOA"));
    QCOMPARE(w.DBRadioGroup1->items(), (QStringList{"FÍSICA", "JURÍDICA"}));
    QCOMPARE(w.DBRadioGroup1->columns(), 2);
    // While browsing, the fields cannot be edited.
    QVERIFY(!w.DBEdit2->isEnabled());
    QVERIFY(!w.DBRadioGroup1->isEnabled());

    // Editing: every field in tab order, Enter moving on; the list tab is hidden.
    press(&w, Qt::Key_F1);
    // F1 starts a new client; the list tab stays hidden until editing ends.
    QVERIFY(!w.PageControl1->isTabVisible(1));
    // Focus starts on DBEdit2, which is why the order list below begins at DBEdit3.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit2));
    const QList<QWidget *> order{w.DBEdit3,  w.DBEdit6,  w.DBEdit4,  w.DBEdit5,  w.DBEdit14, w.DBEdit7,
                                 w.DBEdit8,  w.DBEdit15, w.DBEdit9,  w.DBEdit16, w.DBEdit10, w.DBEdit11,
                                 w.DBEdit12, w.DBEdit13, w.DBMemo1};
    // Each Return must move focus to exactly the next field in the list, ending on the memo.
    for (QWidget *next : order) {
        press(&w, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    w.DBEdit7->setFocus();
    // Up moves back one field: DBEdit14 comes just before DBEdit7 in the order.
    press(&w, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit14));
    // Escape cancels editing, and with it the list tab returns.
    press(&w, Qt::Key_Escape);
    QVERIFY(w.PageControl1->isTabVisible(1));
}

void TestPartners::clientFieldsAreStoredFromTyping()
{
    TestDatabase db;
    TFCliente w;
    activate(&w);
    press(&w, Qt::Key_F1);
    const QList<QPair<QWidget *, QString>> typed{
        {w.DBEdit2, "maria da conceição"}, {w.DBEdit3, "rua a, 1"},       {w.DBEdit6, "centro"},
        {w.DBEdit4, "são paulo"},          {w.DBEdit5, "sp"},             {w.DBEdit14, "01000-000"},
        {w.DBEdit9, "Maria@Mail.com"},     {w.DBEdit16, "Maria@Chat.com"}, {w.DBEdit13, "02031980"},
        {w.DBMemo1, "boa pagadora"}};
    for (const auto &[field, text] : typed) {
        // Focus is set as Enter or Tab would set it, so the field reacts as it does when reached
        // from the keyboard.
        field->setFocus(Qt::TabFocusReason); // as reached by Enter or Tab
        typeText(text);
    }
    // The eight digits typed are shown with slashes as day, month and year; they are stored below
    // as 2 March 1980.
    QCOMPARE(w.DBEdit13->text(), QString("02/03/1980"));
    // Button 1 is JURÍDICA, the second of the two items.
    click(w.DBRadioGroup1->button(1));
    press(&w, Qt::Key_F5);
    QVERIFY(browsing(&w));
    QCOMPARE(db.rows("SELECT NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP, EMAIL, EMAILCOMUNICADOR, DATANASC, "
                     "OBSERVACAO, TIPO_PESSOA FROM TCLIENTE"),
             (QList<QVariantList>{{"MARIA DA CONCEIÇÃO", "RUA A, 1", "CENTRO", "SÃO PAULO", "SP", "01000-000",
                                   "Maria@Mail.com", "Maria@Chat.com", QDate(1980, 3, 2), "BOA PAGADORA",
                                   "JURÍDICA"}}));
}

void TestPartners::newClientIsNaturalPerson()
{
    TestDatabase db;
    TFCliente w;
    activate(&w);
    // Novo writes a placeholder row at once, before anything is typed.
    click(w.btnNovo);
    // The placeholder row carries the default already.
    QCOMPARE(db.rows("SELECT CODIGO, TIPO_PESSOA FROM TCLIENTE"), (QList<QVariantList>{{1, "FÍSICA"}}));
    // The name stays null until a save.
    QVERIFY(db.scalar("SELECT NOME FROM TCLIENTE").isNull());
    // The radio group shows FÍSICA, item 0, matching the stored default.
    QCOMPARE(w.DBRadioGroup1->itemIndex(), 0);
    QVERIFY(w.DBRadioGroup1->button(0)->isChecked());
}

void TestPartners::clientSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    const QStringList all{"ANA", "JULIANA", "MARIANA", "O'BRIEN", "PAULO 100%", "ZÉ_SILVA"};
    // Matching ignores case and position: ana is found inside JULIANA and MARIANA. The expected
    // lists are in name order, not code order.
    QTest::newRow("anywhere, any case") << "ana" << QStringList{"ANA", "JULIANA", "MARIANA"};
    QTest::newRow("quote matched literally") << "o'b" << QStringList{"O'BRIEN"};
    // The quotes and brackets are searched as plain text; no client contains them, so nothing is
    // listed.
    QTest::newRow("closing quote and bracket") << "') OR ('1'='1" << QStringList{};
    // The percent sign matches any run of characters: J followed later by A finds only JULIANA.
    QTest::newRow("percent is a wildcard") << "j%a" << QStringList{"JULIANA"};
    // The underscore stands for exactly one character, so m_ri finds MARIANA.
    QTest::newRow("underscore is one character") << "m_ri" << QStringList{"MARIANA"};
    // Lower-case accented text finds the upper-case accented name.
    QTest::newRow("accented, lower case") << "zé" << QStringList{"ZÉ_SILVA"};
    QTest::newRow("no match") << "xyz" << QStringList{};
    Q_UNUSED(all)
}

void TestPartners::clientSearch()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    TestDatabase db;
    int code = 1;
    // The names are written out of alphabetical order, so the expected lists also check the grid's
    // sorting by name.
    for (const char *name : {"MARIANA", "ANA", "O'BRIEN", "JULIANA", "PAULO 100%", "ZÉ_SILVA"})
        addClient(db, code++, QString::fromUtf8(name));
    TFCliente w;
    activate(&w);
    // F8 opens the list tab with focus in the search box.
    press(&w, Qt::Key_F8);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.txtNome));
    typeText(typed);
    QCOMPARE(w.txtNome->text(), typed); // the box keeps the case typed
    QCOMPARE(listedNames(w), listed);
    // No message box was shown for any of the typed texts, the quoted one included.
    QVERIFY(scripted().shown.empty());
}

void TestPartners::clientsWithoutNameHiddenOnlyAfterTyping()
{
    TestDatabase db;
    addClient(db, 1, "BRUNO");
    // A client whose name is null.
    addClient(db, 2, QVariant(QMetaType(QMetaType::QString)));
    TFCliente w;
    activate(&w);
    press(&w, Qt::Key_F8);
    // Before anything is typed, the nameless client is listed too.
    QCOMPARE(w.DBGrid1->model()->rowCount(), 2);
    typeText("b");
    QCOMPARE(listedNames(w), QStringList{"BRUNO"});
    // Backspace empties the box, but the nameless client stays hidden.
    press(&w, Qt::Key_Backspace);
    QCOMPARE(listedNames(w), QStringList{"BRUNO"}); // an emptied box still filters

    // Back on the record tab every client is there again, and the box is empty.
    w.PageControl1->setCurrentIndex(0);
    QCOMPARE(w.cache()->recordCount(), 2);
    QVERIFY(w.txtNome->text().isEmpty());
    press(&w, Qt::Key_F8);
    QCOMPARE(w.DBGrid1->model()->rowCount(), 2);
}

void TestPartners::chosenClientShownAmongAllClients()
{
    TestDatabase db;
    int code = 1;
    for (const char *name : {"ANA", "BRUNO", "CARLA", "JULIANA", "MARIANA"})
        addClient(db, code++, name);
    TFCliente w;
    activate(&w);
    press(&w, Qt::Key_F8);
    // iana matches two of the five, and the grid's row 1 is MARIANA.
    typeText("iana");
    QCOMPARE(listedNames(w), (QStringList{"JULIANA", "MARIANA"}));
    doubleClickRow(w.DBGrid1, 1);

    // The double-click returns to the record tab showing the chosen client, with the filter off.
    QCOMPARE(w.PageControl1->currentIndex(), 0);
    QVERIFY(w.isVisible());
    QCOMPARE(w.DBEdit2->text(), QString("MARIANA"));
    QVERIFY(!w.cache()->filtered());
    QVERIFY(w.txtNome->text().isEmpty());
    // The navigator moves through all clients from there.
    QTest::mouseClick(w.DBNavigator1->button(DBNavigator::Prior), Qt::LeftButton);
    QCOMPARE(w.DBEdit2->text(), QString("JULIANA"));
    QTest::mouseClick(w.DBNavigator1->button(DBNavigator::Prior), Qt::LeftButton);
    QCOMPARE(w.DBEdit2->text(), QString("CARLA"));
    QCOMPARE(w.cache()->recordCount(), 5);
}

// Novo pressed on the list tab while the list is filtered must still edit the new client,
// not leave an empty client behind that the filter hides.
void TestPartners::novoFromFilteredListEditsNewClient()
{
    TestDatabase db;
    addClient(db, 1, "ANA");
    TFCliente w;
    activate(&w);
    press(&w, Qt::Key_F8);
    typeText("ana");
    press(&w, Qt::Key_F1);
    QVERIFY(editingState(&w));
    // The new client takes code 2, one more than the single stored client, even though the list
    // was filtered when Novo was pressed.
    QCOMPARE(currentCode(&w), 2);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit2));
    typeText("beto");
    press(&w, Qt::Key_F5);
    // The saved row holds the name typed after Novo, under code 2.
    QCOMPARE(db.rows("SELECT CODIGO, NOME FROM TCLIENTE ORDER BY CODIGO"),
             (QList<QVariantList>{{1, "ANA"}, {2, "BETO"}}));

    // Alterar from the filtered list changes the client chosen there.
    press(&w, Qt::Key_F8);
    typeText("ana");
    // F2 here edits ANA, the client current in the filtered list.
    press(&w, Qt::Key_F2);
    QVERIFY(editingState(&w));
    QCOMPARE(w.DBEdit2->text(), QString("ANA"));
    press(&w, Qt::Key_Escape);
}

void TestPartners::clientDeleteGuard()
{
    TestDatabase db;
    addClient(db, 1, "COM SAIDA");
    addClient(db, 2, "SEM SAIDA");
    // Client 1 has two outgoing stock movements; client 2 has none.
    db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, CLIENTE, TIPO) VALUES (1, 1, 'SAIDA')");
    db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, CLIENTE, TIPO) VALUES (2, 1, 'SAIDA')");
    TFCliente w;
    activate(&w);
    QCOMPARE(currentCode(&w), 1);
    // A yes is queued for the confirmation that Shift+Delete asks for.
    scripted().answers.push(true);
    press(&w, Qt::Key_Delete, Qt::ShiftModifier);
    // The delete is refused with this message, the row stays, and client 1 stays current.
    QCOMPARE(scripted().last(), QString("Este cliente não pode ser excluído pois está ligado a movimentações de "
                                        "entrada e/ou saídas no estoque!"));
    QCOMPARE(rowCount(db, "TCLIENTE"), 2);
    QCOMPARE(currentCode(&w), 1);

    // Moving to client 2, which has no movements, lets the same key delete it.
    QVERIFY(w.cache()->locate("CODIGO", 2));
    scripted().answers.push(true);
    press(&w, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(rowCount(db, "TCLIENTE"), 1);
    // Excluir stays enabled, since a client remains.
    QVERIFY(w.btnExcluir->isEnabled());
}

void TestPartners::clientPickClosesWithChosenClient_data()
{
    QTest::addColumn<bool>("pickMode");
    QTest::newRow("opened by the exit window") << true;
    QTest::newRow("opened from the menu") << false;
}

void TestPartners::clientPickClosesWithChosenClient()
{
    QFETCH(bool, pickMode);
    TestDatabase db;
    int code = 1;
    for (const char *name : {"ANA", "BRUNO", "CARLA", "DANIEL"})
        addClient(db, code++, name);
    Session::instance().pickMode = pickMode;
    TFCliente w;
    // The list tab is chosen before the window is shown, so the window opens on the list with
    // focus in the search box.
    w.PageControl1->setCurrentIndex(1);
    activate(&w);
    QCOMPARE(w.PageControl1->currentIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.txtNome));
    // r finds BRUNO and CARLA but not DANIEL; row 1 is CARLA.
    typeText("r");
    QCOMPARE(listedNames(w), (QStringList{"BRUNO", "CARLA"}));
    doubleClickRow(w.DBGrid1, 1);

    // In pick mode the double-click hides the window; otherwise the window stays open on the
    // record tab.
    QCOMPARE(w.isVisible(), !pickMode);
    // In both modes the data module's client table ends on CARLA, also after a plain close.
    QCOMPARE(currentText(DM->TBCLIENTE, "NOME"), QString("CARLA"));
    if (!pickMode) {
        QCOMPARE(w.PageControl1->currentIndex(), 0);
        w.close();
        QCOMPARE(currentText(DM->TBCLIENTE, "NOME"), QString("CARLA"));
    }
    // Closing switched the filter off: the opener sees every client.
    QVERIFY(!DM->TBCLIENTE->filtered());
    QCOMPARE(DM->TBCLIENTE->recordCount(), 4);
}

// ---------------------------------------------------------------- suppliers

void TestPartners::supplierLayoutAndFields()
{
    TestDatabase db;
    TFFornecedor w;
    activate(&w);
    QCOMPARE(w.windowTitle(), QString("Cadastro de Fornecedores"));
    QCOMPARE(w.size(), QSize(702, 585));
    QCOMPARE(w.DBEdit16->count(), 28);
    press(&w, Qt::Key_F1);
    QVERIFY(!w.PageControl1->isTabVisible(1));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit3));
    const QList<QPair<QWidget *, QString>> typed{
        {w.DBEdit3, "12.345.678/0001-90"}, {w.DBEdit17, "isento"},      {w.DBEdit2, "casa das tintas"},
        {w.DBEdit4, "casa das tintas ltda"}, {w.DBEdit5, "joão"},       {w.DBEdit6, "1133334444"},
        {w.DBEdit7, "1133335555"},         {w.DBEdit8, "11999990000"},  {w.DBEdit18, "1133336666"},
        {w.DBEdit10, "av. brasil, 10"},    {w.DBEdit9, "Vendas@Tintas.com"}, {w.DBEdit11, "lapa"},
        {w.DBEdit12, "são paulo"},         {w.DBEdit16, "sp"},          {w.DBEdit13, "brasil"},
        {w.DBEdit15, "05000-000"},         {w.DBEdit14, "www.Tintas.com"}};
    // Typed in tab order, moving on with Enter.
    for (const auto &[field, text] : typed) {
        QCOMPARE(QApplication::focusWidget(), field);
        typeText(text);
        press(&w, Qt::Key_Return);
    }
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBMemo1));
    typeText("entrega às terças");
    press(&w, Qt::Key_F5);
    QVERIFY(browsing(&w));
    QCOMPARE(db.rows("SELECT CNPJ, INSCRICAO_ESTADUAL, DESCRICAO, RAZAO_SOCIAL, NOME_CONTATO, TELEFONE1, TELEFONE2, "
                     "CELULAR, FAX, ENDERECO, EMAIL, BAIRRO, CIDADE, UF, PAIS_NACAO, CEP, SITE, OBSERVACAO "
                     "FROM TFORNECEDOR"),
             (QList<QVariantList>{{"12.345.678/0001-90", "ISENTO", "CASA DAS TINTAS", "CASA DAS TINTAS LTDA", "JOÃO",
                                   "1133334444", "1133335555", "11999990000", "1133336666", "AV. BRASIL, 10",
                                   "Vendas@Tintas.com", "LAPA", "SÃO PAULO", "SP", "BRASIL", "05000-000",
                                   "www.Tintas.com", "ENTREGA ÀS TERÇAS"}}));
}

void TestPartners::duplicateCnpj_data()
{
    QTest::addColumn<bool>("newSupplier");
    QTest::addColumn<QString>("cnpj");
    QTest::addColumn<bool>("refused");
    QTest::newRow("new, CNPJ stored") << true << "11.111.111/0001-11" << true;
    QTest::newRow("new, CNPJ not stored") << true << "22.222.222/0001-22" << false;
    QTest::newRow("new, no CNPJ") << true << "" << false;
    QTest::newRow("changed to a stored CNPJ") << false << "11.111.111/0001-11" << false;
}

void TestPartners::duplicateCnpj()
{
    QFETCH(bool, newSupplier);
    QFETCH(QString, cnpj);
    QFETCH(bool, refused);
    TestDatabase db;
    addSupplier(db, 1, "PRIMEIRO", "11.111.111/0001-11");
    addSupplier(db, 2, "SEM CNPJ", QVariant(QMetaType(QMetaType::QString)));
    TFFornecedor w;
    activate(&w);
    // Supplier 2, which has no CNPJ, is made current, so F2 edits it.
    QVERIFY(w.cache()->locate("CODIGO", 2));
    press(&w, newSupplier ? Qt::Key_F1 : Qt::Key_F2);
    // The code is read once editing starts: 3 for a new placeholder row, 2 when supplier 2 is
    // changed.
    const int code = currentCode(&w);
    // The CNPJ goes into whichever field has focus on entering editing.
    typeText(cnpj);
    w.DBEdit2->setFocus();
    // Selecting all makes the typing replace the stored text, so SEM CNPJ becomes SEGUNDO when
    // supplier 2 is changed.
    w.DBEdit2->selectAll();
    typeText("segundo");
    press(&w, Qt::Key_F5);

    if (refused) {
        QCOMPARE(scripted().texts(), QStringList{"Fornecedor já cadastrado!"});
        QVERIFY(editingState(&w));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBEdit3));
        QCOMPARE(w.DBEdit2->text(), QString("SEGUNDO")); // everything typed is kept
        // The refusal leaves the row for this code unchanged: its DESCRICAO is still null.
        QVERIFY(db.scalar("SELECT DESCRICAO FROM TFORNECEDOR WHERE CODIGO = ?", {code}).isNull());
        press(&w, Qt::Key_Escape); // Cancel still removes the placeholder row
        // Cancelling after the refusal leaves only the two suppliers written at the start.
        QCOMPARE(rowCount(db, "TFORNECEDOR"), 2);
    } else {
        QVERIFY(scripted().shown.empty());
        QVERIFY(browsing(&w));
        QCOMPARE(db.scalar("SELECT DESCRICAO FROM TFORNECEDOR WHERE CODIGO = ?", {code}).toString(),
                 QString("SEGUNDO"));
        QCOMPARE(db.scalar("SELECT CNPJ FROM TFORNECEDOR WHERE CODIGO = ?", {code}).toString(), cnpj);
    }
}

// Suppliers take the highest code among the rows the cache holds, without reloading it.
// A list read only in part reads its remaining pages for the walk, and with them a row
// another workstation added since.
void TestPartners::supplierCodeFromRowsHeld()
{
    // With pages of 3, the first page holds both stored rows and the list is complete, so the new
    // code is 2 + 1 = 3 and the cache holds 3 rows. With pages of 2, the first page is full and
    // the list is still open; reading the rest brings in code 7, so the new code is 8 and the
    // cache holds 4 rows.
    for (const int pageRows : {3, 2}) {
        RegisterWindow::listPageRows = pageRows;
        TestDatabase db;
        addSupplier(db, 1, "A", "1");
        addSupplier(db, 2, "B", "2");
        TFFornecedor w;
        activate(&w);
        addSupplier(db, 7, "DE OUTRA ESTACAO", "7"); // not read yet
        press(&w, Qt::Key_F1);
        QCOMPARE(currentCode(&w), pageRows == 3 ? 3 : 8);
        QCOMPARE(w.cache()->recordCount(), pageRows == 3 ? 3 : 4);
        press(&w, Qt::Key_Escape);
    }
}

void TestPartners::supplierPickAndConsultar()
{
    TestDatabase db;
    addSupplier(db, 1, "ALFA", "1");
    addSupplier(db, 2, "BETA", "2");
    addSupplier(db, 3, "GAMA", "3");
    {
        Session::instance().pickMode = true;
        TFFornecedor w;
        w.PageControl1->setCurrentIndex(1);
        activate(&w);
        QCOMPARE(w.PageControl1->currentIndex(), 1);
        // Row 1 of the list is BETA; the double-click in pick mode hides the window and records
        // the pick.
        doubleClickRow(w.DBGrid1, 1);
        QVERIFY(!w.isVisible());
        QVERIFY(w.picked());
        QCOMPARE(currentText(DM->TBFORNECEDOR, "DESCRICAO"), QString("BETA"));
    }
    {
        // Consultar ends pick mode: a double-click then only shows the record tab.
        Session::instance().pickMode = true;
        TFFornecedor w;
        w.PageControl1->setCurrentIndex(1);
        activate(&w);
        // F8 switches pick mode off for the whole session.
        press(&w, Qt::Key_F8);
        QVERIFY(!Session::instance().pickMode);
        // Row 2 is GAMA, shown on the record tab without a pick.
        doubleClickRow(w.DBGrid1, 2);
        QVERIFY(w.isVisible());
        QVERIFY(!w.picked());
        QCOMPARE(w.PageControl1->currentIndex(), 0);
        QCOMPARE(w.DBEdit2->text(), QString("GAMA"));
        // F4 closes the window, and the data module's supplier table stays on GAMA.
        press(&w, Qt::Key_F4);
        QVERIFY(!w.isVisible());
        QCOMPARE(currentText(DM->TBFORNECEDOR, "DESCRICAO"), QString("GAMA")); // what the entry window takes
    }
}

void TestPartners::supplierSairInPickModeIsNoPick()
{
    TestDatabase db;
    addSupplier(db, 1, "ALFA", "1");
    Session::instance().pickMode = true;
    TFFornecedor w;
    w.PageControl1->setCurrentIndex(1);
    activate(&w);
    // Closing with F4 from the list picks nothing and leaves the session still in pick mode.
    press(&w, Qt::Key_F4);
    QVERIFY(!w.isVisible());
    QVERIFY(!w.picked());
    QVERIFY(Session::instance().pickMode);
}

TARVELO_TEST_MAIN(TestPartners)
#include "test_partners.moc"
