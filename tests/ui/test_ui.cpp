/*
 * Widget tests for the program's data-bound controls, each run against a fresh database. A test
 * builds a TestDatabase, which also sets the process-wide DM, then opens the tables it needs. It
 * lays controls in a Host window and starts it so focus events fire, then drives them with
 * simulated keys and clicks. Error boxes are not shown but recorded by the scripted dialogs, which
 * cleanup clears after every test function. Checks read both the widgets and the database, the
 * latter through the test's own committed connection, and small fixture structs bundle the layouts
 * that recur.
 */
#include "CachedLooksStyle.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBGridModel.h"
#include "DBImage.h"
#include "DBLookupComboBox.h"
#include "DBMemo.h"
#include "DBNavigator.h"
#include "DBRadioGroup.h"
#include "DataError.h"
#include "Dialogs.h"
#include "FieldHighlight.h"
#include "FieldKeys.h"
#include "Formats.h"
#include "ImageFile.h"
#include "MaskEdit.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UDM.h"
#include "UpperCase.h"
#include "WidgetTools.h"
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// A window holding the controls under test, shown and active so focus events happen.
class Host : public QWidget {
public:
    // A fixed size gives the grid and image tests a known viewport; the layout, parented to the
    // window, is owned by it.
    Host() : layout(new QVBoxLayout(this)) { resize(500, 400); }
    // Adding to the layout reparents the widget to the window, which then deletes it; the pointer
    // comes back with its own type so callers can keep using it.
    template <class W> W *add(W *w)
    {
        layout->addWidget(w);
        return w;
    }
    void start()
    {
        show();
        // Activation is awaited because without an active window, setFocus produces none of the
        // focus-in and focus-out events the edits react to.
        activateWindow();
        QApplication::setActiveWindow(this);
        QVERIFY(QTest::qWaitForWindowActive(this));
    }
    // A Save button that never takes the focus, as in the register windows.
    QPushButton *saveButton(TableCache *cache)
    {
        auto *b = add(new QPushButton(QStringLiteral("Salvar")));
        // With NoFocus the click moves no focus, so an edit holding the focus keeps it throughout
        // the save.
        b->setFocusPolicy(Qt::NoFocus);
        // Posts the cache's current row, then applies its updates; with cache as the context
        // object, Qt drops the connection when the cache is destroyed.
        QObject::connect(b, &QPushButton::clicked, cache, [cache] {
            cache->post();
            cache->applyUpdates(0);
        });
        return b;
    }
    QVBoxLayout *layout;
};

// A movement in a fresh database and an edit bound to one of its columns, with another
// control to leave the edit for and a Save button.
struct MovementField {
    // Member order matters: db is built first, so DM exists before the constructor opens
    // TBMOVIMENTACAO, and host is destroyed before db, taking its controls down first.
    TestDatabase db;
    Host host;
    DBEdit *edit = nullptr;
    QLineEdit *other = nullptr;
    QPushButton *save = nullptr;
    explicit MovementField(const QString &column)
    {
        // The quantity 5, date 2024-03-10 and time 10:30 are the values invalidValueRefused and
        // numbersReadOneWay check are untouched after a refused entry.
        db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, QUANTIDADE, DATA, HORARIO, TIPO) "
                "VALUES (1, 5, '2024-03-10', '10:30:00', 'ENTRADA')");
        DM->TBMOVIMENTACAO->open();
        edit = host.add(new DBEdit);
        edit->setDataSource(DM->DSMOVIMENTACAO, column);
        other = host.add(new QLineEdit);
        save = host.saveButton(DM->TBMOVIMENTACAO);
        // Started last, so every control exists when the window becomes active.
        host.start();
    }
};

// Types text as key presses; accented letters too (QTest's own helper takes ASCII only).
static void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        // ASCII goes through keyClick, which finds the key for the character itself.
        if (c.unicode() < 128) {
            QTest::keyClick(w, char(c.unicode()));
            continue;
        }
        // Qt's key codes for Latin-1 letters equal their upper-case code points, so ç is sent as
        // the Ç key; the event text carries the character as typed, keeping its case.
        const auto key = Qt::Key(c.toUpper().unicode());
        // A press followed by its release makes one keystroke.
        QTest::sendKeyEvent(QTest::Press, w, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, key, QString(c), Qt::NoModifier);
    }
}

class TestUi : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Runs after every test function: forgets the recorded errors and restores the standard
        // palette, which highlightColours replaces for the whole application.
        scripted().clear();
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    void typingStartsEditAndReachesDatabase();
    void typedTextKeptWhenNavigatorLeavesRow();
    void textPutByWindowIsStored();
    void rowReadAgainShowsItsText();
    void upperCase_data();
    void upperCase();
    void upperCaseOnPlainLineEdit();
    void maxLengthFromField();
    void invalidValueRefused_data();
    void invalidValueRefused();
    void boxesBelongToAWindow();
    void editShowsEditTextWhileFocused();
    void numbersReadOneWay_data();
    void numbersReadOneWay();
    void keypadDecimalKeyTypesComma();
    void maskEmptyText();
    void maskedDateStoredAndCleared();
    void memoKeepsEnterAndLimits();
    void lookupBothDirections();
    void lookupShowsNewListRowAtOnce();
    void lookupRefusalReportedNotThrown();
    void lookupTextReadAgainAtNextAction();
    void radioGroup();
    void gridFollowsCursorBothWays();
    void gridMoveRefusedKeepsCacheRow();
    void gridLargeCache();
    void highlightColours_data();
    void highlightColours();
    void looksCopiedAsDrawn();
    void fieldKeysSkipDisabled();
    void fieldKeysInListsAndMemos();
    void fieldKeysStopOnInvalidValue();
    void imageFileChecks_data();
    void imageFileChecks();
    void imageShowsBlob();
    void navigatorEnablesAtEnds();
    void setEnabledHelper();
};

// Inserts each code and name pair through the test's own connection; names are read as UTF-8 so
// accented descriptions arrive intact.
static void addGroups(TestDatabase &db, std::initializer_list<std::pair<int, const char *>> rows)
{
    for (auto [code, name] : rows)
        db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (?, ?)", {code, QString::fromUtf8(name)});
}

// One group in a fresh database and an edit bound to its description, with another
// control to leave the edit for and a Save button.
struct GroupField {
    // As in MovementField, db precedes host so DM exists before the group table is opened and
    // outlives the controls.
    TestDatabase db;
    Host host;
    DBEdit *edit = nullptr;
    QLineEdit *other = nullptr;
    QPushButton *save = nullptr;
    explicit GroupField(const char *description)
    {
        // The single group gets code 1, which the tests use in their queries.
        addGroups(db, {{1, description}});
        DM->TBGRUPO->open();
        edit = host.add(new DBEdit);
        edit->setDataSource(DM->DSGRUPO, "DESCRICAO");
        other = host.add(new QLineEdit);
        save = host.saveButton(DM->TBGRUPO);
        host.start();
    }
};

void TestUi::typingStartsEditAndReachesDatabase()
{
    GroupField f("FERRAMENTAS");
    TestDatabase &db = f.db;
    DBEdit *edit = f.edit;
    QPushButton *save = f.save;
    QCOMPARE(edit->text(), QString("FERRAMENTAS"));

    edit->setFocus();
    // Focus alone starts no editing: the cache stays in Browse until the text changes.
    QCOMPARE(DM->TBGRUPO->state(), DataSetState::Browse);
    // With everything selected, the first typed letter replaces the whole text.
    edit->selectAll();
    typeText(edit, "ferragens");
    QCOMPARE(DM->TBGRUPO->state(), DataSetState::Edit); // the first typed change started editing
    // Typed in lower case, shown in upper case: a DBEdit upper-cases unless setUpperCase(false) is
    // called.
    QCOMPARE(edit->text(), QString("FERRAGENS"));

    // Saved by a button that never takes the focus: the edit still writes its text.
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(scripted().errors().isEmpty());
    // The Save button never takes the focus, so the edit still holds it after the click.
    QVERIFY(edit->hasFocus());
    QCOMPARE(DM->TBGRUPO->state(), DataSetState::Browse);
    QCOMPARE(db.scalar("SELECT DESCRICAO FROM TGRUPO WHERE CODIGO = 1").toString(), QString("FERRAGENS"));
}

// Text typed on row 0 must be posted to the cache when the navigator moves on; it reaches the
// database only when the updates are applied.
void TestUi::typedTextKeptWhenNavigatorLeavesRow()
{
    TestDatabase db;
    addGroups(db, {{1, "A"}, {2, "B"}});
    DM->TBGRUPO->open();
    Host host;
    auto *edit = host.add(new DBEdit);
    edit->setDataSource(DM->DSGRUPO, "DESCRICAO");
    auto *nav = host.add(new DBNavigator);
    nav->setDataSource(DM->DSGRUPO);
    host.start();
    edit->setFocus();
    edit->selectAll();
    typeText(edit, "primeiro");
    QTest::mouseClick(nav->button(DBNavigator::Next), Qt::LeftButton);
    QVERIFY(scripted().errors().isEmpty());
    // recNo counts from zero: with rows A and B, Next lands on 1, the B row.
    QCOMPARE(DM->TBGRUPO->recNo(), 1);
    QCOMPARE(edit->text(), QString("B"));
    // No Save button here, so the updates are applied by hand before the database is read.
    DM->TBGRUPO->applyUpdates(0);
    QCOMPARE(db.scalar("SELECT DESCRICAO FROM TGRUPO WHERE CODIGO = 1").toString(), QString("PRIMEIRO"));
}

// Showing a row again skips edits whose text would not change; one whose text was put
// there meanwhile, or whose row changed at another workstation, shows the row again.
void TestUi::rowReadAgainShowsItsText()
{
    GroupField f("A");
    // The edit must not hold the focus, so the text set next is only shown, not entered.
    f.other->setFocus();
    QCOMPARE(f.edit->text(), QString("A"));
    f.edit->setText("perdido");
    // Data unchanged: the refresh shows the stored A again and drops the text set by code.
    DM->TBGRUPO->refresh();
    QCOMPARE(f.edit->text(), QString("A"));
    // Changed through a separate connection, as from another workstation, so the refresh must show
    // B.
    f.db.exec("UPDATE TGRUPO SET DESCRICAO = 'B' WHERE CODIGO = 1");
    DM->TBGRUPO->refresh();
    QCOMPARE(f.edit->text(), QString("B"));
}

void TestUi::textPutByWindowIsStored()
{
    TestDatabase db;
    DM->TBUSUARIO->open();
    Host host;
    auto *password = host.add(new DBEdit);
    password->setDataSource(DM->DSUSUARIO, "SENHA");
    // Passwords keep their case, so upper-casing is turned off for this edit.
    password->setUpperCase(false);
    password->setEchoMode(QLineEdit::Password);
    auto *login = host.add(new DBEdit);
    login->setDataSource(DM->DSUSUARIO, "LOGIN");
    QPushButton *save = host.saveButton(DM->TBUSUARIO);
    host.start();

    // Browsing: the text is only shown; the next row change replaces it.
    password->setText("perdido");
    // Set by code while browsing, the text does not make the edit dirty.
    QVERIFY(!password->isDirty());

    // Inserting clears the edit for the new, empty row.
    DM->TBUSUARIO->insert();
    QCOMPARE(password->text(), QString());
    // Set by code during an insert, this text must be stored though nothing was typed into the
    // password edit.
    password->setText("Segredo");
    login->setFocus();
    // The login edit keeps upper-casing, so "novo" is stored as NOVO, the value the query looks
    // for.
    typeText(login, "novo");
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(scripted().errors().isEmpty());
    QCOMPARE(db.scalar("SELECT SENHA FROM TUSUARIO WHERE LOGIN = 'NOVO'").toString(), QString("Segredo"));
}

void TestUi::upperCase_data()
{
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // With upper-casing on, accented letters convert too: ç to Ç, ã to Ã, é to É.
    QTest::newRow("accented") << true << QString::fromUtf8("ação elétrica") << QString::fromUtf8("AÇÃO ELÉTRICA");
    // With upper-casing off, an e-mail address is stored exactly as typed.
    QTest::newRow("off for e-mail") << false << QString::fromUtf8("joão@loja.com.br") << QString::fromUtf8("joão@loja.com.br");
}

void TestUi::upperCase()
{
    QFETCH(bool, upper);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestDatabase db;
    db.exec("INSERT INTO TEMPRESA (CODIGO) VALUES (1)");
    DM->TBEMPRESA->open();
    Host host;
    auto *edit = host.add(new DBEdit);
    edit->setDataSource(DM->DSEMPRESA, "EMAIL");
    edit->setUpperCase(upper);
    QPushButton *save = host.saveButton(DM->TBEMPRESA);
    host.start();
    edit->setFocus();
    typeText(edit, typed);
    // The edit already shows the converted text before anything is saved.
    QCOMPARE(edit->text(), stored);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(db.scalar("SELECT EMAIL FROM TEMPRESA").toString(), stored);
}

void TestUi::upperCaseOnPlainLineEdit()
{
    Host host;
    auto *edit = host.add(new QLineEdit);
    // Upper-casing works on any QLineEdit, not only a DBEdit.
    UpperCase::apply(edit);
    host.start();
    edit->setFocus();
    typeText(edit, QString::fromUtf8("pão"));
    QCOMPARE(edit->text(), QString::fromUtf8("PÃO"));
    UpperCase::apply(edit, false);
    QVERIFY(!UpperCase::isOn(edit));
    typeText(edit, "x");
    // After turning it off, the x goes in as typed, appended at the cursor after PÃO.
    QCOMPARE(edit->text(), QString::fromUtf8("PÃOx"));
}

void TestUi::maxLengthFromField()
{
    TestDatabase db;
    db.exec("INSERT INTO TEMPRESA (CODIGO) VALUES (1)");
    DM->TBEMPRESA->open();
    Host host;
    auto *uf = host.add(new DBEdit);
    uf->setDataSource(DM->DSEMPRESA, "UF");
    QPushButton *save = host.saveButton(DM->TBEMPRESA);
    host.start();
    // The maximum length comes from the UF field's size, 2.
    QCOMPARE(uf->maxLength(), 2);
    uf->setFocus();
    typeText(uf, "spx");
    // The third letter, x, is dropped because the edit is already full.
    QCOMPARE(uf->text(), QString("SP"));
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(db.scalar("SELECT UF FROM TEMPRESA").toString(), QString("SP"));
}

void TestUi::invalidValueRefused_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // The message quotes 12A, not 12a, because the edit upper-cases what is typed.
    QTest::newRow("number") << "QUANTIDADE" << "12a" << QString::fromUtf8("'12A' não é um número válido para o campo QUANTIDADE.");
    // A dot that groups no thousands is refused, never read as 250.
    QTest::newRow("dot as decimal point") << "QUANTIDADE" << "0.250"
                                          << QString::fromUtf8("'0.250' não é um número válido para o campo QUANTIDADE. Use a "
                                                               "vírgula para os decimais (0,250); o ponto só separa os "
                                                               "milhares, como em 2.500.");
    // Typed through the date mask, 31022024 shows as 31/02/2024, a day February never has.
    QTest::newRow("date") << "DATA" << "31022024" << QString::fromUtf8("'31/02/2024' não é uma data válida para o campo DATA.");
    // Typed through the time mask, 2599 shows as 25:99: hour and minute both out of range.
    QTest::newRow("time") << "HORARIO" << "2599" << QString::fromUtf8("'25:99' não é um horário válido para o campo HORARIO.");
}

void TestUi::invalidValueRefused()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    MovementField f(column);
    DBEdit *edit = f.edit;
    edit->setFocus();
    // Clearing and putting the cursor at 0 make masked date and time fields fill from their first
    // position.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->setCursorPosition(0);
    typeText(edit, typed);
    // Read after typing, so any mask separators are part of the text that must be kept.
    const QString shown = edit->text();

    // Leaving the field reports the value and keeps the text for correction.
    f.other->setFocus();
    QCOMPARE(scripted().errors(), QStringList{message});
    QCOMPARE(edit->text(), shown);
    QVERIFY(edit->isDirty());

    // An error box or another window taking the keyboard is no leaving of the field:
    // no second report.
    scripted().clear();
    edit->setFocus();
    // A focus-out for ActiveWindowFocusReason is what Qt sends when another window becomes active,
    // as when an error box opens; it must not validate again.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit, &away);
    QVERIFY(scripted().errors().isEmpty());
    QVERIFY(edit->isDirty());

    // Saving refuses as well; nothing reaches the row or the database.
    scripted().clear();
    QTest::mouseClick(f.save, Qt::LeftButton);
    QCOMPARE(scripted().errors(), QStringList{message});
    // The refused post leaves the cache in Edit; the test cancels it before reading the stored
    // row.
    QCOMPARE(DM->TBMOVIMENTACAO->state(), DataSetState::Edit);
    QCOMPARE(edit->text(), shown);
    DM->TBMOVIMENTACAO->cancel();
    // value(0) yields an empty list when no row comes back, so the compares fail instead of
    // indexing out of range.
    const auto row = f.db.rows("SELECT QUANTIDADE, DATA, HORARIO FROM TMOVIMENTACAO").value(0);
    QCOMPARE(row.value(0).toDouble(), 5.0);
    QCOMPARE(row.value(1).toDate(), QDate(2024, 3, 10));
    QCOMPARE(row.value(2).toTime(), QTime(10, 30));
}

void TestUi::editShowsEditTextWhileFocused()
{
    TestDatabase db;
    db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, PRECO_VENDA) VALUES (1, 'X', 1234.5)");
    DM->TBPRODUTOS->open();
    Host host;
    auto *price = host.add(new DBEdit);
    price->setDataSource(DM->DSPRODUTOS, "PRECO_VENDA");
    auto *other = host.add(new QLineEdit);
    QPushButton *save = host.saveButton(DM->TBPRODUTOS);
    host.start();
    other->setFocus();
    // Unfocused, the price is shown as currency; focused, as a plain number ready for editing.
    QCOMPARE(price->text(), Formats::currency(1234.5));
    price->setFocus();
    QCOMPARE(price->text(), Formats::number(1234.5));
    price->selectAll();
    // The new value is typed in the edit's own number format, so it is read without a dot-or-comma
    // question.
    typeText(price, Formats::number(99.25));
    other->setFocus();
    QVERIFY(scripted().errors().isEmpty());
    // Leaving the field turns the display back into currency.
    QCOMPARE(price->text(), Formats::currency(99.25));
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(db.scalar("SELECT PRECO_VENDA FROM TPRODUTO").toDouble(), 99.25);
}

// Every number field reads a typed text the one way, and shows on leaving what it read.
void TestUi::numbersReadOneWay_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    // Dots group thousands: 2.500 reads as 2500 and shows with two decimals as 2.500,00.
    QTest::newRow("thousands") << "2.500" << 2500.0 << "2.500,00";
    QTest::newRow("millions") << "1.234.567" << 1234567.0 << "1.234.567,00";
    QTest::newRow("thousands and decimals") << "1.249,9" << 1249.9 << "1.249,90";
    // The comma is the decimal point: 0,250 reads as 0.25, shown as 0,25 with the trailing zero
    // gone.
    QTest::newRow("comma") << "0,250" << 0.25 << "0,25";
    // Three decimals are kept when they carry a value: 1,125 shows unchanged.
    QTest::newRow("three decimals") << "1,125" << 1.125 << "1,125";
    QTest::newRow("negative") << "-3,5" << -3.5 << "-3,50";
    QTest::newRow("no grouping") << "2500" << 2500.0 << "2.500,00";
    // The currency prefix, as the money display shows it, is accepted and dropped when read.
    QTest::newRow("as money shows it") << "R$ 1.249,90" << 1249.9 << "1.249,90";
    // From here on the rows are refusals: a stored 5, MovementField's quantity, and an empty shown
    // text. Each puts a dot where it groups no thousands: two digits after it, one digit, a lone
    // zero before it, or four digits after it.
    QTest::newRow("dot and two digits") << "10.50" << 5.0 << "";
    QTest::newRow("dot and one digit") << "1.5" << 5.0 << "";
    QTest::newRow("leading zero group") << "0.250" << 5.0 << "";
    QTest::newRow("four digits after a dot") << "2.5000" << 5.0 << "";
}

void TestUi::numbersReadOneWay()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    MovementField f("QUANTIDADE");
    DBEdit *edit = f.edit;
    edit->setFocus();
    edit->selectAll();
    typeText(edit, typed);
    f.other->setFocus();
    // An empty shown text marks a row that must be refused.
    if (shown.isEmpty()) {
        // Refused with the advice, the text kept; the stored 5 stays.
        QCOMPARE(scripted().errors().size(), 1);
        // Compared without regard to case because the message writes "Use a vírgula".
        QVERIFY2(scripted().errors()[0].contains("use a vírgula para os decimais", Qt::CaseInsensitive),
                 qPrintable(scripted().errors()[0]));
        QCOMPARE(edit->text(), typed);
        // Cancelling drops the edit, so the database keeps the quantity 5.
        DM->TBMOVIMENTACAO->cancel();
    } else {
        QVERIFY2(scripted().errors().isEmpty(), qPrintable(scripted().errors().join('|')));
        QCOMPARE(edit->text(), shown);
        QTest::mouseClick(f.save, Qt::LeftButton);
    }
    // Both branches end here: refusals find 5, accepted rows find the value they typed.
    QCOMPARE(f.db.scalar("SELECT QUANTIDADE FROM TMOVIMENTACAO").toDouble(), stored);
}

void TestUi::keypadDecimalKeyTypesComma()
{
    TestDatabase db;
    db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, QUANTIDADE, NOTA_COMPRA, TIPO) VALUES (1, 5, 'A', 'ENTRADA')");
    DM->TBMOVIMENTACAO->open();
    Host host;
    auto *quantity = host.add(new DBEdit);
    quantity->setDataSource(DM->DSMOVIMENTACAO, "QUANTIDADE");
    auto *invoice = host.add(new DBEdit);
    invoice->setDataSource(DM->DSMOVIMENTACAO, "NOTA_COMPRA");
    host.start();
    // A keypad whose layout puts a dot on the key, and one that puts a comma.
    for (const char *key : {".", ","}) {
        quantity->setFocus();
        quantity->selectAll();
        typeText(quantity, "0");
        // KeypadModifier marks the key as coming from the numeric keypad.
        QTest::keyClick(quantity, key[0] == '.' ? Qt::Key_Period : Qt::Key_Comma, Qt::KeypadModifier);
        typeText(quantity, "25");
        QCOMPARE(quantity->text(), QString("0,25"));
    }
    // A text field keeps the dot.
    invoice->setFocus();
    invoice->selectAll();
    QTest::keyClick(invoice, Qt::Key_Period, Qt::KeypadModifier);
    // In a text field the keypad key gives its own character, the dot.
    QCOMPARE(invoice->text(), QString("."));
}

void TestUi::maskEmptyText()
{
    MaskEdit edit;
    edit.setEditMask(Formats::kDateMask);
    // An empty masked edit shows only the mask's separators and blanks, and isEmptyText tells it
    // from a filled value.
    QCOMPARE(edit.text(), Formats::kEmptyDateText);
    QVERIFY(edit.isEmptyText());
    edit.setText("10/03/2024");
    QCOMPARE(edit.text(), QString("10/03/2024"));
    QVERIFY(!edit.isEmptyText());
    edit.setText(Formats::kEmptyDateText);
    QCOMPARE(edit.text(), Formats::kEmptyDateText);
    QVERIFY(edit.isEmptyText());

    edit.show();
    edit.setFocus();
    edit.setCursorPosition(0);
    // Four digits from position 0 fill day and month; the year stays blank, giving 05/02/ and four
    // spaces.
    typeText(&edit, "0502");
    QCOMPARE(edit.text(), QString("05/02/    "));

    MaskEdit time;
    time.setEditMask(Formats::kTimeMask);
    QCOMPARE(time.text(), QString("  :  "));
    // toInputMask turns the program's masks into QLineEdit input masks.
    QCOMPARE(MaskEdit::toInputMask(Formats::kDateMask), QString("00/00/9999;_"));
    QCOMPARE(MaskEdit::toInputMask(Formats::kTimeMask), QString("09:99;_"));
}

void TestUi::maskedDateStoredAndCleared()
{
    TestDatabase db;
    // The row has no DATA, so the edit opens showing the empty date text.
    db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, TIPO) VALUES (1, 'SAIDA')");
    DM->TBMOVIMENTACAO->open();
    Host host;
    auto *date = host.add(new DBEdit);
    date->setDataSource(DM->DSMOVIMENTACAO, "DATA");
    QPushButton *save = host.saveButton(DM->TBMOVIMENTACAO);
    host.start();
    QCOMPARE(date->editMask(), Formats::kDateMask);
    QCOMPARE(date->text(), Formats::kEmptyDateText);
    date->setFocus();
    date->setCursorPosition(0);
    // Day first: 01022024 is stored as 1 February 2024.
    typeText(date, "01022024");
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(db.scalar("SELECT DATA FROM TMOVIMENTACAO").toDate(), QDate(2024, 2, 1));

    // Clearing every position stores no date.
    date->selectAll();
    QTest::keyClick(date, Qt::Key_Delete);
    QCOMPARE(date->text(), Formats::kEmptyDateText);
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(scripted().errors().isEmpty());
    // An all-blank mask is stored as NULL, with no error raised.
    QVERIFY(db.scalar("SELECT DATA FROM TMOVIMENTACAO").isNull());
}

void TestUi::memoKeepsEnterAndLimits()
{
    TestDatabase db;
    db.exec("INSERT INTO TPRODUTO (CODIGO) VALUES (1)");
    DM->TBPRODUTOS->open();
    Host host;
    auto *memo = host.add(new DBMemo);
    // OBS holds 25 characters, which the memo takes as its maximum length.
    memo->setDataSource(DM->DSPRODUTOS, "OBS"); // 25 characters
    FieldKeys::install(memo);                   // a memo keeps Enter anyway
    host.add(new QLineEdit);
    QPushButton *save = host.saveButton(DM->TBPRODUTOS);
    host.start();
    QCOMPARE(memo->maxLength(), 25);
    memo->setFocus();
    typeText(memo, QString::fromUtf8("linha um"));
    // The first typed letters put the cache in Edit, as with a DBEdit.
    QCOMPARE(DM->TBPRODUTOS->state(), DataSetState::Edit);
    // Return in a memo inserts a line break and keeps the focus.
    QTest::keyClick(memo, Qt::Key_Return);
    QVERIFY(memo->hasFocus());
    typeText(memo, QString::fromUtf8("maçã e um texto longo demais"));
    QCOMPARE(memo->toPlainText().size(), 25);
    // Worked count: LINHA UM is 8 characters and the break 1, leaving 16, which take "MAÇÃ E UM
    // TEXTO " with its trailing space; the rest is dropped.
    QCOMPARE(memo->toPlainText(), QString::fromUtf8("LINHA UM\nMAÇÃ E UM TEXTO "));
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(db.scalar("SELECT OBS FROM TPRODUTO").toString(), QString::fromUtf8("LINHA UM\nMAÇÃ E UM TEXTO "));
}

// Subgroup with a code edit and a group list on the same column.
struct SubgroupForm {
    // Callers open TBSUBGRUPO and TBGRUPO before building the form and call host.start themselves.
    Host host;
    DBEdit *code;
    DBLookupComboBox *list;
    QPushButton *save;
    SubgroupForm()
    {
        code = host.add(new DBEdit);
        code->setDataSource(DM->DSSUBGRUPO, "GRUPO");
        list = host.add(new DBLookupComboBox);
        list->setDataSource(DM->DSSUBGRUPO, "GRUPO");
        // The list shows DESCRICAO for the group rows and writes their CODIGO into the subgroup's
        // GRUPO.
        list->setListSource(DM->DSGRUPO, "CODIGO", "DESCRICAO");
        save = host.saveButton(DM->TBSUBGRUPO);
    }
};

void TestUi::lookupBothDirections()
{
    TestDatabase db;
    addGroups(db, {{1, "FERRAMENTAS"}, {2, "ELETRICA"}});
    db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (1, 'MARTELOS', 1)");
    DM->TBSUBGRUPO->open();
    DM->TBGRUPO->open();
    SubgroupForm f;
    // FieldKeys on the code edit makes Return move on to the list, which the test checks.
    FieldKeys::install(f.code);
    f.host.start();
    QCOMPARE(f.list->count(), 2);
    // The subgroup's group 1 is shown by its description.
    QCOMPARE(f.list->currentText(), QString("FERRAMENTAS"));

    // Typing a code in the edit changes the entry the list shows.
    f.code->setFocus();
    f.code->selectAll();
    typeText(f.code, "2");
    // Return moves on, and the list must then show group 2 and hold the focus.
    QTest::keyClick(f.code, Qt::Key_Return);
    QCOMPARE(f.list->currentText(), QString("ELETRICA"));
    QVERIFY(f.list->hasFocus());

    // A code that names no group leaves the list empty.
    f.code->setFocus();
    f.code->selectAll();
    typeText(f.code, "9");
    QTest::keyClick(f.code, Qt::Key_Return);
    // Code 9 names no group, so the list selects no entry rather than keeping the old one.
    QCOMPARE(f.list->currentIndex(), -1);
    QCOMPARE(f.list->currentText(), QString());

    // Choosing in the list fills the code.
    f.list->setFocus();
    // From no entry, Down selects the first, group 1, and fills the code edit with 1; a second
    // Down gives 2.
    QTest::keyClick(f.list, Qt::Key_Down);
    QCOMPARE(f.list->currentText(), QString("FERRAMENTAS"));
    QCOMPARE(f.code->text(), QString("1"));
    QTest::keyClick(f.list, Qt::Key_Down);
    QCOMPARE(f.code->text(), QString("2"));
    QTest::mouseClick(f.save, Qt::LeftButton);
    QVERIFY(scripted().errors().isEmpty());
    QCOMPARE(db.scalar("SELECT GRUPO FROM TSUBGRUPO").toInt(), 2);
}

// The list's text does not fit the two-character UF, so setting it must fail and be reported, not
// thrown out of the signal.
void TestUi::lookupRefusalReportedNotThrown()
{
    TestDatabase db;
    addGroups(db, {{1, "FERRAMENTAS"}});
    db.exec("INSERT INTO TCLIENTE (CODIGO, NOME, UF) VALUES (1, 'ANA', 'SP')");
    DM->TBCLIENTE->open();
    DM->TBGRUPO->open();
    Host host;
    auto *list = host.add(new DBLookupComboBox);
    list->setDataSource(DM->DSCLIENTE, "UF"); // two characters: the list's text does not fit
    list->setListSource(DM->DSGRUPO, "DESCRICAO", "DESCRICAO");
    host.start();
    // The failure is shown in the error box by the handler itself, not thrown through
    // the combo box's signal.
    emit list->activated(0);
    QCOMPARE(scripted().errors().size(), 1);
    QVERIFY2(scripted().errors().first().contains("UF"), qPrintable(scripted().errors().first()));
    // The field keeps its SP after the refusal.
    QCOMPARE(DM->TBCLIENTE->fieldByName("UF")->asString(), QString("SP"));

    // The row shown a moment before, in the same turn of the event loop: the refused pick
    // still goes back to the field's entry.
    DM->TBCLIENTE->refresh();
    list->setCurrentIndex(0);
    emit list->activated(0);
    // Back to the field's entry: SP matches no group description, so the list shows none.
    QCOMPARE(list->currentIndex(), -1);
}

// A list read by pages reads the entry of a bound value beyond the pages read by its key:
// a name changed at another workstation shows at the user's next action.
void TestUi::lookupTextReadAgainAtNextAction()
{
    TestDatabase db;
    db.exec("EXECUTE BLOCK AS DECLARE I INTEGER = 2; BEGIN WHILE (I <= 201) DO BEGIN "
            "INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (:I, 'A' || :I); I = I + 1; END END");
    addGroups(db, {{1, "FERRAMENTAS"}}); // after the first page of 200 by name
    db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (1, 'MARTELOS', 1)");
    db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (2, 'AVULSOS', NULL)");
    DM->TBSUBGRUPO->open();
    Host host;
    auto *list = host.add(new DBLookupComboBox);
    list->setDataSource(DM->DSSUBGRUPO, "GRUPO");
    // The list reads TGRUPO by pages through the connection, not from a cache.
    list->setListPages(DM->SQLConnection1, "TGRUPO", "CODIGO", "DESCRICAO");
    host.start();
    // Group 1 lies beyond the first page, yet its text is found by its key.
    QCOMPARE(list->shownText(), QString("FERRAMENTAS"));
    db.exec("UPDATE TGRUPO SET DESCRICAO = 'MARRETAS' WHERE CODIGO = 1");
    // Queued events run before the refresh, as they would between two user actions.
    QCoreApplication::processEvents();
    DM->TBSUBGRUPO->refresh();
    QCOMPARE(list->shownText(), QString("MARRETAS"));

    // A row without a group shows no entry, not the first one of the list.
    DM->TBSUBGRUPO->next();
    QCOMPARE(DM->TBSUBGRUPO->fieldByName("CODIGO")->asInteger(), 2);
    // Subgroup 2 has a NULL group, so nothing is selected.
    QCOMPARE(list->currentIndex(), -1);
    QCOMPARE(list->shownText(), QString());
}

void TestUi::lookupShowsNewListRowAtOnce()
{
    TestDatabase db;
    addGroups(db, {{1, "FERRAMENTAS"}});
    db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (1, 'FIOS', 3)");
    DM->TBSUBGRUPO->open();
    DM->TBGRUPO->open();
    // Sorting by DESCRICAO makes the new group's place in the list depend on its name.
    DM->OrdenarDataSet(DM->TBGRUPO, "DESCRICAO");
    SubgroupForm f;
    f.host.start();
    // Subgroup 1 points to group 3, which does not exist yet, so nothing is selected.
    QCOMPARE(f.list->currentIndex(), -1); // group 3 does not exist yet

    // Another window adds group 3 to the shared cache.
    TableCache *groups = DM->TBGRUPO;
    groups->insert();
    groups->fieldByName("CODIGO")->setValue(3);
    groups->fieldByName("DESCRICAO")->setValue("CABOS");
    groups->post();
    groups->applyUpdates(0);
    // The list follows the cache without a refresh: FERRAMENTAS plus the new group.
    QCOMPARE(f.list->count(), 2);
    // CABOS sorts before FERRAMENTAS.
    QCOMPARE(f.list->itemText(0), QString("CABOS")); // in the cache's order
    // The subgroup's group 3 now exists, so the list selects it at once.
    QCOMPARE(f.list->currentText(), QString("CABOS"));
    QCOMPARE(f.list->keyValue().toInt(), 3);
}

void TestUi::radioGroup()
{
    TestDatabase db;
    db.exec("INSERT INTO TUSUARIO (LOGIN, SENHA, TIPO) VALUES ('ANA', 'X', 'USUARIO')");
    db.exec("INSERT INTO TUSUARIO (LOGIN, SENHA, TIPO) VALUES ('BIA', 'X', NULL)");
    DM->TBUSUARIO->open();
    DM->OrdenarDataSet(DM->TBUSUARIO, "LOGIN");
    Host host;
    auto *group = host.add(new DBRadioGroup(QString::fromUtf8("Tipo de Usuário: ")));
    group->setColumns(2);
    group->setItems({"ADMINISTRADOR", "USUARIO"});
    // Values are matched to the field's text; the item list gives the button captions.
    group->setValues({"ADMINISTRADOR", "USUARIO"});
    group->setDataSource(DM->DSUSUARIO, "TIPO");
    QPushButton *save = host.saveButton(DM->TBUSUARIO);
    host.start();
    QVERIFY(DM->TBUSUARIO->locate("LOGIN", "ANA")); // ANA, BIA, then the built-in MASTER
    // ANA's type USUARIO is the second value, index 1.
    QCOMPARE(group->itemIndex(), 1);
    QVERIFY(group->button(1)->isChecked());
    DM->TBUSUARIO->next();
    QCOMPARE(group->itemIndex(), -1); // no type: nothing checked
    QVERIFY(!group->button(0)->isChecked() && !group->button(1)->isChecked());

    // Clicking a button writes its value and starts editing, with no text typed.
    QTest::mouseClick(group->button(0), Qt::LeftButton);
    QCOMPARE(DM->TBUSUARIO->state(), DataSetState::Edit);
    QCOMPARE(DM->TBUSUARIO->fieldByName("TIPO")->asString(), QString("ADMINISTRADOR"));
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(db.scalar("SELECT TIPO FROM TUSUARIO WHERE LOGIN = 'BIA'").toString(), QString("ADMINISTRADOR"));
    DM->TBUSUARIO->prior();
    // Back on ANA, the group follows the cursor again.
    QCOMPARE(group->itemIndex(), 1);
}

void TestUi::gridFollowsCursorBothWays()
{
    TestDatabase db;
    addGroups(db, {{1, "AREIA"}, {2, "BRITA"}, {3, "CAL"}, {4, "CIMENTO"}, {5, "TIJOLO"}});
    TableCache *t = DM->TBGRUPO;
    t->open();
    // The filter keeps the rows whose description holds a t in any case: BRITA, CIMENTO and
    // TIJOLO.
    t->setFilter("UPPER(DESCRICAO) LIKE UPPER('%t%')"); // BRITA, CIMENTO, TIJOLO
    t->setFiltered(true);
    Host host;
    auto *grid = host.add(new DBGrid);
    grid->setDataSource(DM->DSGRUPO);
    grid->addColumn("CODIGO", QString::fromUtf8("CÓDIGO"));
    grid->addColumn("DESCRICAO", QString::fromUtf8("DESCRIÇÃO"));
    QSignalSpy dbl(grid, &DBGrid::dblClick);
    QSignalSpy keys(grid, &DBGrid::keyDown);
    host.start();
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("DESCRIÇÃO"));
    // The cache starts on its first row, which the grid selects.
    QCOMPARE(grid->selectedRow(), 0);

    // Clicking a row moves the cache.
    const QModelIndex third = grid->model()->index(2, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(third).center());
    // recNo counts within the filtered rows, so TIJOLO is 2, not 4.
    QCOMPARE(t->recNo(), 2);
    QCOMPARE(t->fieldByName("DESCRICAO")->asString(), QString("TIJOLO"));
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(t->fieldByName("DESCRICAO")->asString(), QString("CIMENTO"));

    // Moving the cache selects the row.
    t->first();
    QCOMPARE(grid->selectedRow(), 0);
    // Code 5 is TIJOLO, the filtered view's third row.
    QVERIFY(t->locate("CODIGO", 5));
    QCOMPARE(grid->selectedRow(), 2);
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 1);

    // Windows hear Enter and double-clicks.
    QTest::keyClick(grid, Qt::Key_Return);
    // Two keyDown signals: the earlier Up and this Return.
    QCOMPARE(keys.size(), 2);
    QCOMPARE(keys.last().at(0).toInt(), int(Qt::Key_Return));
    // Double-clicked on the same TIJOLO cell.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(third).center());
    QCOMPARE(dbl.size(), 1);

    // Filter off: all rows, the current row still selected.
    t->setFiltered(false);
    QCOMPARE(grid->model()->rowCount(), 5);
    // TIJOLO is now at index 4 of the five rows, and the selection follows the cache there.
    QCOMPARE(grid->selectedRow(), t->recNo());
}

void TestUi::gridMoveRefusedKeepsCacheRow()
{
    TestDatabase db;
    DM->TBUSUARIO->open();
    db.exec("INSERT INTO TUSUARIO (LOGIN, SENHA, TIPO) VALUES ('ANA', 'X', 'USUARIO')");
    // The row was inserted after the table was opened, so a refresh is needed to read it.
    DM->TBUSUARIO->refresh();
    DM->OrdenarDataSet(DM->TBUSUARIO, "LOGIN"); // ANA, MASTER
    DM->TBUSUARIO->first();
    Host host;
    auto *grid = host.add(new DBGrid);
    grid->setDataSource(DM->DSUSUARIO);
    grid->addColumn("LOGIN", "Login");
    host.start();
    QCOMPARE(grid->selectedRow(), 0);

    // A new account without login cannot be posted, so the grid cannot leave it.
    DM->TBUSUARIO->insert();
    DM->TBUSUARIO->fieldByName("SENHA")->setValue("X");
    const QModelIndex second = grid->model()->index(1, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
    QCoreApplication::processEvents(); // the grid goes back to the cache's row once the click is over
    QCOMPARE(scripted().errors(), QStringList{"O campo 'LOGIN' precisa ser preenchido."});
    // The refused post leaves the cache inserting, the new row still current.
    QCOMPARE(DM->TBUSUARIO->state(), DataSetState::Insert);
    QCOMPARE(grid->selectedRow(), DM->TBUSUARIO->recNo());
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 1);
    // Exactly one row selected, the one the cache is on.
    QCOMPARE(grid->selectionModel()->selectedRows().value(0).row(), DM->TBUSUARIO->recNo());
}

void TestUi::gridLargeCache()
{
    TestDatabase db;
    // One hundred thousand groups, inserted in a single server-side loop.
    db.exec("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 100000) DO BEGIN "
            "INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (:i, 'GRUPO ' || :i); i = i + 1; END END");
    TableCache *t = DM->TBGRUPO;
    t->open();
    Host host;
    auto *grid = host.add(new DBGrid);
    grid->setDataSource(DM->DSGRUPO);
    grid->addColumn("CODIGO");
    grid->addColumn("DESCRICAO");
    host.start();
    QCOMPARE(grid->model()->rowCount(), 100000);
    t->last();
    // last moves to index 99999, and the grid selects it.
    QCOMPARE(grid->selectedRow(), 99999);
    // The row in mid-viewport is past 99000 only if the grid scrolled to the selection.
    QVERIFY(grid->rowAt(grid->viewport()->height() / 2) > 99000); // scrolled to it
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    // Ctrl+Home moves the cache itself back to its first row.
    QCOMPARE(t->recNo(), 0);
}

void TestUi::highlightColours_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("standard scheme") << false;
    QTest::newRow("dark scheme") << true;
}

// The largest difference of one colour channel between two images of the same size.
static int mostApart(const QImage &a, const QImage &b)
{
    // 256 exceeds any channel difference, which runs from 0 to 255, so images of different sizes
    // fail every threshold.
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Compares red, green and blue only; alpha is ignored.
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

// Line edit frames, tab frames, buttons and list texts are copied from a cache: each look, drawn and
// copied, is what the style itself draws, whatever was drawn before it.
void TestUi::looksCopiedAsDrawn()
{
    // The plain Fusion style gives the reference drawing; the widgets do not own it, so it must
    // outlive the loop.
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    CachedLooksStyle copied(QStyleFactory::create(QStringLiteral("Fusion")));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit(QStringLiteral("ABC"));
    auto *button = new QPushButton(QStringLiteral("Salvar"));
    auto *list = new QComboBox;
    list->addItems({QStringLiteral("Salvar"), QStringLiteral("Sair")});
    auto *tabs = new QTabWidget;
    tabs->addTab(new QWidget, QStringLiteral("Cadastro"));
    tabs->addTab(new QWidget, QStringLiteral("Consulta"));
    layout->addWidget(edit);
    layout->addWidget(button);
    layout->addWidget(list);
    layout->addWidget(tabs);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The loops cover 4 widgets, 2 sizes, focus on and off, enabled and disabled, 2 base colours
    // and 2 texts: 128 combinations, each drawn after the one before.
    for (QWidget *w : std::initializer_list<QWidget *>{edit, button, list, tabs})
        for (const QSize size : {QSize(120, 24), QSize(80, 21)})
            for (const bool focused : {true, false})
                for (const bool enabled : {true, false})
                    for (const QColor base : {QColor(Qt::white), QColor(255, 255, 225)})
                        for (const char *text : {"Salvar", "Sair"}) {
                        w->setFixedSize(w == tabs ? size * 3 : size); // room for a page under the tabs
                        w->setEnabled(enabled);
                        // A disabled widget cannot take the focus, so focus is requested only when
                        // enabled.
                        if (focused && enabled)
                            w->setFocus();
                        else
                            w->clearFocus();
                        button->setText(QString::fromLatin1(text));
                        list->setCurrentText(QString::fromLatin1(text));
                        // Salvar has a and l as its second and third letters and selects the first
                        // tab; Sair has a and i and selects the second.
                        tabs->setCurrentIndex(text[1] == 'a' && text[2] == 'l' ? 0 : 1);
                        QPalette p = w->palette();
                        p.setColor(QPalette::Base, base);
                        p.setColor(QPalette::Button, base);
                        // darker(110) makes the window colour about a tenth darker than the base,
                        // so panel and field differ.
                        p.setColor(QPalette::Window, base.darker(110));
                        w->setPalette(p);
                        w->setStyle(plain.get());
                        const QImage drawn = w->grab().toImage();
                        w->setStyle(&copied);
                        // Grabbed twice through the copying style; both must match the plain
                        // drawing, the second after the first has already been drawn through it.
                        const QImage first = w->grab().toImage();
                        const QImage again = w->grab().toImage();
                        // Laying the copy over the panel may round a translucent pixel a
                        // level or two apart; anything misplaced or of another look is far.
                        QVERIFY(mostApart(first, drawn) <= 2);
                        QVERIFY(mostApart(again, drawn) <= 2);
                        }
}

void TestUi::highlightColours()
{
    QFETCH(bool, dark);
    // The dark scheme changes window, base and text colours; the standard one only the tooltip
    // colour.
    QPalette palette = QApplication::style()->standardPalette();
    if (dark) {
        palette.setColor(QPalette::Window, QColor(40, 40, 40));
        palette.setColor(QPalette::Base, QColor(30, 30, 30));
        palette.setColor(QPalette::Text, QColor(230, 230, 230));
        palette.setColor(QPalette::ToolTipBase, QColor(60, 60, 60));
    } else {
        palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    }
    QApplication::setPalette(palette);
    const QColor yellow(255, 255, 225), white(255, 255, 255);
    // The focus colour stays pale yellow in both schemes, even when the tooltip colour differs
    // from it.
    QCOMPARE(FieldHighlight::focusColor(), yellow);

    Host host;
    auto *a = host.add(new QLineEdit);
    auto *b = host.add(new DBEdit);
    auto *list = host.add(new QComboBox);
    FieldHighlight::install(a);
    FieldHighlight::install(b);
    FieldHighlight::install(list);
    // Installing alone gives the field a white base, before any focus.
    QCOMPARE(a->palette().color(QPalette::Base), white);
    host.start();
    // The list takes the focus first, so a starts unfocused.
    list->setFocus();
    QCOMPARE(a->palette().color(QPalette::Base), white);
    a->setFocus();
    QCOMPARE(a->palette().color(QPalette::Base), yellow);
    // Black text on the yellow base keeps the field readable in the dark scheme.
    QCOMPARE(a->palette().color(QPalette::Text), QColor(Qt::black));
    b->setFocus();
    QCOMPARE(a->palette().color(QPalette::Base), white); // white, not the scheme's base colour
    QCOMPARE(b->palette().color(QPalette::Base), yellow);
    list->setFocus();
    QCOMPARE(b->palette().color(QPalette::Base), white);
    // A combo box is highlighted through its Button colour rather than Base.
    QCOMPARE(list->palette().color(QPalette::Button), yellow);
}

// Edits a, b (disabled), c, a list, a memo and a last edit, in tab order.
struct KeysForm {
    Host host;
    QLineEdit *a, *b, *c, *last;
    QComboBox *list;
    DBMemo *memo;
    // Widgets are created in tab order, with a no-focus button between memo and last.
    KeysForm(int listOptions = FieldKeys::None)
    {
        a = host.add(new QLineEdit);
        b = host.add(new QLineEdit);
        c = host.add(new QLineEdit);
        list = host.add(new QComboBox);
        list->addItems({"UM", "DOIS", "TRES"});
        memo = host.add(new DBMemo);
        auto *button = host.add(new QPushButton("Salvar"));
        button->setFocusPolicy(Qt::NoFocus);
        last = host.add(new QLineEdit);
        b->setEnabled(false);
        // FieldKeys goes on the four edits and, with listOptions, on the list; the memo gets none.
        FieldKeys::install({a, b, c, last});
        FieldKeys::install(list, listOptions);
    }
};

void TestUi::fieldKeysSkipDisabled()
{
    KeysForm f;
    f.host.start();
    f.a->setFocus();
    QTest::keyClick(f.a, Qt::Key_Return);
    // Return moves forward past the disabled b, straight to c.
    QVERIFY(f.c->hasFocus()); // b is disabled
    QTest::keyClick(f.c, Qt::Key_Up);
    QVERIFY(f.a->hasFocus());
    QTest::keyClick(f.a, Qt::Key_Down);
    QVERIFY(f.c->hasFocus());
    // The keypad's Enter moves on like Return.
    QTest::keyClick(f.c, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(f.list->hasFocus());

    f.b->setEnabled(true);
    f.a->setFocus();
    QTest::keyClick(f.a, Qt::Key_Down);
    QVERIFY(f.b->hasFocus());
    f.c->setVisible(false);
    QTest::keyClick(f.b, Qt::Key_Down);
    // Once c is hidden, Down from b skips it.
    QVERIFY(f.list->hasFocus()); // hidden c skipped
}

void TestUi::fieldKeysInListsAndMemos()
{
    KeysForm f(FieldKeys::BackspaceMovesBack);
    f.host.start();
    f.list->setFocus();
    // In a list, Down and Up change the choice instead of moving the focus.
    QTest::keyClick(f.list, Qt::Key_Down); // keeps choosing
    QVERIFY(f.list->hasFocus());
    QCOMPARE(f.list->currentIndex(), 1);
    QTest::keyClick(f.list, Qt::Key_Up);
    QCOMPARE(f.list->currentIndex(), 0);
    // With BackspaceMovesBack, Backspace in the list goes back to the previous field.
    QTest::keyClick(f.list, Qt::Key_Backspace);
    QVERIFY(f.c->hasFocus());
    f.list->setFocus();
    QTest::keyClick(f.list, Qt::Key_Return);
    QVERIFY(f.memo->hasFocus());
    QTest::keyClick(f.memo, Qt::Key_Return); // a new line, not the next field
    QVERIFY(f.memo->hasFocus());
    QCOMPARE(f.memo->toPlainText(), QString("\n"));
    QTest::keyClick(f.memo, Qt::Key_Tab);
    // Tab follows Qt's own chain, which leaves out the NoFocus button.
    QVERIFY(f.last->hasFocus()); // the no-focus button is skipped
    // Up in last returns to the memo, which took no FieldKeys itself.
    QTest::keyClick(f.last, Qt::Key_Up);
    QVERIFY(f.memo->hasFocus());
}

void TestUi::fieldKeysStopOnInvalidValue()
{
    TestDatabase db;
    db.exec("INSERT INTO TPRODUTO (CODIGO, ESTOQUE_MINIMO) VALUES (1, 2)");
    DM->TBPRODUTOS->open();
    Host host;
    auto *min = host.add(new DBEdit);
    min->setDataSource(DM->DSPRODUTOS, "ESTOQUE_MINIMO");
    auto *next = host.add(new QLineEdit);
    FieldKeys::install(min);
    host.start();
    min->setFocus();
    min->selectAll();
    typeText(min, "x");
    QTest::keyClick(min, Qt::Key_Return);
    // Return validates first: x is no number, so one error is recorded.
    QCOMPARE(scripted().errors().size(), 1);
    QVERIFY(min->hasFocus()); // stays for correction
    scripted().clear();
    min->selectAll();
    typeText(min, "7");
    QTest::keyClick(min, Qt::Key_Return);
    QVERIFY(scripted().errors().isEmpty());
    QVERIFY(next->hasFocus());
    // The value reaches the cache's field; nothing has been applied to the database.
    QCOMPARE(DM->TBPRODUTOS->fieldByName("ESTOQUE_MINIMO")->asFloat(), 7.0);
}

void TestUi::imageFileChecks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    const QString notPicture = QString::fromUtf8("não é uma imagem PNG, JPEG ou BMP válida");
    // An empty message means the file must be accepted unchanged.
    QTest::newRow("small bitmap") << "ok" << QString();
    QTest::newRow("9 MiB") << "big" << QString::fromUtf8("grande demais (9,0 MB)");
    QTest::newRow("text renamed") << "text" << notPicture;
    // These files carry a .bmp name with PNG or JPEG data, and they are accepted: the name does
    // not decide.
    QTest::newRow("PNG under a .bmp name") << "png" << QString();
    QTest::newRow("JPEG under a .bmp name") << "jpeg" << QString();
    QTest::newRow("broken bitmap") << "truncated" << notPicture;
    QTest::newRow("cut PNG") << "cut png" << notPicture;
    QTest::newRow("cut JPEG") << "cut jpeg" << notPicture;
    QTest::newRow("GIF") << "gif" << notPicture;
    QTest::newRow("5000 wide") << "wide" << QString::fromUtf8("mede 5000 x 10 pixels; o limite é de 4096 x 4096 pixels");
    // No branch below writes this kind, so the path does not exist.
    QTest::newRow("missing") << "missing" << QString::fromUtf8("Não foi possível ler o arquivo");
}

void TestUi::imageFileChecks()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath("logo.bmp");
    // A solid fill at the given size, saved below in the chosen format.
    auto image = [](int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(10, 120, 200));
        return img;
    };
    if (kind == "ok" || kind == "truncated") {
        QVERIFY(image(40, 20).save(path, "BMP"));
        if (kind == "truncated") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(60)); // header only
        }
    } else if (kind == "big") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 9 × 1024 × 1024 = 9437184 bytes starting with BM, so the size check refuses it, reported
        // as 9,0 MB.
        QByteArray bytes(9 * 1024 * 1024, 'x');
        bytes.replace(0, 2, "BM");
        f.write(bytes);
    } else if (kind == "text") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Este arquivo é um texto.\n");
    } else if (kind == "png" || kind == "jpeg" || kind.startsWith("cut")) {
        // Each pixel's colour depends on its position, so the saved image is more than one flat
        // colour.
        QImage noisy = image(64, 48);
        for (int y = 0; y < noisy.height(); ++y)
            for (int x = 0; x < noisy.width(); ++x)
                noisy.setPixelColor(x, y, QColor((x * 37 + y * 11) % 256, (x * y) % 256, (x + y * 7) % 256));
        // "cut png" ends with png and is saved as PNG; "jpeg" and "cut jpeg" are saved as JPEG.
        QVERIFY(noisy.save(path, kind.endsWith("png") ? "PNG" : "JPEG"));
        if (kind.startsWith("cut")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Keeps two thirds of the bytes, so the file ends partway through the image.
            QVERIFY(f.resize(f.size() * 2 / 3));
        }
    } else if (kind == "gif") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13));
    } else if (kind == "wide") {
        QVERIFY(image(5000, 10).save(path, "BMP"));
    }
    if (message.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // An accepted file comes back byte for byte as stored on disk.
        QCOMPARE(ImageFile::readPictureChecked(path), f.readAll());
        return;
    }
    try {
        ImageFile::readPictureChecked(path);
        QFAIL("accepted");
    } catch (const DataError &e) {
        // A refusal is a DataError whose message gives the reason and names the file.
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        QVERIFY(e.message().contains("logo.bmp"));
    }
}

void TestUi::imageShowsBlob()
{
    TestDatabase db;
    db.exec("INSERT INTO TEMPRESA (CODIGO) VALUES (1)");
    DM->TBEMPRESA->open();
    Host host;
    auto *logo = host.add(new DBImage);
    logo->setDataSource(DM->DSEMPRESA, "LOGO");
    QSignalSpy clicks(logo, &DBImage::clicked);
    host.start();
    // The LOGO field starts empty, so there is no picture.
    QVERIFY(logo->image().isNull());

    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    // Only the size matters here; the pixels are never filled.
    QImage(30, 15, QImage::Format_RGB32).save(&buffer, "BMP");
    DM->TBEMPRESA->fieldByName("LOGO")->setValue(bmp);
    // Setting the field's value shows the picture at once.
    QCOMPARE(logo->image().size(), QSize(30, 15));
    // In its own proportions, as large as the control holds, centred.
    logo->setFixedSize(120, 120);
    // Worked example: a 30 × 15 picture has ratio 2:1, so in a square control it fills the
    // contents width and takes half that height, centred vertically.
    const QRect shown = logo->pictureRect();
    QCOMPARE(shown.width(), logo->contentsRect().width());
    QCOMPARE(shown.height(), shown.width() / 2);
    QCOMPARE(shown.center().y(), logo->contentsRect().center().y());
    DM->TBEMPRESA->post();
    DM->TBEMPRESA->applyUpdates(0);
    // The stored blob is exactly the bytes given.
    QCOMPARE(db.scalar("SELECT LOGO FROM TEMPRESA").toByteArray(), bmp);
    QTest::mouseClick(logo, Qt::LeftButton);
    QCOMPARE(clicks.size(), 1);

    DM->TBEMPRESA->close();
    // Closing the table clears the picture.
    QVERIFY(logo->image().isNull());
}

void TestUi::navigatorEnablesAtEnds()
{
    TestDatabase db;
    Host host;
    auto *nav = host.add(new DBNavigator);
    nav->setDataSource(DM->DSCENTRO);
    host.start();
    // One digit per button, in the order First, Prior, Next and Last, 1 for enabled.
    auto enabled = [nav] {
        QString s;
        for (auto b : {DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last})
            s += nav->button(b)->isEnabled() ? '1' : '0';
        return s;
    };
    QCOMPARE(enabled(), QString("0000")); // closed
    DM->TBCENTRO->open();
    QCOMPARE(enabled(), QString("0000")); // empty
    // Closed before inserting, so the next open reads the three rows.
    DM->TBCENTRO->close();
    db.exec("INSERT INTO CENTRO_CUSTO (CODIGO, DESCRICAO) VALUES (1, 'A')");
    db.exec("INSERT INTO CENTRO_CUSTO (CODIGO, DESCRICAO) VALUES (2, 'B')");
    db.exec("INSERT INTO CENTRO_CUSTO (CODIGO, DESCRICAO) VALUES (3, 'C')");
    DM->TBCENTRO->open();
    // On the first row only Next and Last can move.
    QCOMPARE(enabled(), QString("0011"));
    QTest::mouseClick(nav->button(DBNavigator::Next), Qt::LeftButton);
    QCOMPARE(DM->TBCENTRO->recNo(), 1);
    QCOMPARE(enabled(), QString("1111"));
    QTest::mouseClick(nav->button(DBNavigator::Last), Qt::LeftButton);
    QCOMPARE(DM->TBCENTRO->recNo(), 2);
    // On the last row only First and Prior can move.
    QCOMPARE(enabled(), QString("1100"));
    // Navigator buttons take no focus, so an edit keeps it while they are clicked.
    QCOMPARE(nav->button(DBNavigator::First)->focusPolicy(), Qt::NoFocus);
    nav->setEnabled(false);
    QVERIFY(!nav->button(DBNavigator::First)->isEnabled() || !nav->isEnabled());
}

void TestUi::setEnabledHelper()
{
    QLineEdit a, b;
    // The null entry is passed over along with the real widgets.
    WidgetTools::setEnabled({&a, &b, nullptr}, false);
    QVERIFY(!a.isEnabled() && !b.isEnabled());
    // Only the widgets listed change; b stays disabled.
    WidgetTools::setEnabled(QList<QWidget *>{&a}, true);
    QVERIFY(a.isEnabled() && !b.isEnabled());
}

// Expands to this program's main, running TestUi's slots.
TARVELO_TEST_MAIN(TestUi)
// A box shown without a parent still belongs to a window (the active one), so closing it
// is never taken for the last window closing; nor does closing any window end the
// program by itself.
void TestUi::boxesBelongToAWindow()
{
    // Closing windows never quits the program on its own.
    QVERIFY(!qApp->quitOnLastWindowClosed());
    QDialog window;
    window.show();
    QApplication::setActiveWindow(&window);
    // Lets the activation be delivered before the active window is asked for.
    QCoreApplication::processEvents();
    // With no parent given, a box is parented to the active window; a given parent is used as is.
    QCOMPARE(Dialogs::parentFor(nullptr), &window);
    QWidget given;
    QCOMPARE(Dialogs::parentFor(&given), &given);

    // The real box, closed as the user closes it.
    QWidget *parentOfBox = &given;
    // A zero timer fires once the box's own event loop runs, which then finds the visible box,
    // records its parent and closes it so error returns.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                parentOfBox = box->parentWidget();
                box->close();
            }
    });
    // The real dialogs, not the scripted ones, so an actual box opens.
    QtDialogs().error(nullptr, QStringLiteral("Falha sem janela"));
    QCOMPARE(parentOfBox, &window);
}
#include "test_ui.moc"
