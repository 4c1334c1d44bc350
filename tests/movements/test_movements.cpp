/*
 * Drives the stock entry and exit windows, the movement query and the movement report the way a
 * user would, with simulated keys, scans and clicks against a fresh TestDatabase in each test. It
 * then checks the stored rows, the product stock and the messages shown. The helpers in the
 * anonymous namespace insert products and movements with bound SQL parameters, read stock back and
 * open an entry or exit window already shown and active. Messages and modal windows go through
 * scripted(), which records the texts shown and hands out pushed answers. Every slot relies on
 * init having emptied scripted() and reset the Session before it runs.
 */
#include "BackgroundColour.h"
#include "Connection.h"
#include "Placeholders.h"
#include "Transaction.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBLookupComboBox.h"
#include "DBNavigator.h"
#include "FieldHighlight.h"
#include "Formats.h"
#include "MaskEdit.h"
#include "MovementPeriod.h"
#include "PickWindows.h"
#include "ProductCodeEdit.h"
#include "SchemaUpgrade.h"
#include "Session.h"
#include "TableCache.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UConsultaMovimentacoes.h"
#include "UDM.h"
#include "RadioGroup.h"
#include "UEntrada.h"
#include "UFiltroMovimentacoes.h"
#include "URelatorioMovimentacoes.h"
#include "UProdutos.h"
#include "USaida.h"
#include <QComboBox>
#include <QElapsedTimer>
#include <QScreen>
#include <QLabel>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <memory>

namespace {

// Barcode stored on the product that addScrew inserts. scan() types it into a product field, and
// the tests expect it to resolve to that product's code.
const QString kBarcode = QStringLiteral("7891234560012");

// Builds the exact over-maximum question expected after an entry. %1 is the stock after posting
// and %2 the maximum, both with the unit, as in "15 UN" and "12 UN". The text is compared whole
// with QCOMPARE, so the "\r" break and every accent must match the window's message.
QString maximumQuestion(const QString &stock, const QString &maximum)
{
    return QStringLiteral("Caso Confirme esta Entrada você estará ultrapassando o estoque máximo para este produto: "
                          "o estoque de PARAFUSO 6MM ficará em %1 e o máximo é %2.\r"
                          "Você confirma esta entrada de produto mesmo assim?")
        .arg(stock, maximum);
}

// Same as maximumQuestion for an exit that leaves the stock under its minimum. For example, 20
// minus 10 against a minimum of 12 gives "10 UN" and "12 UN".
QString minimumQuestion(const QString &stock, const QString &minimum)
{
    return QStringLiteral("Caso Confirme esta Saída você estará indo abaixo do estoque mínimo para este produto: "
                          "o estoque de PARAFUSO 6MM ficará em %1 e o mínimo é %2.\r"
                          "Você confirma esta saída de produto mesmo assim?")
        .arg(stock, minimum);
}

// Shows the widget, makes it the active window and processes pending events. This way the first
// simulated key or click reaches a window that Qt already treats as active and focused.
void activate(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

// Sends a key the way a keyboard would: to the focused widget when it belongs to this window,
// otherwise to the window itself. Shortcuts such as F1, F5 or Ctrl+F1 therefore pass through the
// field's own key handling first.
void press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    if (!target || target->window() != window)
        target = window;
    QTest::keyClick(target, key, mods);
}

// Replaces the text of a field as the user does: focus, select all, type.
void typeInto(QLineEdit *edit, const QString &text)
{
    // Focus first, so the edit's focus handling runs before the old text is replaced.
    edit->setFocus();
    edit->selectAll();
    // Backspace on a full selection removes the old text in one keystroke, as a user replacing the
    // value would.
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Puts the caret at the start without selecting, so digit runs such as "05032026" fill a
    // masked field from its first position.
    edit->home(false);
    QTest::keyClicks(edit, text);
}

// Left-button click at the widget's centre, which is enough to trigger the window's buttons.
void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }

// Inserts a product with the given stock and limits. An empty description becomes "PRODUTO
// <code>", and prices default to 2 for purchase and 3 for sale. An invalid supplier is bound as a
// typed integer null, so addProduct(db, 1, 50, 0, 1000) gives PRODUTO 1 with stock 50 and no
// supplier.
void addProduct(TestDatabase &db, int code, double stock, double minimum, double maximum,
                const QString &description = {}, double purchase = 2, double sale = 3, QVariant supplier = {})
{
    db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL, ESTOQUE_MINIMO, ESTOQUE_MAXIMO, PRECO_COMPRA, "
            "PRECO_VENDA, FORNECEDOR) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {code, description.isEmpty() ? QStringLiteral("PRODUTO %1").arg(code) : description, stock, minimum,
             maximum, purchase, sale, supplier.isValid() ? supplier : QVariant(QMetaType::fromType<int>())});
}

// Inserts a movement directly, bypassing the windows. The unit price is fixed at 1, so PRECO_TOTAL
// equals the quantity, and the time is always 10:00. Supplier and client default to typed nulls
// and the date to 10 March 2026. The product's stock is not touched, so callers set a stock that
// already includes this movement.
void addMovement(TestDatabase &db, int code, const QString &type, int product, double quantity,
                 const QDate &date = QDate(2026, 3, 10), QVariant supplier = QVariant(QMetaType::fromType<int>()),
                 QVariant client = QVariant(QMetaType::fromType<int>()))
{
    db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, TIPO, PRODUTO, QUANTIDADE, PRECO_UNITARIO, PRECO_TOTAL, DATA, "
            "HORARIO, FORNECEDOR, CLIENTE) VALUES (?, ?, ?, ?, 1, ?, ?, '10:00', ?, ?)",
            {code, type, product, quantity, quantity, date, supplier, client});
}

// Reads ESTOQUEATUAL straight from the database, the value the windows must have updated on
// posting.
double stockOf(TestDatabase &db, int product)
{
    return db.scalar("SELECT ESTOQUEATUAL FROM TPRODUTO WHERE CODIGO = ?", {product}).toDouble();
}

// Counts every movement row, placeholders left by New included.
int movementCount(TestDatabase &db)
{
    return db.scalar("SELECT COUNT(*) FROM TMOVIMENTACAO").toInt();
}

// An exit window is a TFSaida held through a TFEntrada pointer, so both kinds share the fields and
// buttons used below. The window is shown and activated before it is returned.
std::unique_ptr<TFEntrada> openWindow(bool exit)
{
    std::unique_ptr<TFEntrada> w(exit ? new TFSaida : new TFEntrada);
    activate(w.get());
    return w;
}

// New, product and quantity typed, Save.
void postNew(TFEntrada *w, int product, double quantity)
{
    // No answer is pushed here, so a caller expecting a limit question pushes its answer before
    // calling.
    click(w->btnNovo);
    typeInto(w->DBEdit2, QString::number(product));
    typeInto(w->DBEdit5, QString::number(quantity));
    click(w->btnSalvar);
}

// Code of the record the window's cache is on. It tells which movement the window shows, or the
// code a New has taken.
int currentCode(TFEntrada *w)
{
    return w->cache()->fieldByName("CODIGO")->asInteger();
}

// Value of a column in the window's current cached record, which is still unposted while editing.
QVariant valueOf(TFEntrada *w, const char *column)
{
    return w->cache()->fieldByName(column)->value();
}

// What a barcode scanner does: the digits, then Enter.
void scan(QLineEdit *edit, const QString &digits)
{
    typeInto(edit, digits);
    QTest::keyClick(edit, Qt::Key_Return);
}

// PARAFUSO 6MM, sold by the unit, with its barcode.
void addScrew(TestDatabase &db, int code, double stock, const QVariant &minimum, const QVariant &maximum)
{
    const QVariant none(QMetaType::fromType<double>());
    db.exec("INSERT INTO TPRODUTO (CODIGO, CODIGOBARRAS, DESCRICAO, UNIDADE, ESTOQUEATUAL, ESTOQUE_MINIMO, "
            "ESTOQUE_MAXIMO, PRECO_COMPRA, PRECO_VENDA) VALUES (?, ?, 'PARAFUSO 6MM', 'UN', ?, ?, ?, 0.25, 0.4)",
            {code, kBarcode, stock, minimum.isValid() ? minimum : none, maximum.isValid() ? maximum : none});
}

} // namespace

// Each private slot is one test that QTest runs in declaration order. A slot ending in _data
// supplies the rows of the slot of the same name, and init runs before every test and every data
// row.
class TestMovements : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Forgets the texts recorded by the previous test, so texts() and last() see only this
        // test's messages.
        scripted().clear();
        // Empties the queued answers. A question met with no pushed answer then gets "Não", which
        // is what stockQuestions relies on for its first Save.
        scripted().answers = {};
        // Drops the per-window scripts that tests register by class name to drive modal windows.
        scripted().modalScripts.clear();
        // Clears the record of which modal windows were opened, checked in pickWindows.
        scripted().modalWindows.clear();
        // Resets shared session state such as queryType, which queryFilters and
        // doubleClickPositionsOpener change.
        Session::instance().reset();
    }

    // ---------------------------------------------------------------- stock rule
    // A new movement by scanner and keyboard. A question states its numbers; "Não" goes back
    // to the quantity with everything typed kept, and a second Save with "Sim" stores it.
    // An empty limit is no limit; going below zero has its own question.
    void stockQuestions_data()
    {
        QTest::addColumn<bool>("exit");
        QTest::addColumn<double>("stock");
        QTest::addColumn<QVariant>("minimum"); // invalid: empty
        QTest::addColumn<QVariant>("maximum");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("question"); // empty: none asked
        QTest::addColumn<double>("stockAfter");
        // An invalid QVariant stands for an empty limit: addScrew stores it as null.
        const QVariant none;
        // 5 + 10 = 15 stays under the maximum of 20, so no question.
        QTest::newRow("entry below maximum") << false << 5.0 << none << QVariant(20.0) << "10" << "" << 15.0;
        // 5 + 10 = 15 passes the maximum of 12, so the question states 15 UN and 12 UN.
        QTest::newRow("entry over maximum")
            << false << 5.0 << none << QVariant(12.0) << "10" << maximumQuestion("15 UN", "12 UN") << 15.0;
        // 15 equal to the maximum of 15 asks nothing: only going strictly above it asks.
        QTest::newRow("entry reaches maximum") << false << 5.0 << none << QVariant(15.0) << "10" << "" << 15.0;
        QTest::newRow("entry, no maximum") << false << 5.0 << none << none << "10" << "" << 15.0;
        // 20 − 10 = 10 stays above the minimum of 5, so no question.
        QTest::newRow("exit above minimum") << true << 20.0 << QVariant(5.0) << none << "10" << "" << 10.0;
        // Landing exactly on the minimum, 10 against 10, asks nothing.
        QTest::newRow("exit reaches minimum") << true << 20.0 << QVariant(10.0) << none << "10" << "" << 10.0;
        // 20 − 10 = 10 falls under the minimum of 12, so the minimum question is asked.
        QTest::newRow("exit under minimum")
            << true << 20.0 << QVariant(12.0) << none << "10" << minimumQuestion("10 UN", "12 UN") << 10.0;
        // Reaching exactly zero with no minimum asks nothing.
        QTest::newRow("exit, no minimum, to zero") << true << 14.0 << none << none << "14" << "" << 0.0;
        const QString insufficient = QStringLiteral("Estoque insuficiente: há 14 UN de PARAFUSO 6MM e a saída é de 20. "
                                                    "Confirma a saída mesmo assim?");
        // 14 − 20 = −6: the insufficient-stock question is asked and, once confirmed, the stock
        // goes negative.
        QTest::newRow("exit below zero") << true << 14.0 << none << none << "20" << insufficient << -6.0;
        // Going below zero and below the minimum of 5 asks only the insufficient-stock question,
        // one text and not two.
        QTest::newRow("exit below zero and the minimum")
            << true << 14.0 << QVariant(5.0) << none << "20" << insufficient << -6.0;
    }
    // Follows the cashier's path: F1 for New, the invoice number, Enter, scan, quantity, F5. A row
    // with a question saves twice: first with no answer, meaning "Não", then with a pushed "Sim".
    // Afterwards exactly one movement must exist with the expected type, product, price and
    // invoice.
    void stockQuestions()
    {
        QFETCH(bool, exit);
        QFETCH(double, stock);
        QFETCH(QVariant, minimum);
        QFETCH(QVariant, maximum);
        QFETCH(QString, quantity);
        QFETCH(QString, question);
        QFETCH(double, stockAfter);
        TestDatabase db;
        addScrew(db, 1, stock, minimum, maximum);
        auto w = openWindow(exit);
        // F1 starts a new movement and must leave the focus in the invoice field DBEdit3.
        press(w.get(), Qt::Key_F1);
        QTest::keyClicks(w->DBEdit3, "NF 123");
        // Enter in the invoice field moves on to the product field, as the next check requires.
        QTest::keyClick(w->DBEdit3, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->DBEdit2));
        // Scan plus Enter must resolve the barcode and move the focus on to the quantity.
        scan(w->DBEdit2, kBarcode);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->DBEdit5));
        QTest::keyClicks(w->DBEdit5, quantity);
        // F5 is Save; a limit question, if any, is asked at this point.
        press(w.get(), Qt::Key_F5);
        if (!question.isEmpty()) {
            QCOMPARE(scripted().texts(), QStringList{question});
            // "Não": nothing written, still editing, back in the quantity with the typing kept.
            QVERIFY(w->editing());
            QCOMPARE(stockOf(db, 1), stock);
            QVERIFY(db.scalar("SELECT QUANTIDADE FROM TMOVIMENTACAO").isNull());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->DBEdit5));
            QCOMPARE(w->DBEdit5->text(), quantity);
            QCOMPARE(w->DBEdit3->text(), QString("NF 123"));
            // The product field shows the product code 1, not the scanned barcode.
            QCOMPARE(w->DBEdit2->text(), QString("1"));
            scripted().clear();
            // texts() was cleared, so the second Save must ask the same question once more before
            // storing.
            scripted().answers.push(true);
            press(w.get(), Qt::Key_F5);
            QCOMPARE(scripted().texts(), QStringList{question});
        } else {
            QCOMPARE(scripted().texts(), QStringList{});
        }
        QVERIFY(!w->editing());
        QCOMPARE(stockOf(db, 1), stockAfter);
        const auto r = db.rows("SELECT CODIGO, TIPO, PRODUTO, QUANTIDADE, NOTA_COMPRA, PRECO_UNITARIO, GRUPO, SUBGRUPO "
                               "FROM TMOVIMENTACAO");
        QCOMPARE(r.size(), 1);
        // The table starts empty, and the placeholder taken by F1 becomes code 1.
        QCOMPARE(r[0][0].toInt(), 1); // the first movement ever gets code 1
        QCOMPARE(r[0][1].toString(), exit ? QStringLiteral("SAIDA") : QStringLiteral("ENTRADA"));
        QCOMPARE(r[0][2].toInt(), 1);
        QCOMPARE(r[0][3].toDouble(), quantity.toDouble());
        QCOMPARE(r[0][4].toString(), QString("NF 123"));
        // Price taken from the scanned product: the sale price 0.4 for an exit, the purchase price
        // 0.25 for an entry.
        QCOMPARE(r[0][5].toDouble(), exit ? 0.4 : 0.25); // the scanned product's price
        QVERIFY(r[0][6].isNull() && r[0][7].isNull());
        // After an exit the label shows the new stock formatted by the locale, for example
        // "Estoque: 10 UN".
        if (exit)
            QCOMPARE(w->txtEstoque->text(), QStringLiteral("Estoque: %1 UN").arg(QLocale().toString(stockAfter)));
    }

    // The stock of 50 already includes the stored movement of 10. Changing an entry from 10 to 7
    // gives 50 − 10 + 7 = 47; changing an exit gives 50 + 10 − 7 = 53. An unchanged quantity
    // leaves 50.
    void changeQuantity_data()
    {
        QTest::addColumn<bool>("exit");
        QTest::addColumn<QString>("newQuantity");
        QTest::addColumn<double>("stockAfter");
        QTest::newRow("entry 10 to 7") << false << "7" << 47.0;
        QTest::newRow("exit 10 to 7") << true << "7" << 53.0;
        QTest::newRow("entry unchanged") << false << "10" << 50.0;
        QTest::newRow("exit unchanged") << true << "10" << 50.0;
    }
    // Movement 4 is the only one of its type, so the window opens on it. Alterar edits it in
    // place, and the stock moves by the difference alone.
    void changeQuantity()
    {
        QFETCH(bool, exit);
        QFETCH(QString, newQuantity);
        QFETCH(double, stockAfter);
        TestDatabase db;
        addProduct(db, 1, 50, 0, 1000);
        addMovement(db, 4, exit ? "SAIDA" : "ENTRADA", 1, 10);
        auto w = openWindow(exit);
        QCOMPARE(currentCode(w.get()), 4);
        click(w->btnAlterar);
        typeInto(w->DBEdit3, "NF 77");
        typeInto(w->DBEdit5, newQuantity);
        click(w->btnSalvar);
        QCOMPARE(scripted().texts(), QStringList{});
        QCOMPARE(stockOf(db, 1), stockAfter);
        QCOMPARE(db.scalar("SELECT NOTA_COMPRA FROM TMOVIMENTACAO WHERE CODIGO = 4").toString(), QStringLiteral("NF 77"));
        QCOMPARE(db.scalar("SELECT QUANTIDADE FROM TMOVIMENTACAO WHERE CODIGO = 4").toDouble(), newQuantity.toDouble());
    }

    // A change that moves the stock away from a limit asks nothing: an entry lowered below
    // a maximum already passed, an exit lowered while the stock stays under its minimum.
    void changeAwayFromLimitAsksNothing()
    {
        for (const bool exit : {false, true}) {
            TestDatabase db;
            // Entry: maximum 40, already passed by 50; lowering the entry gives 47, nearer the
            // limit. Exit: minimum 60, stock 50 under it; lowering the exit gives 53, nearer the
            // limit.
            addProduct(db, 1, 50, exit ? 60 : 0, exit ? 1000 : 40);
            addMovement(db, 4, exit ? "SAIDA" : "ENTRADA", 1, 10);
            auto w = openWindow(exit);
            click(w->btnAlterar);
            typeInto(w->DBEdit5, "7");
            click(w->btnSalvar);
            QCOMPARE(scripted().texts(), QStringList{});
            QCOMPARE(stockOf(db, 1), exit ? 53.0 : 47.0);
        }
    }

    // Totals with fractions of a cent are stored in cents, half away from zero, so the
    // report's printed lines add up to its printed sum.
    void totalStoredInCents()
    {
        TestDatabase db;
        addProduct(db, 1, 0, 0, 100000);
        auto w = openWindow(false);
        // Prices are typed with a comma as the decimal separator. Each stored total is the exact
        // product rounded to cents half away from zero, for example 2,745 × 25 = 68,625 stored as
        // 68.63.
        const struct { const char *price, *quantity; double stored; } typed[] = {
            {"2,745", "25", 68.63}, // 68,625
            {"0,333", "3", 1.0},    // 0,999
            {"1,005", "1", 1.01},   // 1,00499... in binary
            {"10,125", "7", 70.88}, // 70,875
        };
        for (const auto &t : typed) {
            click(w->btnNovo);
            typeInto(w->DBEdit2, "1");
            // DBEdit6 is the unit price field; typing it overrides the product's price.
            typeInto(w->DBEdit6, QString::fromLatin1(t.price));
            typeInto(w->DBEdit5, QString::fromLatin1(t.quantity));
            click(w->btnSalvar);
            QCOMPARE(scripted().texts(), QStringList{});
            // Read back by the code the window is on, which is the movement just saved.
            QCOMPARE(db.scalar("SELECT PRECO_TOTAL FROM TMOVIMENTACAO WHERE CODIGO = ?", {currentCode(w.get())}).toDouble(),
                     t.stored);
        }
        // The movements are saved, so the window is closed before the report reads them.
        w->close();

        TFFiltroMovimentacoes filtro;
        filtro.show();
        // Item 0 of the report choice, then montar_relatorio builds the report; it must return
        // true for the layout to be read.
        filtro.RGRelatorio->setItemIndex(0);
        QVERIFY(filtro.montar_relatorio());
        double lines = 0;
        QString printedSum;
        // Walks every placed band of every page: detail bands hold each line's total and the
        // summary band holds the printed sum.
        for (const ReportPage &page : filtro.relatorio()->QuickRep1.layout())
            for (const PlacedBand &b : page.bands) {
                if (b.kind == BandKind::Detail)
                    lines += Formats::readNumber(b.item("QRDBText4")->text).value;
                if (b.kind == BandKind::Summary)
                    printedSum = b.item("SomaTotal")->text;
            }
        // 68,63 + 1,00 + 1,01 + 70,88 = 141,52.
        QCOMPARE(printedSum, QString("R$ 141,52"));
        // The printed lines, summed and formatted as currency, must equal the printed sum, which
        // holds only because each total was stored already rounded.
        QCOMPARE(Formats::currency(lines), printedSum);
    }

    // A change of product takes the quantity back from the old product and applies it to
    // the new one.
    void changeProduct()
    {
        TestDatabase db;
        addProduct(db, 1, 50, 0, 1000);
        addProduct(db, 2, 5, 0, 1000);
        addMovement(db, 1, "ENTRADA", 1, 10);
        auto w = openWindow(false);
        click(w->btnAlterar);
        // The product changes from 1 to 2 and the quantity from 10 to 4: product 1 loses the old
        // 10 (50 → 40) and product 2 gains 4 (5 → 9).
        typeInto(w->DBEdit2, "2");
        typeInto(w->DBEdit5, "4");
        click(w->btnSalvar);
        QCOMPARE(stockOf(db, 1), 40.0);
        QCOMPARE(stockOf(db, 2), 9.0);
    }

    // The product field takes a code or a barcode; scan + Enter leads to the quantity with
    // the product's price in. Unknown or shared barcodes are said, the focus stays.
    void barcodeInProductField_data()
    {
        QTest::addColumn<bool>("exit");
        QTest::addColumn<QString>("typed");
        // A product of 0 marks a refused input, with the message expected; any other value is the
        // product code it must resolve to.
        QTest::addColumn<int>("product"); // 0: refused
        QTest::addColumn<QString>("message");
        for (const bool exit : {false, true}) {
            const char *window = exit ? "exit" : "entry";
            // addRow formats the row name with the window kind, giving names such as "exit:
            // barcode".
            QTest::addRow("%s: barcode", window) << exit << kBarcode << 1 << "";
            QTest::addRow("%s: code", window) << exit << "2" << 2 << "";
            QTest::addRow("%s: unknown barcode", window) << exit << "7890000099999" << 0 << "Produto não encontrado";
            QTest::addRow("%s: unknown code", window) << exit << "99" << 0 << "Produto não encontrado";
            QTest::addRow("%s: shared barcode", window)
                << exit << "7899999999990" << 0
                << "Este código de barras pertence a mais de um produto (códigos 3, 4). Informe o código do produto.";
        }
    }
    // Scans or types each input into the product field of a New. A refusal must keep the focus,
    // the typed text and an empty PRODUTO. An accepted product must bring its price and, for
    // exits, its stock label, and must then post with a quantity of 2.
    void barcodeInProductField()
    {
        QFETCH(bool, exit);
        QFETCH(QString, typed);
        QFETCH(int, product);
        QFETCH(QString, message);
        TestDatabase db;
        // The screw has stock 14 and no limits, so saving 2 asks nothing.
        addScrew(db, 1, 14, {}, {});
        // PORCA gets stock 30, purchase 1.5 and sale 2.5, and no unit, so its stock label has no
        // "UN".
        addProduct(db, 2, 30, 0, 100, "PORCA", 1.5, 2.5);
        // An older shop may hold a barcode twice.
        for (int code : {3, 4})
            db.exec("INSERT INTO TPRODUTO (CODIGO, CODIGOBARRAS, DESCRICAO) VALUES (?, '7899999999990', ?)",
                    {code, QStringLiteral("DUPLICADO %1").arg(code)});
        // One existing movement on product 2, so the window opens on a record whose stock label
        // New must clear.
        addMovement(db, 1, exit ? "SAIDA" : "ENTRADA", 2, 1);
        auto w = openWindow(exit);
        click(w->btnNovo);
        if (exit) // the stock of the movement shown before does not stay
            QCOMPARE(w->txtEstoque->text(), QString());
        // The scan starts from the product field, wherever New left the focus.
        w->DBEdit2->setFocus();
        scan(w->DBEdit2, typed);
        // Refused: one message, the focus and the raw typed text stay, and the cached PRODUTO is
        // still null. Cancel then drops the placeholder.
        if (product == 0) {
            QCOMPARE(scripted().texts(), QStringList{message});
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->DBEdit2));
            QCOMPARE(w->DBEdit2->text(), typed);
            QVERIFY(valueOf(w.get(), "PRODUTO").isNull());
            QVERIFY(w->editing());
            click(w->btnCancelar);
            return;
        }
        QCOMPARE(scripted().texts(), QStringList{});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->DBEdit5));
        QCOMPARE(valueOf(w.get(), "PRODUTO").toInt(), product);
        // The field shows the resolved code even when a barcode was scanned.
        QCOMPARE(w->DBEdit2->text(), QString::number(product));
        // Screw: 0.4 for an exit, 0.25 for an entry. PORCA: 2.5 for an exit, 1.5 for an entry.
        QCOMPARE(valueOf(w.get(), "PRECO_UNITARIO").toDouble(),
                 product == 1 ? (exit ? 0.4 : 0.25) : (exit ? 2.5 : 1.5));
        // The exit label shows the stock read from the product: "14 UN" for the screw, just "30"
        // for PORCA, which has no unit.
        if (exit)
            QCOMPARE(w->txtEstoque->text(), product == 1 ? QString("Estoque: 14 UN") : QString("Estoque: 30"));
        QTest::keyClicks(w->DBEdit5, "2");
        press(w.get(), Qt::Key_F5);
        QVERIFY(!w->editing());
        // The existing movement holds code 1, so the new one is 2.
        QCOMPARE(db.scalar("SELECT PRODUTO FROM TMOVIMENTACAO WHERE CODIGO = 2").toInt(), product);
        // An entry adds the 2 to the product's stock, an exit takes it away.
        QCOMPARE(stockOf(db, product), (product == 1 ? 14.0 : 30.0) + (exit ? -2 : 2));
    }

    // Alterar keeps the stored unit price and supplier when the product fields are only
    // passed through; a product changed brings the new product's price (and supplier).
    void alterarKeepsStoredPrice_data()
    {
        QTest::addColumn<bool>("exit");
        QTest::addColumn<bool>("changeProduct");
        QTest::newRow("entry, passing through") << false << false;
        QTest::newRow("exit, passing through") << true << false;
        QTest::newRow("entry, product changed") << false << true;
        QTest::newRow("exit, product changed") << true << true;
    }
    void alterarKeepsStoredPrice()
    {
        QFETCH(bool, exit);
        QFETCH(bool, changeProduct);
        TestDatabase db;
        db.exec("INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (3, 'ACME')");
        db.exec("INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (5, 'OUTRO')");
        db.exec("INSERT INTO TCLIENTE (CODIGO, NOME) VALUES (4, 'MARIA')");
        // Product 1 now costs 12 to buy and 15 to sell and has supplier 5, while the movement
        // below was stored at 10.5 with supplier 3, so any refill would show.
        addProduct(db, 1, 50, 0, 1000, "PARAFUSO", 12, 15, 5); // prices and supplier changed since
        addProduct(db, 2, 50, 0, 1000, "PORCA", 2, 3, 5);
        // Stored movement: 7 units at 10.5, total 73.5. An entry carries supplier 3 and a null
        // client; an exit carries client 4 and a null supplier.
        db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, TIPO, PRODUTO, QUANTIDADE, PRECO_UNITARIO, PRECO_TOTAL, DATA, "
                "FORNECEDOR, CLIENTE) VALUES (1, ?, 1, 7, 10.5, 73.5, '2026-03-10', ?, ?)",
                {exit ? "SAIDA" : "ENTRADA", exit ? QVariant(QMetaType::fromType<int>()) : QVariant(3),
                 exit ? QVariant(4) : QVariant(QMetaType::fromType<int>())});
        auto w = openWindow(exit);
        // F2 starts Alterar on the movement the window opened on.
        press(w.get(), Qt::Key_F2);
        if (changeProduct) {
            // Typing code 2 plus Enter is a real change of product and brings product 2's prices
            // and supplier.
            scan(w->DBEdit2, "2");
        } else {
            // Enter through each field, and activating the product list on the same product, must
            // not count as a change.
            QTest::keyClick(w->DBEdit3, Qt::Key_Return); // on to the product code
            QTest::keyClick(w->DBEdit2, Qt::Key_Return); // and on to the quantity
            w->DBLookupComboBox1->setFocus();              // through the product list too
            QTest::keyClick(w->DBLookupComboBox1, Qt::Key_Return);
        }
        press(w.get(), Qt::Key_F5);
        QCOMPARE(scripted().texts(), QStringList{});
        const auto r = db.rows("SELECT PRODUTO, PRECO_UNITARIO, PRECO_TOTAL, FORNECEDOR, CLIENTE FROM TMOVIMENTACAO")[0];
        QCOMPARE(r[0].toInt(), changeProduct ? 2 : 1);
        // A changed product costs 2 for an entry or 3 for an exit, otherwise the stored 10.5
        // stays. The total is always 7 × price, for example 73.5.
        const double price = changeProduct ? (exit ? 3 : 2) : 10.5;
        QCOMPARE(r[1].toDouble(), price);
        QCOMPARE(r[2].toDouble(), 7 * price);
        // An exit keeps client 4. An entry keeps supplier 3, or takes product 2's supplier 5 when
        // the product changed.
        if (exit)
            QCOMPARE(r[4].toInt(), 4);
        else
            QCOMPARE(r[3].toInt(), changeProduct ? 5 : 3);
    }

    // Ctrl+F1: the next line of the invoice just saved, by scanner and keyboard alone. The
    // invoice's supplier stays, whatever the product's own supplier.
    void nextLineOfTheInvoice()
    {
        for (const bool exit : {false, true}) {
            TestDatabase db;
            db.exec("INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (3, 'ACME')");
            db.exec("INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (5, 'OUTRO')");
            db.exec("INSERT INTO TCLIENTE (CODIGO, NOME) VALUES (4, 'MARIA')");
            db.exec("INSERT INTO CENTRO_CUSTO (CODIGO, DESCRICAO) VALUES (2, 'LOJA')");
            addScrew(db, 1, 100, {}, {});
            addProduct(db, 2, 100, 0, 1000, "PORCA", 2, 3, 5);
            auto w = openWindow(exit);
            press(w.get(), Qt::Key_F1);
            QTest::keyClicks(w->DBEdit3, "NF 55");
            // The invoice's party: client 4 in DBEdit10 for an exit, supplier 3 in DBEdit8 for an
            // entry.
            typeInto(exit ? w->DBEdit10 : w->DBEdit8, exit ? "4" : "3");
            // DBEdit20 is the cost centre and DBEdit4 the date, typed as digits for 05/03/2026.
            typeInto(w->DBEdit20, "2");
            typeInto(w->DBEdit4, "05032026");
            w->DBEdit2->setFocus();
            scan(w->DBEdit2, kBarcode);
            QTest::keyClicks(w->DBEdit5, "3");
            press(w.get(), Qt::Key_F5);
            QVERIFY(!w->editing());
            // Two more lines: product 2 by code, then the screw by barcode, each with quantity 1
            // and no question asked.
            for (const QString &line : {QString("2"), QString(kBarcode)}) {
                // Ctrl+F1 must start a new movement with the focus already in the product field,
                // so the scanner alone can go on.
                press(w.get(), Qt::Key_F1, Qt::ControlModifier);
                QVERIFY(w->editing());
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->DBEdit2));
                scan(w->DBEdit2, line);
                QTest::keyClicks(w->DBEdit5, "1");
                press(w.get(), Qt::Key_F5);
                QCOMPARE(scripted().texts(), QStringList{});
                QVERIFY(!w->editing());
            }
            const auto rows = db.rows("SELECT NOTA_COMPRA, FORNECEDOR, CLIENTE, CENTRO_CUSTO, DATA, PRODUTO FROM "
                                      "TMOVIMENTACAO ORDER BY CODIGO");
            // The first line plus two copied lines.
            QCOMPARE(rows.size(), 3);
            for (const QVariantList &r : rows) {
                QCOMPARE(r[0].toString(), QString("NF 55"));
                // Every line keeps the invoice's party, so the PORCA line stores supplier 3, not
                // its product's 5.
                QCOMPARE(exit ? r[2].toInt() : r[1].toInt(), exit ? 4 : 3);
                QCOMPARE(r[3].toInt(), 2);
                QCOMPARE(r[4].toDate(), QDate(2026, 3, 5));
            }
            // Rows are ordered by code, so row 1 is the PORCA line added by code.
            QCOMPARE(rows[1][5].toInt(), 2);
            // F1 alone starts an empty movement.
            press(w.get(), Qt::Key_F1);
            QVERIFY(w->DBEdit3->text().isEmpty());
            click(w->btnCancelar);
        }
    }

    void deleteTakesEffectBack_data()
    {
        QTest::addColumn<bool>("exit");
        QTest::addColumn<double>("stockAfter");
        // Stock 10 includes the movement of 10. Deleting the entry gives 0; deleting the exit
        // gives 20.
        QTest::newRow("entry") << false << 0.0;
        QTest::newRow("exit") << true << 20.0;
    }
    void deleteTakesEffectBack()
    {
        QFETCH(bool, exit);
        QFETCH(double, stockAfter);
        TestDatabase db;
        // Minimum 15 and maximum 12: 0 and 20 both pass a limit, yet undoing a movement asks no
        // limit question.
        addProduct(db, 1, 10, 15, 12); // both limits passed by the result: still no question
        addMovement(db, 1, exit ? "SAIDA" : "ENTRADA", 1, 10);
        auto w = openWindow(exit);
        // The only question expected is the delete confirmation, answered "Sim".
        scripted().answers.push(true);
        click(w->btnExcluir);
        QCOMPARE(scripted().texts(), QStringList{"Você realmente deseja excluir o registro?"});
        QCOMPARE(stockOf(db, 1), stockAfter);
        QCOMPARE(movementCount(db), 0);
        // The last movement shown is gone: Alterar and Excluir are off.
        QVERIFY(!w->btnAlterar->isEnabled());
        QVERIFY(!w->btnExcluir->isEnabled());
    }

    // New then Cancel, Esc or closing: no row stays, and the next New takes the same code.
    void newThenCancel_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("button") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("closing") << 2;
    }
    void newThenCancel()
    {
        QFETCH(int, how);
        TestDatabase db;
        addProduct(db, 1, 0, 0, 100);
        addMovement(db, 7, "ENTRADA", 1, 1);
        auto w = openWindow(false);
        click(w->btnNovo);
        // New takes the next code after the highest stored, 7 + 1 = 8.
        QCOMPARE(currentCode(w.get()), 8);
        QCOMPARE(movementCount(db), 2); // the placeholder is in the database at once
        // Each row ends the edit a different way: 0 by button, 1 by Esc, 2 by closing the window.
        if (how == 0)
            click(w->btnCancelar);
        else if (how == 1)
            press(w.get(), Qt::Key_Escape);
        else
            w->close();
        // Each way removes the placeholder, leaving only movement 7.
        QCOMPARE(movementCount(db), 1);
        // Closing hid the window, so it is shown and activated again before more clicks.
        if (how == 2)
            activate(w.get());
        // Back on movement 7, and a fresh New reuses code 8 because the placeholder was really
        // removed.
        QCOMPARE(currentCode(w.get()), 7);
        click(w->btnNovo);
        QCOMPARE(currentCode(w.get()), 8);
        click(w->btnCancelar);
    }

    // Save ends the placeholder's life: its reservation goes in the same transaction, so a
    // later start-up finds nothing to clean and the reservations do not pile up.
    void saveReleasesTheReservation()
    {
        TestDatabase db;
        addProduct(db, 1, 0, 0, 100);
        auto w = openWindow(false);
        // Counts the reservations held for movement placeholders.
        const char *reservations = "SELECT COUNT(*) FROM TRESERVA WHERE TABELA = 'TMOVIMENTACAO'";
        click(w->btnNovo);
        // New has both inserted a placeholder and reserved it.
        QCOMPARE(db.scalar(reservations).toInt(), 1);
        typeInto(w->DBEdit2, "1");
        typeInto(w->DBEdit5, "3");
        click(w->btnSalvar);
        QVERIFY(!w->editing());
        // Save removed the reservation, so nothing is left for a start-up cleaning.
        QCOMPARE(db.scalar(reservations).toInt(), 0);
        QCOMPARE(stockOf(db, 1), 3.0);
        // The saved placeholder keeps code 1, the first code in an empty table.
        QCOMPARE(currentCode(w.get()), 1);
    }

    // The server restarts while a movement is typed (the attachment is gone) and another
    // workstation starts meanwhile: its cleaning only marks the reservation; the first
    // workstation attaches again, claims it before anything else, and its Save goes in.
    void reservationSurvivesReattach()
    {
        TestDatabase db;
        addProduct(db, 1, 0, 0, 100);
        auto w = openWindow(false);
        click(w->btnNovo);
        typeInto(w->DBEdit2, "1");
        typeInto(w->DBEdit5, "3");
        // Drops the shared connection as a server restart would, while New's placeholder and
        // reservation stay in the database.
        DM->SQLConnection1->close(); // the attachment is gone; the program lives on

        // A second connection stands for another workstation starting meanwhile.
        Connection other(QStringLiteral("newcomer"));
        other.setParams(db.businessPath(), QStringLiteral("SYSDBA"), QStringLiteral("dbpass123"));
        // Its cleaning removes no placeholder: the movement row stays and the reservation gets
        // SUSPEITA set.
        QCOMPARE(PlaceholderReservations::cleanAbandoned(&other), 0);
        QCOMPARE(movementCount(db), 1);
        QVERIFY(!db.scalar("SELECT SUSPEITA FROM TRESERVA").isNull());

        // Save on the first connection goes in without a message, and the reservation is gone.
        click(w->btnSalvar);
        QCOMPARE(scripted().texts(), QStringList{});
        QCOMPARE(stockOf(db, 1), 3.0);
        QCOMPARE(db.scalar("SELECT QUANTIDADE FROM TMOVIMENTACAO WHERE CODIGO = 1").toDouble(), 3.0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRESERVA").toInt(), 0);

        // A reservation claimed back is no longer suspect, whatever the grace.
        click(w->btnNovo);
        DM->SQLConnection1->close();
        // The other workstation's cleaning marks this reservation as suspect once more.
        QCOMPARE(PlaceholderReservations::cleanAbandoned(&other), 0);
        // Opening the connection again must clear the suspect mark right away.
        DM->SQLConnection1->open(); // attaching again claims at once
        QVERIFY(db.scalar("SELECT SUSPEITA FROM TRESERVA").isNull());
        // A grace of 0 still removes nothing once the reservation is claimed back.
        QCOMPARE(PlaceholderReservations::cleanAbandoned(&other, 0), 0);
        // The saved movement plus the new placeholder.
        QCOMPARE(movementCount(db), 2);
        click(w->btnCancelar);
        other.close();
    }

    // Another workstation holds the product's row (a transaction left open): the posting
    // waits a few seconds only, says so, writes nothing and keeps what was typed.
    void productHeldElsewhereTimesOut()
    {
        TestDatabase db;
        addProduct(db, 1, 10, 0, 100);
        auto w = openWindow(false);
        click(w->btnNovo);
        typeInto(w->DBEdit2, "1");
        typeInto(w->DBEdit5, "3");

        Connection other(QStringLiteral("holder"));
        other.setParams(db.businessPath(), QStringLiteral("SYSDBA"), QStringLiteral("dbpass123"));
        {
            Transaction hold(&other);
            hold.exec("UPDATE TPRODUTO SET ESTOQUEATUAL = ESTOQUEATUAL + 100 WHERE CODIGO = 1");
            QElapsedTimer clock;
            clock.start();
            click(w->btnSalvar);
            // Save must give up in under 10 seconds instead of waiting for the lock; the elapsed
            // time is printed if not.
            QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(scripted().texts(),
                     QStringList{"O produto está sendo alterado em outra estação. Tente novamente."});
            QVERIFY(w->editing());
            QCOMPARE(w->cache()->fieldByName("QUANTIDADE")->asFloat(), 3.0); // the typing is kept
        } // the other workstation gives up its change
        // The other transaction ended without keeping its +100, and Save wrote nothing, so the
        // stock is still 10.
        QCOMPARE(stockOf(db, 1), 10.0);
        QVERIFY(db.scalar("SELECT QUANTIDADE FROM TMOVIMENTACAO WHERE CODIGO = 1").isNull());
        // Tried again, it goes in.
        scripted().clear();
        // With the row free, the same Save posts: 10 + 3 = 13.
        click(w->btnSalvar);
        QCOMPARE(scripted().texts(), QStringList{});
        QCOMPARE(stockOf(db, 1), 13.0);
        other.close();
    }

    // Numbers outside what a shop can mean are refused by field, before anything is
    // written; the database refuses them too, and never stores Infinity.
    void numbersOutOfRange_data()
    {
        // field is the caption that every message must name; quantity and price are typed as
        // shown.
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("field");
        QTest::newRow("huge quantity") << "100000000000" << "2" << "QUANTIDADE";
        QTest::newRow("huge price") << "2" << "1000000000000" << "PREÇO UNITÁRIO";
        QTest::newRow("negative price") << "2" << "-1" << "PREÇO UNITÁRIO";
        QTest::newRow("not a number") << "2" << "inf" << "PREÇO UNITÁRIO";
    }
    void numbersOutOfRange()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, field);
        TestDatabase db;
        addProduct(db, 1, 5, 0, 1e9);
        auto w = openWindow(false);
        click(w->btnNovo);
        typeInto(w->DBEdit2, "1");
        typeInto(w->DBEdit5, quantity);
        typeInto(w->DBEdit6, price);
        click(w->btnSalvar);
        // Told by field (each time the value is met, until Save stops at the first one).
        const QStringList told = scripted().texts() + scripted().errors();
        // Passes only if something was said and every message names the field; all messages are
        // printed on failure.
        QVERIFY2(!told.isEmpty() && told.filter(field).size() == told.size(), qPrintable(told.join('|')));
        QVERIFY(w->editing());
        QCOMPARE(stockOf(db, 1), 5.0);
        QVERIFY(db.scalar("SELECT QUANTIDADE FROM TMOVIMENTACAO").isNull());
        // Cancel drops the placeholder so nothing is left over from the row.
        click(w->btnCancelar);
    }

    void databaseRefusesWhatNoWindowWould()
    {
        TestDatabase db;
        addProduct(db, 1, 5, 0, 100);
        // Each statement goes straight to the database with no window in between and must throw.
        // The second overflows 1e300 × 1e300 to infinity; the third sets a stock out of range.
        for (const char *sql : {"INSERT INTO TMOVIMENTACAO (CODIGO, QUANTIDADE) VALUES (1, 1e300)",
                                "INSERT INTO TMOVIMENTACAO (CODIGO, QUANTIDADE, PRECO_UNITARIO, PRECO_TOTAL) "
                                "VALUES (2, 1e9, 1e9, 1e300 * 1e300)",
                                "UPDATE TPRODUTO SET ESTOQUEATUAL = 1e300 WHERE CODIGO = 1"})
            QVERIFY_THROWS_EXCEPTION(std::exception, db.exec(sql));
        // No statement left a row or changed the stock.
        QCOMPARE(movementCount(db), 0);
        QCOMPARE(stockOf(db, 1), 5.0);
    }

    void handTypedTotalNeverSurvives()
    {
        TestDatabase db;
        addProduct(db, 1, 0, 0, 100);
        auto w = openWindow(false);
        click(w->btnNovo);
        typeInto(w->DBEdit2, "1");
        typeInto(w->DBEdit5, "4");
        typeInto(w->DBEdit6, "2,5");
        // DBEdit7 is the total field; a hand-typed 999 must be replaced by 4 × 2,5 = 10.
        typeInto(w->DBEdit7, "999");
        click(w->btnSalvar);
        QCOMPARE(db.scalar("SELECT PRECO_TOTAL FROM TMOVIMENTACAO").toDouble(), 10.0);
    }

    // The product list fills in the unit price (and, for entries, the supplier) of the
    // product; the total follows.
    void productListFillsPriceAndSupplier()
    {
        TestDatabase db;
        db.exec("INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (3, 'ACME')");
        addProduct(db, 1, 0, 0, 100, "PARAFUSO", 2.5, 4, 3);
        auto w = openWindow(false);
        click(w->btnNovo);
        typeInto(w->DBEdit5, "4");
        w->DBLookupComboBox1->setFocus();
        // Setting the index and emitting activated together stand for the user picking the first
        // product in the list.
        w->DBLookupComboBox1->setCurrentIndex(0);
        emit w->DBLookupComboBox1->activated(0);
        // Moving the focus away from the list is when price, total and supplier are filled in.
        w->DBEdit20->setFocus(); // leaving the list
        QCOMPARE(w->cache()->fieldByName("PRECO_UNITARIO")->asFloat(), 2.5);
        // 4 × 2.5 = 10.
        QCOMPARE(w->cache()->fieldByName("PRECO_TOTAL")->asFloat(), 10.0);
        QCOMPARE(w->cache()->fieldByName("FORNECEDOR")->asInteger(), 3);
        click(w->btnSalvar);
        QCOMPARE(db.rows("SELECT PRODUTO, FORNECEDOR, PRECO_TOTAL FROM TMOVIMENTACAO")[0],
                 (QVariantList{1, 3, 10.0}));
    }

    // Save refuses with one clear message and the focus on the field to correct; the
    // editing goes on and nothing is written.
    void saveRefusals_data()
    {
        QTest::addColumn<bool>("exit");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("field"); // one more field typed into, by object name
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString noProduct = "Produto não localizado! Por Favor informe um produto!";
        // Each row gives an optional product, an optional quantity and one extra field with its
        // text; the expected message; and the object name that must hold the focus.
        QTest::newRow("no product") << false << "" << "3" << "" << "" << noProduct << "DBEdit2";
        QTest::newRow("unknown product") << false << "99" << "3" << "" << "" << "Produto não encontrado" << "DBEdit2";
        QTest::newRow("zero quantity") << false << "1" << "0" << "" << ""
                                       << "Informe uma quantidade diferente de zero!" << "DBEdit5";
        QTest::newRow("no quantity") << false << "1" << "" << "" << ""
                                     << "Informe uma quantidade diferente de zero!" << "DBEdit5";
        // DBEdit4 typed with an empty text clears the date that New filled in.
        QTest::newRow("no date") << false << "1" << "3" << "DBEdit4" << "" << "Informe a data da movimentação!"
                                 << "DBEdit4";
        QTest::newRow("unknown supplier") << false << "1" << "3" << "DBEdit8" << "99"
                                          << "Fornecedor não encontrado: não há fornecedor com o código 99."
                                          << "DBEdit8";
        QTest::newRow("unknown client") << true << "1" << "3" << "DBEdit10" << "98"
                                        << "Cliente não encontrado: não há cliente com o código 98." << "DBEdit10";
        QTest::newRow("unknown cost centre")
            << true << "1" << "3" << "DBEdit20" << "97"
            << "Centro de custo não encontrado: não há centro de custo com o código 97." << "DBEdit20";
    }
    // Types the quantity, the extra field and the product, in that order, then Save. Exactly one
    // message is expected, and focus must land on the field named. Cancel afterwards must leave no
    // movement row.
    void saveRefusals()
    {
        QFETCH(bool, exit);
        QFETCH(QString, product);
        QFETCH(QString, quantity);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase db;
        addProduct(db, 1, 5, 0, 100);
        auto w = openWindow(exit);
        click(w->btnNovo);
        if (!quantity.isEmpty())
            typeInto(w->DBEdit5, quantity);
        if (!field.isEmpty())
            typeInto(w->findChild<QLineEdit *>(field), text);
        if (!product.isEmpty())
            typeInto(w->DBEdit2, product);
        click(w->btnSalvar);
        QCOMPARE(scripted().texts(), QStringList{message});
        QVERIFY(w->editing());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(stockOf(db, 1), 5.0);
        QVERIFY(db.scalar("SELECT QUANTIDADE FROM TMOVIMENTACAO").isNull());
        click(w->btnCancelar);
        // Cancel removed the placeholder, so no movement is left.
        QCOMPARE(movementCount(db), 0);
    }

    // Closing a pick window without choosing leaves the field as it was; choosing sets it.
    // F3 and F6 open them, as their buttons' captions say; F9 opens the cost centres.
    void pickWindows_data()
    {
        QTest::addColumn<bool>("exit");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("column");
        for (const bool chosen : {false, true}) {
            const char *how = chosen ? ", chosen" : ", closed";
            // Keys are stored as int and cast back to Qt::Key when pressed. Entry windows open
            // products with F3 and suppliers with F6; exit windows open clients with F6.
            QTest::addRow("product%s", how) << false << chosen << int(Qt::Key_F3) << "TFProdutos" << "PRODUTO";
            QTest::addRow("supplier%s", how) << false << chosen << int(Qt::Key_F6) << "TFFornecedor" << "FORNECEDOR";
            QTest::addRow("client%s", how) << true << chosen << int(Qt::Key_F6) << "TFCliente" << "CLIENTE";
        }
    }
    void pickWindows()
    {
        QFETCH(bool, exit);
        QFETCH(bool, chosen);
        QFETCH(int, key);
        QFETCH(QString, window);
        QFETCH(QString, column);
        TestDatabase db;
        addProduct(db, 1, 5, 0, 100, "ARRUELA");
        addProduct(db, 2, 5, 0, 100, "BUCHA");
        db.exec("INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (1, 'ACME')");
        db.exec("INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (2, 'BETA')");
        db.exec("INSERT INTO TCLIENTE (CODIGO, NOME) VALUES (1, 'ANA')");
        db.exec("INSERT INTO TCLIENTE (CODIGO, NOME) VALUES (2, 'BRUNO')");
        auto w = openWindow(exit);
        click(w->btnNovo);
        // Sets the column to 1 before the pick, so a closed pick must leave 1 and a choice must
        // give 2.
        w->cache()->fieldByName(column)->setValue(1);
        // Runs when the named window opens modally: it moves to the last row, code 2, and
        // double-clicks only when choosing.
        scripted().modalScripts[window] = [chosen](QWidget *opened) {
            auto *pick = static_cast<RegisterWindow *>(opened);
            // The list is on the last row (code 2) either way: only a choice may take it.
            pick->cache()->last();
            if (chosen)
                pick->DBGrid1DblClick();
        };
        press(w.get(), Qt::Key(key));
        // Exactly one modal window, the expected one, opened.
        QCOMPARE(scripted().modalWindows, QStringList{window});
        QCOMPARE(valueOf(w.get(), column.toLatin1().constData()).toInt(), chosen ? 2 : 1);
        // Removes the script so it cannot run in a later step.
        scripted().modalScripts.erase(window);
        // An empty script: the cost centre window only opens and closes.
        scripted().modalScripts["TFCentroCusto"] = [](QWidget *) {};
        // The modal window took the focus, so the movement window is activated again before F9.
        activate(w.get());
        press(w.get(), Qt::Key_F9);
        QCOMPARE(scripted().modalWindows.last(), QString("TFCentroCusto"));
        scripted().modalScripts.erase("TFCentroCusto");
        click(w->btnCancelar);
    }

    void invalidDateOrTimeSavesNothing_data()
    {
        QTest::addColumn<bool>("date");
        QTest::addColumn<QString>("text");
        // 31/04 and 29/02/2027 do not exist; "120326" gives only two year digits; 25:00 is no
        // time.
        QTest::newRow("31/04") << true << "31042026";
        QTest::newRow("29/02 of a common year") << true << "29022027";
        QTest::newRow("two-digit year") << true << "120326";
        QTest::newRow("25:00") << false << "2500";
    }
    void invalidDateOrTimeSavesNothing()
    {
        QFETCH(bool, date);
        QFETCH(QString, text);
        TestDatabase db;
        addProduct(db, 1, 5, 0, 100);
        auto w = openWindow(false);
        click(w->btnNovo);
        typeInto(w->DBEdit2, "1");
        typeInto(w->DBEdit5, "3");
        // DBEdit4 is the date and DBEdit9 the time.
        typeInto(date ? w->DBEdit4 : w->DBEdit9, text);
        // Clears any message raised while typing, so the check below counts only what Save said.
        scripted().clear();
        click(w->btnSalvar);
        QVERIFY2(!scripted().texts().isEmpty(), "no message for an invalid value");
        QVERIFY(w->editing());
        QCOMPARE(stockOf(db, 1), 5.0);
        QVERIFY(db.scalar("SELECT QUANTIDADE FROM TMOVIMENTACAO").isNull());
    }

    // Each window walks only its own type, before and after New, with the navigator and
    // with the arrow keys; the products cache follows the movement shown.
    void walksOwnTypeOnly()
    {
        TestDatabase db;
        addProduct(db, 1, 0, 0, 100);
        addProduct(db, 2, 0, 0, 100);
        // Entries are 1 and 3, exits 2 and 4, interleaved by code.
        addMovement(db, 1, "ENTRADA", 1, 1);
        addMovement(db, 2, "SAIDA", 2, 1);
        addMovement(db, 3, "ENTRADA", 2, 1);
        addMovement(db, 4, "SAIDA", 1, 1);
        // Opened as another window would leave it. The window must move this products cache to the
        // product of each movement shown.
        DM->TBPRODUTOS->open(); // as another window left it: it follows the movement shown
        auto w = openWindow(false);
        QCOMPARE(currentCode(w.get()), 1);
        // Movement 1 is the first entry, so Prior is disabled.
        QVERIFY(!w->DBNavigator1->button(DBNavigator::Prior)->isEnabled());
        click(w->DBNavigator1->button(DBNavigator::Next));
        // Next skips exit 2 and lands on entry 3, and the products cache moves to its product 2.
        QCOMPARE(currentCode(w.get()), 3);
        QCOMPARE(DM->TBPRODUTOS->fieldByName("CODIGO")->asInteger(), 2);
        // Entry 3 is the last entry, so Next is disabled.
        QVERIFY(!w->DBNavigator1->button(DBNavigator::Next)->isEnabled());
        // The arrow keys walk like the navigator: Left back to 1 with product 1, Right on to 3.
        press(w.get(), Qt::Key_Left);
        QCOMPARE(currentCode(w.get()), 1);
        QCOMPARE(DM->TBPRODUTOS->fieldByName("CODIGO")->asInteger(), 1);
        press(w.get(), Qt::Key_Right);
        QCOMPARE(currentCode(w.get()), 3);
        postNew(w.get(), 1, 2);
        // Codes are shared across both types, so the new entry takes 4 + 1 = 5.
        QCOMPARE(currentCode(w.get()), 5);
        click(w->DBNavigator1->button(DBNavigator::First));
        QCOMPARE(currentCode(w.get()), 1);
        click(w->DBNavigator1->button(DBNavigator::Last));
        QCOMPARE(currentCode(w.get()), 5);
        press(w.get(), Qt::Key_Left);
        QCOMPARE(currentCode(w.get()), 3);

        // The exit window opens on the first exit, 2, and Last reaches exit 4.
        auto s = openWindow(true);
        QCOMPARE(currentCode(s.get()), 2);
        click(s->DBNavigator1->button(DBNavigator::Last));
        QCOMPARE(currentCode(s.get()), 4);
    }

    // Opening the window reads no products, suppliers or clients: the lists show the
    // movement's entry read by its key and page through the engine when opened. A products
    // cache that another window left open follows the movement shown, also after it was
    // reloaded or filtered there.
    void productFollowsWhenProductsMove()
    {
        TestDatabase db;
        addProduct(db, 1, 0, 0, 100);
        addProduct(db, 2, 0, 0, 100);
        db.exec("INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (7, 'ACME')");
        // Movement 1 has supplier 7, and movement 3 points to product 3, which does not exist yet.
        addMovement(db, 1, "ENTRADA", 1, 1, QDate(2026, 3, 10), 7);
        addMovement(db, 2, "ENTRADA", 2, 1);
        addMovement(db, 3, "ENTRADA", 3, 1);
        const std::vector<TableCache *> registers{DM->TBPRODUTOS, DM->TBFORNECEDOR, DM->TBCLIENTE};
        // Closes the register caches so the check below shows that opening the window reopens none
        // of them.
        for (TableCache *c : registers)
            c->close();
        auto w = openWindow(false);
        for (TableCache *c : registers)
            QVERIFY2(!c->isActive(), qPrintable(c->objectName()));
        // The lists show the movement's own product and supplier, each read by its key.
        QCOMPARE(w->DBLookupComboBox1->shownText(), QString("PRODUTO 1"));
        QCOMPARE(w->DBLookupComboBox2->shownText(), QString("ACME"));
        w->DBLookupComboBox1->showPopup();
        // Opening the list pages the products, both of them, from the database.
        QCOMPARE(w->DBLookupComboBox1->count(), 2);
        QCOMPARE(w->DBLookupComboBox1->itemText(1), QString("PRODUTO 2"));
        w->DBLookupComboBox1->hidePopup();
        QCOMPARE(w->DBLookupComboBox1->shownText(), QString("PRODUTO 1"));
        click(w->DBNavigator1->button(DBNavigator::Next));
        QCOMPARE(w->DBLookupComboBox1->shownText(), QString("PRODUTO 2"));
        // Movement 2 has no supplier, so the supplier list shows nothing.
        QCOMPARE(w->DBLookupComboBox2->shownText(), QString());

        DM->TBPRODUTOS->open();
        auto shownProduct = [&] { return DM->TBPRODUTOS->fieldByName("CODIGO")->asInteger(); };
        // Product 3 is inserted after the cache was read; refresh reloads it, and moving to
        // movement 3 must find it.
        addProduct(db, 3, 0, 0, 100); // after the list was read: shown by its key
        DM->TBPRODUTOS->refresh();
        click(w->DBNavigator1->button(DBNavigator::Next));
        QCOMPARE(shownProduct(), 3);
        QCOMPARE(w->DBLookupComboBox1->shownText(), QString("PRODUTO 3"));

        // Filters the shared cache so product 1 is hidden there.
        DM->TBPRODUTOS->setFilter("CODIGO > 1");
        DM->TBPRODUTOS->setFiltered(true);
        click(w->DBNavigator1->button(DBNavigator::First));
        // The list still shows PRODUTO 1, read by key and not through the cache's filter.
        QCOMPARE(w->DBLookupComboBox1->shownText(), QString("PRODUTO 1")); // not the cache's filter
        click(w->DBNavigator1->button(DBNavigator::Next));
        QCOMPARE(shownProduct(), 2);
        // Under the filter, product 2 is the cache's first record, number 0.
        QCOMPARE(DM->TBPRODUTOS->recNo(), 0);
        QCOMPARE(w->DBLookupComboBox1->shownText(), QString("PRODUTO 2"));
        // Turns the filter off so the shared cache is left as found.
        DM->TBPRODUTOS->setFiltered(false);
    }

    // A shop made before the movement and list indexes existed gets them at start-up:
    // without them every step between movements reads the whole history, every page of a
    // list the whole register.
    void olderShopGetsMovementIndexes()
    {
        TestDatabase db;
        // The six index names the upgrade must create.
        const QStringList names = {"IX_MOV_TIPO_CODIGO",  "IX_MOV_TIPO_CODIGO_DESC", "IX_MOV_CODIGO_DESC", "IX_PRODUTO_DESCRICAO", "IX_FORNECEDOR_DESCRICAO",
                                   "IX_CLIENTE_NOME"};
        // RDB$INDICES is the Firebird index catalogue; counting the names there shows which
        // indexes exist.
        const QString indexes = "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN ('" + names.join("', '") + "')";
        // Drops each index to stand for an older shop.
        for (const QString &name : names)
            db.exec(QStringLiteral("DROP INDEX %1").arg(name));
        QCOMPARE(db.scalar(indexes).toInt(), 0);
        SchemaUpgrade::run(DM->SQLConnection1);
        QCOMPARE(db.scalar(indexes).toInt(), int(names.size()));
        // A second run must not fail, and the indexes stay at six.
        SchemaUpgrade::run(DM->SQLConnection1); // once only
        QCOMPARE(db.scalar(indexes).toInt(), int(names.size()));
    }

    // In the editing state the arrows move the caret, not the movement.
    void arrowsInAFieldMoveTheCaret()
    {
        TestDatabase db;
        addProduct(db, 1, 0, 0, 100);
        addMovement(db, 1, "ENTRADA", 1, 1);
        addMovement(db, 2, "ENTRADA", 1, 1);
        auto w = openWindow(false);
        click(w->btnAlterar);
        typeInto(w->DBEdit3, "ABC");
        // Left moves the caret from after "ABC" (position 3) to 2 and does not step to the next
        // movement.
        QTest::keyClick(w->DBEdit3, Qt::Key_Left);
        QCOMPARE(w->DBEdit3->cursorPosition(), 2);
        QCOMPARE(currentCode(w.get()), 1);
        click(w->btnCancelar);
    }

    void clientFieldsCarryHighlight()
    {
        TestDatabase db;
        auto w = openWindow(true);
        // Exit windows carry the highlight on the client field and list.
        QVERIFY(FieldHighlight::isInstalled(w->DBEdit10));
        QVERIFY(FieldHighlight::isInstalled(w->DBLookupComboBox3));
        // The client field is visible and the supplier field hidden in an exit window.
        QVERIFY(w->DBEdit10->isVisibleTo(w.get()));
        QVERIFY(!w->DBEdit8->isVisibleTo(w.get()));
    }

    // ---------------------------------------------------------------- another workstation
    // Another workstation changed the movement after this one read it (before Excluir, or
    // between Alterar and Salvar): nothing is written here, and the stock stays what the
    // movements in the database make it.
    void movementChangedElsewhere_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("Salvar") << false;
        QTest::newRow("Excluir") << true;
    }
    void movementChangedElsewhere()
    {
        QFETCH(bool, remove);
        TestDatabase db;
        // Stock 15 is 5 plus the stored entry of 10.
        addProduct(db, 1, 15, 0, 100); // 5 and an entry of 10
        addMovement(db, 1, "ENTRADA", 1, 10);
        auto w = openWindow(false);
        // Stands for another workstation: the entry becomes 4, and the stock is lowered by 6 to 9
        // to match.
        auto otherWorkstation = [&] { // makes the entry 4, and the stock 9
            db.exec("UPDATE TMOVIMENTACAO SET QUANTIDADE = 4 WHERE CODIGO = 1");
            db.exec("UPDATE TPRODUTO SET ESTOQUEATUAL = ESTOQUEATUAL - 6 WHERE CODIGO = 1");
        };
        // Excluir meets the change right after it; Salvar meets it after Alterar has read the old
        // quantity.
        if (remove) {
            otherWorkstation();
            scripted().answers.push(true);
            click(w->btnExcluir);
        } else {
            click(w->btnAlterar);
            otherWorkstation();
            typeInto(w->DBEdit5, "7");
            click(w->btnSalvar);
        }
        // The last message must report the movement as changed or deleted elsewhere; it is printed
        // on failure.
        QVERIFY2(scripted().last().contains("alterada ou excluída em outra estação"), qPrintable(scripted().last()));
        // Neither the quantity nor the stock was overwritten with this window's view.
        QCOMPARE(db.scalar("SELECT QUANTIDADE FROM TMOVIMENTACAO WHERE CODIGO = 1").toDouble(), 4.0);
        QCOMPARE(stockOf(db, 1), 9.0);
    }

    // The product deleted by another workstation after Save looked it up (here while the
    // limit question waits): the posting refuses inside its transaction, nothing written.
    void productDeletedWhileSaving()
    {
        TestDatabase db;
        // Stock 5 and maximum 12: an entry of 10 gives 15, which raises the maximum question.
        addProduct(db, 1, 5, 0, 12);
        auto w = openWindow(false);
        scripted().answers.push(true);
        // Runs while the question is shown, deleting the product between Save's lookup and the
        // posting.
        scripted().onQuestion = [&](const QString &) { db.exec("DELETE FROM TPRODUTO WHERE CODIGO = 1"); };
        postNew(w.get(), 1, 10); // 15 passes the maximum of 12: the question
        // Removes the hook so later questions delete nothing.
        scripted().onQuestion = {};
        // The posting's own lookup, inside its transaction, finds no product and says so.
        QCOMPARE(scripted().last(), QString("Produto não localizado! Por Favor informe um produto!"));
        QVERIFY(w->editing());
        QVERIFY(db.scalar("SELECT QUANTIDADE FROM TMOVIMENTACAO").isNull());
    }

    // ---------------------------------------------------------------- values that cannot be stored
    // A value that cannot be stored stops Save at once: one message naming the caption
    // the user reads, the focus on the field, the window still editing with the text
    // kept, nothing written.
    void badValueStopsSaveAtOnce_data()
    {
        // Each row names the window, the field's object name, the bad text, the caption the
        // message must use and the column name it must not show.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field"); // object name
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("column");
        QTest::newRow("products, minimum stock") << "TFProdutos" << "DBEdit6" << "abc" << "ESTOQUE MÍNIMO" << "ESTOQUE_MINIMO";
        QTest::newRow("products, purchase price") << "TFProdutos" << "DBEdit8" << "12a" << "PREÇO DE COMPRA" << "PRECO_COMPRA";
        QTest::newRow("entry, quantity") << "TFEntrada" << "DBEdit5" << "12a" << "QUANTIDADE" << "QUANTIDADE";
        QTest::newRow("entry, date") << "TFEntrada" << "DBEdit4" << "31022026" << "DATA" << "DATA";
        // Caption and column name are the same text here, so the check against the column is
        // skipped.
        QTest::newRow("exit, unit price") << "TFSaida" << "DBEdit6" << "9x" << "PREÇO UNITÁRIO" << "PREÇO UNITÁRIO";
        QTest::newRow("exit, time") << "TFSaida" << "DBEdit9" << "2599" << "HORÁRIO" << "HORARIO";
    }
    void badValueStopsSaveAtOnce()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, caption);
        QFETCH(QString, column);
        TestDatabase db;
        addProduct(db, 1, 5, 2, 50);
        // Held as RegisterWindow so the product window and both movement windows go through one
        // path.
        std::unique_ptr<RegisterWindow> w;
        if (window == "TFProdutos")
            w = std::make_unique<TFProdutos>();
        else if (window == "TFEntrada")
            w = std::make_unique<TFEntrada>();
        else
            w = std::make_unique<TFSaida>();
        activate(w.get());
        const bool product = window == "TFProdutos";
        // The products window edits its product with F2; the movement windows start a New with F1
        // and need a product.
        press(w.get(), product ? Qt::Key_F2 : Qt::Key_F1);
        QVERIFY(w->editing());
        if (!product)
            typeInto(static_cast<TFEntrada *>(w.get())->DBEdit2, "1");
        auto *edit = w->findChild<DBEdit *>(field);
        QVERIFY(edit);
        typeInto(edit, typed);
        // What the field shows after typing, which a mask may format; the failed Save must leave
        // exactly this text.
        const QString shown = edit->text();
        scripted().clear();

        press(w.get(), Qt::Key_F5);

        // Exactly one message for the failed Save.
        QCOMPARE(scripted().shown.size(), size_t(1));
        const QString message = scripted().last();
        QVERIFY2(message.contains(caption), qPrintable(message));
        // The column name must not appear unless it is also the caption.
        QVERIFY2(caption == column || !message.contains(column), qPrintable(message));
        QCOMPARE(QApplication::focusWidget(), edit);
        QVERIFY(w->editing());
        // Save stays enabled, so a second F5 is possible after correcting.
        QVERIFY(w->btnSalvar->isEnabled());
        QCOMPARE(edit->text(), shown);
        QCOMPARE(stockOf(db, 1), 5.0);
        if (product)
            QCOMPARE(db.scalar("SELECT ESTOQUE_MINIMO FROM TPRODUTO WHERE CODIGO = 1").toDouble(), 2.0);
        else
            QVERIFY(db.scalar("SELECT QUANTIDADE FROM TMOVIMENTACAO").isNull());

        // Corrected, the same Save goes through.
        typeInto(edit, product ? "7" : (field == "DBEdit4" ? "10032026" : field == "DBEdit9" ? "1030" : "3"));
        // Rows whose bad field was not the quantity still need one to save.
        if (!product && field != "DBEdit5")
            typeInto(static_cast<TFEntrada *>(w.get())->DBEdit5, "3");
        scripted().clear();
        press(w.get(), Qt::Key_F5);
        // The corrected Save shows nothing, and the last message is printed if it does.
        QVERIFY2(scripted().shown.empty(), qPrintable(scripted().last()));
        QVERIFY(!w->editing());
    }

    // ---------------------------------------------------------------- query window
    void defaultPeriod_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // The period runs from the first to the last day of today's month, 29 February in a leap
        // year and 28 in a common one.
        QTest::newRow("March") << QDate(2026, 3, 15) << "01/03/2026" << "31/03/2026";
        QTest::newRow("February, leap year") << QDate(2028, 2, 3) << "01/02/2028" << "29/02/2028";
        QTest::newRow("February, common year") << QDate(2027, 2, 3) << "01/02/2027" << "28/02/2027";
        QTest::newRow("November") << QDate(2026, 11, 30) << "01/11/2026" << "30/11/2026";
    }
    void defaultPeriod()
    {
        QFETCH(QDate, today);
        QFETCH(QString, start);
        QFETCH(QString, end);
        TestDatabase db;
        addProduct(db, 1, 0, 0, 100);
        // A movement on the month's last day, so the count below shows the end date is included.
        addMovement(db, 1, "ENTRADA", 1, 1, QDate(today.year(), today.month(), QDate(today.year(), today.month(), 1).daysInMonth()));
        // Pins the window's today; setToday({}) at the end clears it so no later test inherits it.
        TFConsultaMovimentacoes::setToday(today);
        TFConsultaMovimentacoes q;
        activate(&q);
        QCOMPARE(q.txtDataInicial->text(), start);
        QCOMPARE(q.txtDataFinal->text(), end);
        QCOMPARE(q.TBMovimentacao()->recordCount(), 1); // the month's last day is in it
        TFConsultaMovimentacoes::setToday({});
    }

    void queryFilters_data()
    {
        QTest::addColumn<bool>("exits");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QList<int>>("codes");
        // The date mask with no digits, meaning no date.
        const QString none = "  /  /    ";
        // Results are listed in date order: 3 on 2 March before 1 on 20 March.
        QTest::newRow("entries of March") << false << "" << "" << "01/03/2026" << "31/03/2026" << QList<int>{3, 1};
        QTest::newRow("exits of March") << true << "" << "" << "01/03/2026" << "31/03/2026" << QList<int>{2};
        // A full description in lower case matches "ÁGUA MINERAL" despite case and accent.
        QTest::newRow("product in lower case") << false << "água mineral" << "" << none << none << QList<int>{1, 5};
        // Only the start of a description filters nothing: every entry is listed, in date order 3,
        // 1, 6, 5.
        QTest::newRow("start of a description") << false << "ÁGUA" << "" << none << none << QList<int>{3, 1, 6, 5};
        QTest::newRow("no dates") << false << "" << "" << none << none << QList<int>{3, 1, 6, 5};
        // With one of the two dates empty, no date filter applies.
        QTest::newRow("one date cleared") << false << "" << "" << "01/03/2026" << none << QList<int>{3, 1, 6, 5};
        // The supplier is matched in lower case too; only movement 1 has supplier 3.
        QTest::newRow("supplier") << false << "" << "acme" << none << none << QList<int>{1};
    }
    void queryFilters()
    {
        QFETCH(bool, exits);
        QFETCH(QString, product);
        QFETCH(QString, supplier);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QList<int>, codes);
        TestDatabase db;
        db.exec("INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (3, 'ACME')");
        addProduct(db, 1, 0, 0, 100, "ÁGUA MINERAL");
        addProduct(db, 2, 0, 0, 100, "PÃO");
        addMovement(db, 1, "ENTRADA", 1, 1, QDate(2026, 3, 20), 3);
        addMovement(db, 2, "SAIDA", 2, 1, QDate(2026, 3, 5));
        addMovement(db, 3, "ENTRADA", 2, 1, QDate(2026, 3, 2));
        addMovement(db, 5, "ENTRADA", 1, 1, QDate(2026, 5, 2));
        // No product, supplier or client: still listed (outer joins).
        db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, TIPO, DATA) VALUES (6, 'ENTRADA', '2026-04-01')");
        // The query's type comes from the session, entries or exits.
        Session::instance().queryType = exits ? Session::QueryType::Exits : Session::QueryType::Entries;
        TFConsultaMovimentacoes::setToday(QDate(2026, 3, 15));
        TFConsultaMovimentacoes q;
        activate(&q);
        q.CBProduto->setEditText(product);
        q.CBFornecedor->setEditText(supplier);
        q.txtDataInicial->setText(start);
        q.txtDataFinal->setText(end);
        press(&q, Qt::Key_F5);
        QList<int> got;
        TableCache *r = q.TBMovimentacao();
        // Collects the codes in the order the query returned them.
        for (int i = 0; i < r->recordCount(); ++i)
            got << r->valueAt(i, r->fieldByName("CODIGO")->index()).toInt();
        QCOMPARE(got, codes);
        // The type is bound as :tipo, and the SQL holds no quote, so no typed filter text is
        // pasted into it.
        QVERIFY(q.QMovimentacao()->sql().contains(":tipo"));
        QVERIFY(!q.QMovimentacao()->sql().contains("'"));
        TFConsultaMovimentacoes::setToday({});
    }

    // Opening the query reads no register: the lists are filled when the user first types
    // in one or opens it, and then offer every entry, the typed text kept.
    void queryListsFilledOnFirstUse()
    {
        TestDatabase db;
        addProduct(db, 1, 0, 0, 100, "ÁGUA MINERAL");
        addProduct(db, 2, 0, 0, 100, "PAO FRANCES");
        db.exec("INSERT INTO TCLIENTE (CODIGO, NOME) VALUES (4, 'MARIA')");
        addMovement(db, 1, "ENTRADA", 1, 1, QDate(2026, 3, 20));
        addMovement(db, 2, "ENTRADA", 2, 1, QDate(2026, 3, 5));
        const std::vector<TableCache *> registers{DM->TBPRODUTOS, DM->TBFORNECEDOR, DM->TBCLIENTE};
        for (TableCache *c : registers)
            c->close();
        Session::instance().queryType = Session::QueryType::Entries;
        TFConsultaMovimentacoes::setToday(QDate(2026, 3, 15));
        TFConsultaMovimentacoes q;
        activate(&q);
        // The initial search by March runs at opening, finding both entries, while the registers
        // stay closed.
        QCOMPARE(q.TBMovimentacao()->recordCount(), 2);
        for (TableCache *c : registers)
            QVERIFY2(!c->isActive(), qPrintable(c->objectName()));
        QCOMPARE(q.CBProduto->count(), 0);

        q.CBProduto->setFocus();
        // The first keystrokes fill the list with every product, and the lower-case text settles
        // on "PAO FRANCES".
        QTest::keyClicks(q.CBProduto, "pao frances");
        QCOMPARE(q.CBProduto->count(), 2);
        QCOMPARE(q.CBProduto->currentText(), QString("PAO FRANCES"));
        q.btnBuscar->click();
        // Searching by that product leaves only movement 2.
        QCOMPARE(q.TBMovimentacao()->recordCount(), 1);
        QCOMPARE(q.TBMovimentacao()->fieldByName("CODIGO")->asInteger(), 2);

        QVERIFY(!DM->TBCLIENTE->isActive());
        // Opening the client list fills it with the one client, but picks none.
        q.CBCliente->showPopup();
        QCOMPARE(q.CBCliente->count(), 1);
        QCOMPARE(q.CBCliente->itemText(0), QString("MARIA"));
        q.CBCliente->hidePopup();
        QVERIFY(q.CBCliente->currentText().isEmpty());
        TFConsultaMovimentacoes::setToday({});
    }

    void queryGridColumns()
    {
        TestDatabase db;
        db.exec("INSERT INTO CENTRO_CUSTO (CODIGO, DESCRICAO) VALUES (2, 'LOJA')");
        addProduct(db, 1, 0, 0, 100, "PÃO");
        db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, TIPO, PRODUTO, DATA, CENTRO_CUSTO) VALUES (1, 'ENTRADA', 1, "
                "'2026-03-02', 2)");
        TFConsultaMovimentacoes::setToday(QDate(2026, 3, 15));
        TFConsultaMovimentacoes q;
        activate(&q);
        QAbstractItemModel *m = q.DBGrid1->model();
        QStringList titles;
        for (int c = 0; c < m->columnCount(); ++c)
            titles << m->headerData(c, Qt::Horizontal).toString();
        // Ten column titles in this order.
        QCOMPARE(titles, (QStringList{"CÓD", "N° NOTA", "PRODUTO", "QTD.", "VALOR TOTAL", "DATA", "HORÁRIO",
                                      "FORNECEDOR", "CLIENTE", "CENTRO DE CUSTO"}));
        // Column 2 shows the product's description and column 9 the cost centre's, both joined by
        // their keys.
        QCOMPARE(m->index(0, 2).data().toString(), QStringLiteral("PÃO"));
        QCOMPARE(m->index(0, 9).data().toString(), QStringLiteral("LOJA"));
        // Wide enough for their values at the window's font, and the last one on screen.
        const QFontMetrics fm(q.DBGrid1->font());
        // Each column is wider than a wide sample value at the grid's font.
        QVERIFY(q.DBGrid1->columnWidth(5) > fm.horizontalAdvance("16/12/2026"));
        QVERIFY(q.DBGrid1->columnWidth(3) > fm.horizontalAdvance("1.234,50"));
        QVERIFY(q.DBGrid1->columnWidth(4) > fm.horizontalAdvance("R$ 99.999,99"));
        const QFontMetrics header(q.DBGrid1->horizontalHeader()->font());
        // The last column's title fits inside the viewport without scrolling.
        QVERIFY(q.DBGrid1->columnViewportPosition(9) + header.horizontalAdvance("CENTRO DE CUSTO") <=
                q.DBGrid1->viewport()->width());
        // The window's right edge stays within the available screen area, allowing one pixel.
        QVERIFY(q.frameGeometry().right() <= q.screen()->availableGeometry().right() + 1);
        TFConsultaMovimentacoes::setToday({});
    }

    // The product box takes a barcode (or a code) as well as a description; one Enter
    // after typing, also from the completion list, moves on and searches.
    void queryProductBox()
    {
        TestDatabase db;
        addScrew(db, 1, 0, {}, {});
        addProduct(db, 2, 0, 0, 100, "PAO FRANCES");
        addMovement(db, 1, "ENTRADA", 1, 1, QDate(2026, 3, 20));
        addMovement(db, 2, "ENTRADA", 2, 1, QDate(2026, 3, 5));
        Session::instance().queryType = Session::QueryType::Entries;
        TFConsultaMovimentacoes::setToday(QDate(2026, 3, 15));
        TFConsultaMovimentacoes q;
        activate(&q);
        QCOMPARE(q.TBMovimentacao()->recordCount(), 2);
        auto codes = [&] {
            QList<int> got;
            TableCache *r = q.TBMovimentacao();
            for (int i = 0; i < r->recordCount(); ++i)
                got << r->valueAt(i, r->fieldByName("CODIGO")->index()).toInt();
            return got;
        };
        q.CBProduto->setFocus();
        QTest::keyClicks(q.CBProduto, kBarcode);
        // Enter goes to the completion popup when one is open, otherwise to the box.
        QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : q.CBProduto,
                        Qt::Key_Return);
        // The barcode resolves to the screw: one result, the box shows its description and focus
        // moves to the supplier box.
        QCOMPARE(codes(), QList<int>{1});
        QCOMPARE(q.CBProduto->currentText(), QString("PARAFUSO 6MM"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(q.CBFornecedor));

        q.CBProduto->setFocus();
        q.CBProduto->lineEdit()->selectAll();
        QTest::keyClicks(q.CBProduto, "7890000099999");
        // An unknown barcode is said, the focus stays and the previous result is kept.
        QTest::keyClick(q.CBProduto, Qt::Key_Return);
        QCOMPARE(scripted().texts(), QStringList{"Produto não encontrado"});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(q.CBProduto));
        QCOMPARE(codes(), QList<int>{1}); // the last result stays

        q.CBProduto->lineEdit()->selectAll();
        QTest::keyClicks(q.CBProduto, "pao fr");
        // Typing part of a description opens the completion list.
        QWidget *completion = QApplication::activePopupWidget();
        QVERIFY(completion && completion->isVisible());
        // A single Enter in the completion list both chooses the product and searches.
        QTest::keyClick(completion, Qt::Key_Return); // one Enter
        QVERIFY(!completion->isVisible());
        QCOMPARE(q.CBProduto->currentText(), QString("PAO FRANCES"));
        QCOMPARE(codes(), QList<int>{2});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(q.CBFornecedor));
        TFConsultaMovimentacoes::setToday({});
    }

    // Print opens the movement report's filter window with its own caption, by button and by Ctrl+P.
    void queryPrintOpensTheMovementReport()
    {
        TestDatabase db;
        addProduct(db, 1, 0, 0, 100);
        TFConsultaMovimentacoes::setToday(QDate(2026, 3, 15));
        TFConsultaMovimentacoes q;
        activate(&q);
        QStringList captions;
        // Records the caption of each filter window opened, without driving it.
        scripted().modalScripts["TFFiltroMovimentacoes"] = [&](QWidget *w) { captions << w->windowTitle(); };
        q.btnImprimir->click();
        QCOMPARE(captions, QStringList{"Relatório de Movimentações no Estoque"});
        // The modal window took the focus, so the query window is activated again before Ctrl+P.
        activate(&q);
        press(&q, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(captions.size(), 2);
        scripted().modalScripts.erase("TFFiltroMovimentacoes");
        TFConsultaMovimentacoes::setToday({});
    }

    void colourFile_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("message");
        // The same colour given by name in any case, as a decimal number and as a $-prefixed
        // hexadecimal.
        QTest::newRow("name") << "clSkyBlue" << QColor(0xA6, 0xCA, 0xF0) << false;
        QTest::newRow("name, other case") << "CLSKYBLUE" << QColor(0xA6, 0xCA, 0xF0) << false;
        QTest::newRow("decimal") << QString::number(0xF0CAA6) << QColor(0xA6, 0xCA, 0xF0) << false;
        QTest::newRow("hexadecimal") << "$00F0CAA6" << QColor(0xA6, 0xCA, 0xF0) << false;
        // An unreadable line falls back to 212, 208, 200 with a message; an empty line falls back
        // silently.
        QTest::newRow("no colour") << "azul" << QColor(212, 208, 200) << true;
        QTest::newRow("empty line") << "" << QColor(212, 208, 200) << false;
    }
    void colourFile()
    {
        QFETCH(QString, line);
        QFETCH(QColor, colour);
        QFETCH(bool, message);
        TestDatabase db;
        addProduct(db, 1, 0, 0, 100);
        addMovement(db, 1, "ENTRADA", 1, 1, QDate(2026, 3, 2));
        QFile f(db.folder() + "CorDeFundo.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Only the first line counts: the clRed line after it never changes the colour expected.
        f.write(line.toUtf8() + "\nclRed\n");
        f.close();
        TFConsultaMovimentacoes::setToday(QDate(2026, 3, 15));
        TFConsultaMovimentacoes q;
        activate(&q);
        QCOMPARE(q.palette().color(QPalette::Window), colour);
        // The grid's header stylesheet carries the same colour in its #rrggbb form.
        QVERIFY(q.DBGrid1->horizontalHeader()->styleSheet().contains(colour.name()));
        QCOMPARE(scripted().texts().size(), message ? 1 : 0);
        if (message)
            QVERIFY(scripted().texts().first().contains("CorDeFundo.txt"));
        // The window still opens with its period and first search.
        QCOMPARE(q.txtDataInicial->text(), QStringLiteral("01/03/2026"));
        QCOMPARE(q.TBMovimentacao()->recordCount(), 1);
        TFConsultaMovimentacoes::setToday({});
    }

    // Double-clicking a row of the exit query leaves the exit window on that movement.
    void doubleClickPositionsOpener()
    {
        TestDatabase db;
        addProduct(db, 1, 0, 0, 100);
        addProduct(db, 2, 0, 0, 100);
        addMovement(db, 1, "SAIDA", 1, 1, QDate(2026, 3, 2));
        addMovement(db, 2, "ENTRADA", 1, 1, QDate(2026, 3, 3));
        addMovement(db, 3, "SAIDA", 2, 1, QDate(2026, 3, 4));
        TFConsultaMovimentacoes::setToday(QDate(2026, 3, 15));
        // Products cache open, so the double click must also move it to the chosen movement's
        // product.
        DM->TBPRODUTOS->open();
        auto w = openWindow(true);
        QCOMPARE(currentCode(w.get()), 1);
        // Runs when the query opens modally: March holds the exits 1 and 3, and the double click
        // picks the last, 3.
        scripted().modalScripts["TFConsultaMovimentacoes"] = [](QWidget *window) {
            auto *q = static_cast<TFConsultaMovimentacoes *>(window);
            QCOMPARE(q->TBMovimentacao()->recordCount(), 2);
            q->TBMovimentacao()->last();
            q->DBGrid1DblClick();
        };
        click(w->btnConsultar);
        // The button opened the query for exits.
        QCOMPARE(Session::instance().queryType, Session::QueryType::Exits);
        // Back in the exit window, movement 3 is shown, and the products cache follows to its
        // product 2.
        QCOMPARE(currentCode(w.get()), 3);
        QCOMPARE(DM->TBPRODUTOS->fieldByName("CODIGO")->asInteger(), 2);
        TFConsultaMovimentacoes::setToday({});
    }
};

TARVELO_TEST_MAIN(TestMovements)
#include "test_movements.moc"
