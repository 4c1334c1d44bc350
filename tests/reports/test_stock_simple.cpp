// The simple stock report: filter window, statement, ruled layout and export.
#include "Command.h"
#include "FirebirdEnvironment.h"
#include "Formats.h"
#include "RadioGroup.h"
#include "Report.h"
#include "ScriptedDialogs.h"
#include "SpreadsheetExport.h"
#include "TarveloApplication.h"
#include "TestDatabase.h"
#include "UDM.h"
#include "UFiltroEstoqueSimples.h"
#include "UMenu.h"
#include "URelatorioEstoqueSimples.h"
#include "ReportTestSupport.h"
#include "ReportText.h"
#include "XlsxReader.h"
#include <QAction>
#include <algorithm>
#include <iterator>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Text colour expected on detail rows whose stock is zero or below: in colours() the rows holding
// 0 and -2 are red, while 0.001 stays black.
const QColor kRed(255, 0, 0);

// Descriptions at and around the default range AAAAAAAAAA .. ZZZZZZZZZZ, and stocks at
// and around zero.
void fillProducts(TestDatabase &db)
{
    // Codes 2 and 3 sit exactly on the default bounds. 'AA' sorts before 'AAAAAAAAAA', the eleven
    // Z's sort after 'ZZZZZZZZZZ', and '10 PARAFUSOS' sorts before every letter. Between them they
    // cover a negative, a zero, a fractional and a four-digit stock.
    const char *statements[] = {
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, UNIDADE, ESTOQUEATUAL) VALUES (1, 'BROCA', 'PC', 5)",
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, UNIDADE, ESTOQUEATUAL) VALUES (2, 'AAAAAAAAAA', 'UN', 0)",
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, UNIDADE, ESTOQUEATUAL) VALUES (3, 'ZZZZZZZZZZ', 'CX', 0.001)",
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, UNIDADE, ESTOQUEATUAL) VALUES (4, 'AA', 'UN', 1)",
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, UNIDADE, ESTOQUEATUAL) VALUES (5, 'ZZZZZZZZZZZ', 'UN', 2)",
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, UNIDADE, ESTOQUEATUAL) VALUES (6, '10 PARAFUSOS', 'CX', -2)",
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, UNIDADE, ESTOQUEATUAL) VALUES (7, 'MARTELO', 'PC', 1000)",
    };
    for (const char *s : statements)
        db.exec(QString::fromUtf8(s));
    // Adds the company row; totals() expects its name, LOJA EXEMPLO LTDA, in the title band.
    insertCompany(db);
}

// The window as the user leaves it: the range typed key by key.
std::unique_ptr<TFFiltroEstoqueSimples> window(int filter, int order, const QString &from = QString(),
                                               const QString &to = QString())
{
    // The window is shown before the keys are typed so the edits receive real key events. The
    // caller owns it through the returned pointer.
    auto w = std::make_unique<TFFiltroEstoqueSimples>();
    w->show();
    w->RGFiltrarPor->setItemIndex(filter);
    w->RGOrdenar->setItemIndex(order);
    // A null string leaves the edit's initial text in place. An empty but non-null string would
    // clear it and type nothing.
    if (!from.isNull()) {
        w->txtInicio->clear();
        // Typing key by key goes through the edit's own key handling, so lower-case input arrives
        // upper case, as the "typed in lower case" row expects.
        QTest::keyClicks(w->txtInicio, from);
    }
    if (!to.isNull()) {
        w->txtFim->clear();
        QTest::keyClicks(w->txtFim, to);
    }
    return w;
}

// Returns pointers into b.items, valid only while the band lives. verticals picks zero-width
// shapes (column rules); otherwise zero-height shapes (row rules) are picked, in the band's item
// order.
std::vector<const ReportItem *> shapes(const PlacedBand &b, bool verticals)
{
    std::vector<const ReportItem *> out;
    for (const ReportItem &i : b.items)
        if (i.kind == ItemKind::Shape && (verticals ? i.width == 0 : i.height == 0))
            out.push_back(&i);
    return out;
}

} // namespace

// The fixture supplies openShop/closeShop, m_db, m_opened and the scripted dialogs used below.
class TestStockSimple : public QObject, private ReportTestFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowDefaultsAndKeys();
    void statement_data();
    void statement();
    void colours();
    void totals_data();
    void totals();
    void generationStamp();
    void largeStockStaysInsideItsRules();
    void ruledTableOverPages();
    void exportReadBack();
    void menuOpensIt();
};

// Runs before every test function and every data row, so each starts from the same seven products.
void TestStockSimple::init() { openShop(fillProducts); }

void TestStockSimple::cleanup() { closeShop(); }

void TestStockSimple::windowDefaultsAndKeys()
{
    TFFiltroEstoqueSimples w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.windowTitle(), QString("Filtro de Relatório de Estoque"));
    // Fixed size in pixels; a layout change to the window shows up here first.
    QCOMPARE(w.size(), QSize(464, 295));
    QCOMPARE(w.txtInicio->text(), QString("AAAAAAAAAA"));
    QCOMPARE(w.txtFim->text(), QString("ZZZZZZZZZZ"));
    QCOMPARE(w.RGFiltrarPor->itemIndex(), 1);
    QCOMPARE(w.RGOrdenar->itemIndex(), 2);
    QCOMPARE(w.btnExcel->text(), QString("Gerar em Excel"));
    QCOMPARE(QApplication::focusWidget(), w.txtInicio);

    // Tab order: the two edits, the two choices, then the buttons.
    QList<QWidget *> chain;
    // Collects the visible tab stops starting at the first edit. Qt's focus chain is circular, so
    // the loop also ends when there are fewer than twelve stops; they just repeat.
    for (QWidget *x = w.txtInicio; chain.size() < 12; x = x->nextInFocusChain())
        if (x->focusPolicy() & Qt::TabFocus && x->isVisible())
            chain << x;
    QCOMPARE(chain[1], w.txtFim);
    // The radio group itself takes no tab stop; its first button does, so chain[2] is a child of
    // RGFiltrarPor.
    QCOMPARE(chain[2]->parentWidget(), w.RGFiltrarPor);
    // Finds where the order group's first child lands in the chain. It must come after the filter
    // group and before the print button.
    const qsizetype ordenar = chain.indexOf(w.RGOrdenar->findChildren<QWidget *>().first());
    QVERIFY(ordenar > 2 && chain.indexOf(w.btnImprimir) > ordenar);

    // Typed text turns upper case.
    w.txtInicio->clear();
    QTest::keyClicks(w.txtInicio, "broca");
    QCOMPARE(w.txtInicio->text(), QString("BROCA"));

    // Enter moves on from the first edit, Up comes back; Enter in the second previews.
    QTest::keyClick(w.txtInicio, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.txtFim);
    QTest::keyClick(w.txtFim, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), w.txtInicio);
    QTest::keyClick(w.txtInicio, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), w.txtFim);
    int rows = -1;
    // The script runs while the preview is modal. It counts rows at that moment: seven, because
    // the default filter lists every product whatever the edits hold.
    scripted().modalScripts["ReportPreview"] = [&](QWidget *) { rows = rowsOf(w.relatorio()->TBEstoque).rowCount(); };
    QTest::keyClick(w.txtFim, Qt::Key_Return);
    QCOMPARE(scripted().modalWindows, QStringList{"ReportPreview"});
    QCOMPARE(rows, 7);
    // Previewing leaves the filter window open.
    QVERIFY(w.isVisible());
}

// Filter index 0 means by range, 1 means all. Order index 0 is code, 1 is code descending, 2 is
// description, 3 is description descending.
void TestStockSimple::statement_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("from"); // typed; null keeps the initial text
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("lines"); // after the two common lines
    QTest::addColumn<QStringList>("bounds");
    QTest::addColumn<QList<int>>("rows");
    const QStringList range{"WHERE TPRODUTO.DESCRICAO >= :nomeinicio", "AND TPRODUTO.DESCRICAO <= :nomefim"};
    const QString byCode = "ORDER BY TPRODUTO.CODIGO", byName = "ORDER BY TPRODUTO.DESCRICAO";
    // Byte order puts the digit first: 10 PARAFUSOS, AA, AAAAAAAAAA, BROCA, MARTELO, ZZZZZZZZZZ,
    // ZZZZZZZZZZZ.
    QTest::newRow("all, by description") << 1 << 2 << QString() << QString() << QStringList{byName} << QStringList{}
                                         << QList<int>{6, 4, 2, 1, 7, 3, 5};
    QTest::newRow("all, by code") << 1 << 0 << QString() << QString() << QStringList{byCode} << QStringList{}
                                  << QList<int>{1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("all, by code descending")
        << 1 << 1 << QString() << QString() << QStringList{"ORDER BY TPRODUTO.CODIGO DESC"} << QStringList{}
        << QList<int>{7, 6, 5, 4, 3, 2, 1};
    // With filter 1 the MARTELO range is neither added to the statement nor bound, so all seven
    // rows come back.
    QTest::newRow("all ignores the edits")
        << 1 << 3 << "MARTELO" << "MARTELO" << QStringList{"ORDER BY TPRODUTO.DESCRICAO DESC"} << QStringList{}
        << QList<int>{5, 3, 7, 1, 2, 4, 6};
    // Both ends included; AA, eleven Z's and a leading digit fall outside.
    QTest::newRow("initial range, by code")
        << 0 << 0 << QString() << QString() << range + QStringList{byCode}
        << QStringList{"AAAAAAAAAA", "ZZZZZZZZZZ"} << QList<int>{1, 2, 3, 7};
    QTest::newRow("typed in lower case") << 0 << 2 << "broca" << "martelo" << range + QStringList{byName}
                                         << QStringList{"BROCA", "MARTELO"} << QList<int>{1, 7};
    QTest::newRow("nothing in range") << 0 << 2 << "CA" << "CZ" << range + QStringList{byName}
                                      << QStringList{"CA", "CZ"} << QList<int>{};
    // The quote is bound as a value, so it only moves the lower bound. Because a quote sorts
    // before 'A', 'AA' lands inside the range. 'ZZZZZZZZZZ' lies above 'Z', so it falls outside.
    QTest::newRow("quote stays a value") << 0 << 2 << "A' OR ''='" << "Z" << range + QStringList{byName}
                                         << QStringList{"A' OR ''='", "Z"} << QList<int>{4, 2, 1, 7};
}

void TestStockSimple::statement()
{
    QFETCH(int, filter);
    QFETCH(int, order);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, bounds);
    QFETCH(QList<int>, rows);
    auto w = window(filter, order, from, to);
    QVERIFY(w->gerar_relatorio());
    const Query &q = *w->relatorio()->QEstoque;
    // The two common lines keep their trailing spaces; the filter and order lines follow them.
    QCOMPARE(q.lines(), QStringList({"SELECT TPRODUTO.CODIGO, TPRODUTO.DESCRICAO, TPRODUTO.UNIDADE, TPRODUTO.ESTOQUEATUAL ",
                                     "FROM TPRODUTO "}) + lines);
    // When the filter is 'all', neither parameter may be set, not even to an empty value.
    if (bounds.isEmpty()) {
        QVERIFY(!q.param("nomeinicio").isValid() && !q.param("nomefim").isValid());
    } else {
        QCOMPARE(q.param("nomeinicio"), QVariant(bounds[0]));
        QCOMPARE(q.param("nomefim"), QVariant(bounds[1]));
    }
    // Checks the rows actually fetched, in order, beyond the statement text.
    QCOMPARE(codes(w->relatorio()->TBEstoque), rows);
    QCOMPARE(w->relatorio()->TBEstoque.columnNames(), QStringList({"CODIGO", "DESCRICAO", "UNIDADE", "ESTOQUEATUAL"}));
}

void TestStockSimple::colours()
{
    auto w = window(1, 0);
    QVERIFY(w->gerar_relatorio());
    // By code: 5, 0, 0.001, 1, 2, -2, 1000. Run twice: the stripes start white again.
    const QList<bool> red{false, true, false, false, false, true, false};
    // The same report is laid out twice. Passing both runs shows the stripe alternation restarts
    // with white on the second run.
    for (int run = 0; run < 2; ++run) {
        const auto pages = w->relatorio()->QuickRep1.layout();
        const auto details = bandsOf(pages, BandKind::Detail);
        QCOMPARE(details.size(), size_t(7));
        for (size_t k = 0; k < details.size(); ++k) {
            // Even rows are white and odd rows cream. The cells take the stripe as their
            // background, so it has no gaps.
            const QColor stripe = k % 2 ? kCream : kWhite;
            QCOMPARE(details[k]->background, stripe);
            for (const ReportItem &i : details[k]->items) {
                // Rules keep black ink whatever the stock, so the red test applies only to text
                // items.
                if (i.kind == ItemKind::Shape) { // the ruling stays black
                    QCOMPARE(i.color, QColor(Qt::black));
                    continue;
                }
                QCOMPARE(i.background, stripe);
                QCOMPARE(i.color, red[int(k)] ? kRed : QColor(Qt::black));
            }
        }
        // Row index 2 is code 3. Its stock 0.001 prints with a comma decimal and no padding to
        // fixed decimals.
        QCOMPARE(textOf(*details[2], "QRDBText2"), QString("0,001"));
        QCOMPARE(textOf(*details[2], "QRDBText1"), QString("ZZZZZZZZZZ"));
        QCOMPARE(textOf(*details[2], "QRDBText3"), QString("CX"));
        QCOMPARE(textOf(*details[2], "QRDBText4"), QString("3"));
    }
}

void TestStockSimple::totals_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("total");
    // The sum is 1006.001, printed with two decimals, a dot for thousands and a comma for
    // decimals.
    QTest::newRow("all") << 1 << QString() << QString() << "1.006,00"; // 5 + 0 + 0.001 + 1 + 2 - 2 + 1000
    // The default range keeps codes 1, 2, 3 and 7: 5 + 0 + 0.001 + 1000 = 1005.001, shown as
    // 1.005,00.
    QTest::newRow("initial range") << 0 << QString() << QString() << "1.005,00";
    QTest::newRow("a zero stock") << 0 << "AAAAAAAAAA" << "AAAAAAAAAA" << "0,00";
    // "1" is a prefix of "10 PARAFUSOS", so the range holds only code 6 and the total is its -2.
    QTest::newRow("negative") << 0 << "1" << "10 PARAFUSOS" << "-2,00";
    QTest::newRow("no rows") << 0 << "CA" << "CZ" << "0,00";
}

void TestStockSimple::totals()
{
    QFETCH(int, filter);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, total);
    auto w = window(filter, 2, from, to);
    QVERIFY(w->gerar_relatorio());
    const auto pages = w->relatorio()->QuickRep1.layout();
    // Seven rows or fewer fit on one page, so every case yields exactly one page.
    QCOMPARE(pages.size(), size_t(1));
    const auto summary = bandsOf(pages, BandKind::Summary);
    QCOMPARE(summary.size(), size_t(1)); // printed with no rows too
    QCOMPARE(textOf(*summary[0], "txtQuantidadeEstoque"), total);
    // The page's last band carries the Versao text.
    QCOMPARE(textOf(pages[0].bands.back(), "Versao"), QString("Tarvelo"));
    QCOMPARE(textOf(*bandsOf(pages, BandKind::Title)[0], "txtEmpresa"), QString("LOJA EXEMPLO LTDA"));
}

// A long code and a large stock print whole between their rules, smaller where needed.
void TestStockSimple::largeStockStaysInsideItsRules()
{
    // A nine-digit code and a ten-digit integer stock, the widest values in the set.
    m_db->exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, UNIDADE, ESTOQUEATUAL) "
               "VALUES (123456789, 'ESTOQUE GRANDE', 'UN', 1234567890.125)");
    auto w = window(1, 2); // every product
    QVERIFY(w->gerar_relatorio());
    const auto pages = w->relatorio()->QuickRep1.layout();
    const double left = 10; // the page margin
    // Millimetre offsets of the column rules from the left margin. upper_bound picks the first
    // rule strictly to the right of an item's left edge. For example, an item 20 mm from the
    // margin is bounded by the rule at 147.6.
    const double rules[] = {0, 14.0, 147.6, 159.8, 189.7};
    bool found = false;
    for (const PlacedBand *b : bandsOf(pages, BandKind::Detail)) {
        for (const ReportItem &i : b->items) {
            // Items with a set width are skipped. Only auto-sized data text (width 0) is measured
            // with its own font.
            if (i.kind != ItemKind::DataText || i.width > 0)
                continue;
            const double right = i.left + ReportText::width(i.text, i.fontFamily, i.fontPoints, i.bold);
            const double rule = *std::upper_bound(std::begin(rules), std::end(rules), i.left - left) + left;
            QVERIFY2(right <= rule, qPrintable(i.text));
        }
        if (textOf(*b, "QRDBText4") == "123456789") {
            found = true;
            // The code's column cannot hold nine digits at full size, so the report prints them in
            // a smaller font instead of letting them spill past the rule.
            QVERIFY(b->item("QRDBText4")->fontPoints < 8); // nine digits are wider than the code's column
        }
    }
    QVERIFY(found);
}

void TestStockSimple::generationStamp()
{
    // Day, month, hour and minute below ten come out zero-padded.
    QCOMPARE(TFRelatorioEstoqueSimples::carimbo(QDateTime(QDate(2024, 3, 5), QTime(8, 4, 9))),
             QString("Relatório Gerado dia 05/03/2024 às 08:04:09"));
    auto w = window(1, 2);
    QVERIFY(w->gerar_relatorio());
    // Both stamps must fall within a second of the layout call. A second of slack on each side
    // absorbs the stamp's whole-second resolution.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const auto pages = w->relatorio()->QuickRep1.layout();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    const QRegularExpression form("^Relatório Gerado dia (\\d\\d/\\d\\d/\\d{4}) às (\\d\\d:\\d\\d:\\d\\d)$");
    for (const QString &stamp : {textOf(*bandsOf(pages, BandKind::Title)[0], "txtDataHorario2"),
                                 textOf(*bandsOf(pages, BandKind::Summary)[0], "txtDataHorario")}) {
        const auto m = form.match(stamp);
        QVERIFY2(m.hasMatch(), qPrintable(stamp));
        const QDateTime when = QDateTime::fromString(m.captured(1) + ' ' + m.captured(2), "dd/MM/yyyy HH:mm:ss");
        QVERIFY(when >= before && when <= after);
    }
}

void TestStockSimple::ruledTableOverPages()
{
    // One hundred extra products bring the total to 107 rows: 41 on the first page, 48 on the
    // second and 18 on the third.
    for (int i = 100; i < 200; ++i)
        m_db->exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, UNIDADE, ESTOQUEATUAL) VALUES (?, ?, 'UN', 1)",
                   {i, QStringLiteral("ITEM %1").arg(i)});
    auto w = window(1, 0);
    QVERIFY(w->gerar_relatorio());
    const auto pages = w->relatorio()->QuickRep1.layout();
    QCOMPARE(pages.size(), size_t(3)); // 41 rows under the headings, then 48 a page
    // One pixel at 96 dpi in millimetres, about 0.265. It is the pen width every column rule must
    // use.
    const double pixel = 25.4 / 96;
    for (size_t p = 0; p < pages.size(); ++p) {
        std::vector<const PlacedBand *> details;
        const PlacedBand *title = nullptr;
        for (const PlacedBand &b : pages[p].bands) {
            if (b.kind == BandKind::Detail)
                details.push_back(&b);
            if (b.kind == BandKind::Title)
                title = &b;
        }
        // The title with the headings on the first page only.
        QCOMPARE(title != nullptr, p == 0);
        QCOMPARE(details.size(), size_t(p == 0 ? 41 : p == 1 ? 48 : 18));
        const PlacedBand &first = *details.front();
        if (title) {
            // The heading box's column rules reach down to the first row's.
            const auto cols = shapes(*title, true);
            QCOMPARE(cols.size(), size_t(5));
            for (const ReportItem *c : cols) {
                // The heading's column rules start 34.9 mm below the title's top. They end exactly
                // at the top of the first row, with no gap or overlap.
                QCOMPARE(c->top, title->rect.top() + 34.9);
                QVERIFY(qAbs(c->top + c->height - first.rect.top()) < 1e-9);
            }
            // The first page's first row has only its bottom rule, because the heading box closes
            // the table above it.
            QCOMPARE(shapes(first, false).size(), size_t(1));
        } else {
            // A page that goes on with the table opens it with a rule.
            const auto rules = shapes(first, false);
            QCOMPARE(rules.size(), size_t(2));
            // The second horizontal rule opens the continued table at the row's top and spans the
            // full 189.7 mm width.
            QVERIFY(qAbs(rules[1]->top - first.rect.top()) < 1e-9);
            QCOMPARE(rules[1]->width, 189.7);
        }
        for (const PlacedBand *d : details) {
            const auto cols = shapes(*d, true);
            QCOMPARE(cols.size(), size_t(5));
            // The last row's column rules end on its bottom rule; the others meet the next row.
            const double end = d == details.back() ? d->rect.top() + 5.0 : d->rect.bottom();
            for (const ReportItem *c : cols) {
                QCOMPARE(c->top, d->rect.top());
                QVERIFY(qAbs(c->top + c->height - end) < 1e-9);
                QCOMPARE(c->penWidth, pixel);
            }
            // Every row's first horizontal rule sits 5 mm below the row's top.
            QCOMPARE(shapes(*d, false)[0]->top, d->rect.top() + 5.0);
        }
    }
    // The summary prints once, after the last page's rows.
    QCOMPARE(bandsOf(pages, BandKind::Summary).size(), size_t(1));
}

void TestStockSimple::exportReadBack()
{
    // Order 3 is description descending, so the sheet opens with ZZZZZZZZZZZ.
    auto w = window(1, 3);
    QTest::mouseClick(w->btnExcel, Qt::LeftButton);
    // The export shows no message box on success.
    QVERIFY(scripted().texts().isEmpty());
    QCOMPARE(m_opened.size(), 1);
    // Only the start of the file name is fixed; whatever follows the space is not checked.
    QVERIFY(QFileInfo(m_opened[0]).fileName().startsWith("Relatório de Estoque Simples "));
    XlsxReader book(m_opened[0]);
    QVERIFY(book.ok());
    QCOMPARE(book.title(), QString("Relatório de Estoque Simples"));
    QCOMPARE(book.shownRow(0), QStringList({"CODIGO", "DESCRICAO", "UNIDADE", "ESTOQUEATUAL"}));
    // Each sheet row must match the database row in the same order, as displayed text.
    const auto rows =
        m_db->rows("SELECT CODIGO, DESCRICAO, UNIDADE, ESTOQUEATUAL FROM TPRODUTO ORDER BY DESCRICAO DESC");
    QCOMPARE(book.rowCount(), rows.size() + 1);
    for (int r = 0; r < rows.size(); ++r)
        QCOMPARE(book.shownRow(r + 1), textsOf(rows[r]));
    // Row 1 is ZZZZZZZZZZZ with stock 2, shown as a whole number. Row 2 is ZZZZZZZZZZ with 0.001
    // and a comma decimal.
    QCOMPARE(book.shownRow(1)[3], QString("2"));
    QCOMPARE(book.shownRow(2)[3], QString("0,001"));

    // An empty report: the header row only.
    w = window(0, 2, "CA", "CZ");
    QTest::mouseClick(w->btnExcel, Qt::LeftButton);
    QCOMPARE(m_opened.size(), 2);
    XlsxReader empty(m_opened[1]);
    QCOMPARE(empty.rowCount(), 1);
    // An export with no rows still writes all four column names.
    QCOMPARE(empty.shownRow(0).size(), 4);
}

void TestStockSimple::menuOpensIt()
{
    int rows = -1;
    QString title;
    // The filter window opens modally from the menu. The script therefore generates the report
    // inside that modal call, before the window closes.
    scripted().modalScripts["TFFiltroEstoqueSimples"] = [&](QWidget *w) {
        auto *f = static_cast<TFFiltroEstoqueSimples *>(w);
        title = f->windowTitle();
        QVERIFY(f->gerar_relatorio());
        rows = rowsOf(f->relatorio()->TBEstoque).rowCount();
    };
    TFMenu menu;
    QAction *entry = menu.RelatriodeEstoqueSimples1;
    QVERIFY(entry->isEnabled());
    QCOMPARE(entry->text(), QString("Relatório de Estoque Simples"));
    entry->trigger();
    QCOMPARE(scripted().modalWindows, QStringList{"TFFiltroEstoqueSimples"});
    QCOMPARE(title, QString("Filtro de Relatório de Estoque"));
    // The menu opens the window with its default filter of all products, so all seven are listed.
    QCOMPARE(rows, 7); // all products by default
}

TARVELO_REPORT_TEST_MAIN(TestStockSimple)

#include "test_stock_simple.moc"
