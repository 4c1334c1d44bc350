/*
 * Drives the cost-centre report end to end against a test database. fillShop seeds cost centres,
 * parties, products and movements; init opens that shop before each test, and cleanup closes it
 * after. Each test opens the filter window through window(), types a centre name, and then either
 * calls montar_relatorio or clicks a button. The tests check the built query, its parameter and
 * its rows, then the laid-out pages (title, stripes, row texts, summary totals) and the
 * spreadsheet read back from disk. Messages and modal windows are captured by scripted(), so tests
 * compare what would have been shown.
 */
#include "Command.h"
#include "FirebirdEnvironment.h"
#include "Formats.h"
#include "ReportOutput.h"
#include "ScriptedDialogs.h"
#include "SpreadsheetExport.h"
#include "TarveloApplication.h"
#include "TestDatabase.h"
#include "UDM.h"
#include "UFiltroCentroCusto.h"
#include "UMenu.h"
#include "URelatorioCentro.h"
#include "ReportTestSupport.h"
#include "ReportText.h"
#include "XlsxReader.h"
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Four cost centres (one in mixed case, one with entries only, one without movements),
// two products with today's purchase prices, and movements: OFICINA has an entry, two
// sales, a sale of a product that is gone and a return (any type but ENTRADA is an
// exit); one movement has no cost centre.
void fillShop(TestDatabase &db)
{
    // The filter list keeps this insertion order, not alphabetical order, which filterWindow
    // checks. 'Loja Centro' keeps its mixed case, and the "case differs" row shows that lookups
    // compare names exactly.
    const char *statements[] = {
        "INSERT INTO CENTRO_CUSTO (CODIGO, DESCRICAO) VALUES (1, 'OFICINA')",
        "INSERT INTO CENTRO_CUSTO (CODIGO, DESCRICAO) VALUES (2, 'Loja Centro')",
        "INSERT INTO CENTRO_CUSTO (CODIGO, DESCRICAO) VALUES (3, 'DEPÓSITO')",
        "INSERT INTO CENTRO_CUSTO (CODIGO, DESCRICAO) VALUES (4, 'ADMINISTRAÇÃO')",
        "INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (1, 'ACME LTDA')",
        "INSERT INTO TCLIENTE (CODIGO, NOME) VALUES (1, 'JOÃO DA SILVA')",
        "INSERT INTO TCLIENTE (CODIGO, NOME) VALUES (2, 'MARIA SOUZA')",
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, PRECO_COMPRA) VALUES (1, 'PARAFUSO 3MM', 2)",
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, PRECO_COMPRA) VALUES (2, 'FIO 2,5MM', 0.5)",
    };
    for (const char *s : statements)
        db.exec(QString::fromUtf8(s));
    insertCompany(db);
    // A zero in supplier, client or centre means no value and is written as a null int. The code
    // also sets the day of the month and the hour (8 + code), so movement 1 is at 09:30.
    struct M { int code, product; const char *type; double qty, unit; int supplier, client, centre; };
    // PRECO_TOTAL is qty × unit. Movement 6 gives 5 × 246913.5 = 1234567.5, DEPÓSITO's entry value
    // and its shrunk amount. Movements 2–5 give 10, 3, 200 and 1, summing to OFICINA's exit value
    // of 214.
    const M moves[] = {
        {1, 1, "ENTRADA", 10, 1.5, 1, 0, 1},
        {2, 1, "SAIDA", 4, 2.5, 0, 1, 1},
        {3, 2, "SAIDA", 3, 1, 0, 2, 1},
        {4, 99, "SAIDA", 2, 100, 0, 1, 1}, // product 99 was deleted
        {5, 1, "DEVOLUCAO", 1, 1, 1, 2, 1},
        {6, 2, "ENTRADA", 5, 246913.5, 1, 0, 3},
        {7, 2, "SAIDA", 7, 1, 0, 1, 0}, // no cost centre
    };
    // Movement 7's null centre is why the not-found search, run with code 0, returns no rows.
    for (const M &m : moves)
        db.exec(QStringLiteral("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, TIPO, QUANTIDADE, PRECO_UNITARIO, "
                               "PRECO_TOTAL, FORNECEDOR, CLIENTE, DATA, HORARIO, NOTA_COMPRA, CENTRO_CUSTO) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {m.code, m.product, QString::fromLatin1(m.type), m.qty, m.unit, m.qty * m.unit,
                 m.supplier ? QVariant(m.supplier) : QVariant(QMetaType::fromType<int>()),
                 m.client ? QVariant(m.client) : QVariant(QMetaType::fromType<int>()), QDate(2024, 3, m.code),
                 QTime(8 + m.code, 30), QStringLiteral("NF%1").arg(m.code),
                 m.centre ? QVariant(m.centre) : QVariant(QMetaType::fromType<int>())});
}

// Shows the window, then types `centre` into the combo's edit text without choosing an item.
// Showing comes first because exitCostAtTodaysPrice relies on showing to re-read the product
// cache. The window is destroyed when the returned pointer goes out of scope.
std::unique_ptr<TFFiltroCentroCusto> window(const QString &centre)
{
    auto w = std::make_unique<TFFiltroCentroCusto>();
    w->show();
    w->CBCentro->setEditText(centre);
    return w;
}

} // namespace

// Privately inherits the fixture for openShop/closeShop, scripted(), m_db, m_opened and m_out.
// Every slot below runs between init and cleanup.
class TestCostCentreReport : public QObject, private ReportTestFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void filterWindow();
    void statement_data();
    void statement();
    void totals_data();
    void totals();
    void exitCostAtTodaysPrice();
    void rowsOfTheLayout();
    void headingsOnFirstPageOnly();
    void exportReadBack();
    void notFoundExportsHeaderOnly();
    void failedBuildShowsNothing_data();
    void failedBuildShowsNothing();
    void menuOpensIt();
};

// Runs before every test function and every data row, so each test sees only fillShop's rows plus
// what it adds itself.
void TestCostCentreReport::init() { openShop(fillShop); }

void TestCostCentreReport::cleanup() { closeShop(); }

void TestCostCentreReport::filterWindow()
{
    auto w = ::window(QString());
    QCOMPARE(w->windowTitle(), QString("Filtro de Relatório de Centro de Custo"));
    QCOMPARE(w->size(), QSize(437, 179));
    QVERIFY(w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(w->findChild<QLabel *>() && w->findChild<QLabel *>()->text() == "Selecione um Centro de Custo: ");
    // Cache order, stored case, nothing chosen.
    QStringList items;
    for (int i = 0; i < w->CBCentro->count(); ++i)
        items << w->CBCentro->itemText(i);
    QCOMPARE(items, QStringList({"OFICINA", "Loja Centro", "DEPÓSITO", "ADMINISTRAÇÃO"}));
    QCOMPARE(w->CBCentro->currentText(), QString());
    // The list first, then the buttons.
    QWidget *next = w->CBCentro;
    // For each button in turn, walks the focus chain from the last widget reached. It skips
    // widgets that take no focus, are hidden, or belong to the combo, so tab order must be combo,
    // Imprimir, Visualizar, Excel, Sair.
    for (QWidget *b : {w->btnImprimir, w->btnVisualizar, w->btnExcel, w->btnSair}) {
        do
            next = next->nextInFocusChain();
        while (next->focusPolicy() == Qt::NoFocus || !next->isVisibleTo(w.get()) || w->CBCentro->isAncestorOf(next));
        QCOMPARE(next, b);
    }
}

void TestCostCentreReport::statement_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("messages");
    const QStringList notFound{TFFiltroCentroCusto::kNaoEncontrado};
    // Rows are movement codes in ascending order. OFICINA gets codes 1–5, including the return and
    // the sale of the missing product.
    QTest::newRow("found") << "OFICINA" << 1 << QList<int>{1, 2, 3, 4, 5} << QStringList();
    QTest::newRow("stored case") << "Loja Centro" << 2 << QList<int>{} << QStringList();
    QTest::newRow("entries only") << "DEPÓSITO" << 3 << QList<int>{6} << QStringList();
    // Not found: said so, then built for the code 0.
    QTest::newRow("case differs") << "oficina" << 0 << QList<int>{} << notFound;
    QTest::newRow("empty") << "" << 0 << QList<int>{} << notFound;
}

void TestCostCentreReport::statement()
{
    QFETCH(QString, typed);
    QFETCH(int, code);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, messages);
    auto w = ::window(typed);
    // montar_relatorio returns true even for a centre that is not found, after showing
    // kNaoEncontrado.
    QVERIFY(w->montar_relatorio());
    QCOMPARE(scripted().texts(), messages);
    const Query &q = *w->relatorio()->QRelatorio;
    const QStringList expected{
        "select TMOVIMENTACAO.CODIGO ",
        ", TMOVIMENTACAO.QUANTIDADE ",
        ", TMOVIMENTACAO.PRECO_UNITARIO ",
        ", TMOVIMENTACAO.PRECO_TOTAL ",
        ", TMOVIMENTACAO.DATA ",
        ", TMOVIMENTACAO.HORARIO ",
        ", TMOVIMENTACAO.NOTA_COMPRA ",
        ", TMOVIMENTACAO.PRODUTO AS CODIGOPRODUTO",
        ", TPRODUTO.DESCRICAO as produto ",
        ", TFORNECEDOR.DESCRICAO as fornecedor ",
        ", TCLIENTE.NOME as cliente ",
        ", TMOVIMENTACAO.TIPO ",
        "from TMOVIMENTACAO ",
        "left join TPRODUTO on(TMOVIMENTACAO.PRODUTO = TPRODUTO.CODIGO) ",
        "left join TFORNECEDOR on(TMOVIMENTACAO.FORNECEDOR = TFORNECEDOR.CODIGO) ",
        "left join TCLIENTE on(TMOVIMENTACAO.CLIENTE = TCLIENTE.CODIGO) ",
        "where TMOVIMENTACAO.CENTRO_CUSTO = :codigo"};
    // The SQL is compared line by line, spacing included, so any edit to the statement text must
    // update this list.
    QCOMPARE(q.lines(), expected);
    QCOMPARE(q.param("codigo"), QVariant(code));
    // The parameter must be an int, even for the not-found code 0.
    QCOMPARE(q.param("codigo").typeId(), QMetaType::Int);
    QList<int> got = codes(w->relatorio()->TBRelatorio);
    // Sorted because the statement has no ORDER BY, which leaves row order to the database.
    std::sort(got.begin(), got.end()); // the database's order
    QCOMPARE(got, rows);
    // The explanation repeats the text as typed, so a not-found "oficina" or an empty string is
    // printed as it was entered.
    QCOMPARE(w->relatorio()->texto("Explicacao"),
             "Este relatório diz respeito as movimentações do centro de custo: " + typed);
}

void TestCostCentreReport::totals_data()
{
    QTest::addColumn<QString>("centre");
    QTest::addColumn<QStringList>("values"); // exit value, exit cost, entry value, quantity, in, out
    // Exits 10 + 3 + 200 + 1; cost 4 x 2 + 3 x 0.5 + nothing for the gone product + 1 x 2.
    QTest::newRow("entries and exits") << "OFICINA"
                                       << QStringList{"R$ 214,00", "R$ 11,50", "R$ 15,00", "20", "10", "10"};
    QTest::newRow("entries only") << "DEPÓSITO"
                                  << QStringList{"R$ 0,00", "R$ 0,00", "R$ 1.234.567,50", "5", "5", "0"};
    QTest::newRow("no movements") << "ADMINISTRAÇÃO" << QStringList{"R$ 0,00", "R$ 0,00", "R$ 0,00", "0", "0", "0"};
}

void TestCostCentreReport::totals()
{
    QFETCH(QString, centre);
    QFETCH(QStringList, values);
    auto w = ::window(centre);
    QVERIFY(w->montar_relatorio());
    // Twice: the totals restart with every run.
    for (int run = 0; run < 2; ++run) {
        // If the sums carried over between runs, OFICINA's second layout would read R$ 428,00 and
        // a quantity of 40.
        const auto pages = w->relatorio()->QuickRep1.layout();
        const auto summary = bandsOf(pages, BandKind::Summary);
        QCOMPARE(summary.size(), size_t(1));
        QStringList got;
        for (const char *item : {"txtSomaSaida", "txtSomaCustoSaida", "txtSomaEntrada", "txtQtd", "txtQtdEntrada",
                                 "txtQtdSaida"})
            got << textOf(*summary[0], item);
        QCOMPARE(got, values);
    }
}

void TestCostCentreReport::exitCostAtTodaysPrice()
{
    // The cache was read before the price changed; showing the window reads it again.
    DM->TBPRODUTOS->open();
    // Product 1's price goes from 2 to 3 after the cache was opened. A stale price would give R$
    // 11,50 instead.
    m_db->exec("UPDATE TPRODUTO SET PRECO_COMPRA = 3 WHERE CODIGO = 1");
    // Another window left a filter that hides the product: its price still counts.
    DM->TBPRODUTOS->setFilter("DESCRICAO = 'FIO 2,5MM'");
    // If the cost were read through this filter, product 1 would count for nothing and the sum
    // would fall to R$ 1,50.
    DM->TBPRODUTOS->setFiltered(true);
    auto w = ::window("OFICINA");
    QVERIFY(w->montar_relatorio());
    const auto laidOutSummary = w->relatorio()->QuickRep1.layout(); // kept: the bands point into it
    const auto summary = bandsOf(laidOutSummary, BandKind::Summary);
    QCOMPARE(textOf(*summary[0], "txtSomaCustoSaida"), QString("R$ 16,50")); // 4 x 3 + 3 x 0.5 + 1 x 3
    // Leaves the shared DM table unfiltered after the check.
    DM->TBPRODUTOS->setFiltered(false);
}

void TestCostCentreReport::rowsOfTheLayout()
{
    auto w = ::window("OFICINA");
    QVERIFY(w->montar_relatorio());
    // Rows are read once; each detail band's row index maps back to its movement code, since print
    // order need not be code order.
    const ReportRows rows = rowsOf(w->relatorio()->TBRelatorio);
    for (int run = 0; run < 2; ++run) {
        const auto pages = w->relatorio()->QuickRep1.layout();
        QCOMPARE(pages.size(), size_t(1));
        const auto title = bandsOf(pages, BandKind::Title);
        QCOMPARE(textOf(*title[0], "Titulo"), QString("Relatório de Centro de Custos"));
        QCOMPARE(textOf(*title[0], "txtEmpresa"), QString("LOJA EXEMPLO LTDA"));
        QCOMPARE(textOf(*title[0], "txtCNPJ"), QString("12.345.678/0001-90"));
        QCOMPARE(textOf(*title[0], "Explicacao"),
                 QString("Este relatório diz respeito as movimentações do centro de custo: OFICINA"));
        const auto details = bandsOf(pages, BandKind::Detail);
        QCOMPARE(details.size(), size_t(5)); // odd: a run that ended on white must not carry over
        for (size_t i = 0; i < details.size(); ++i) {
            // The first row is white and the next cream, alternating. Every item in the band must
            // carry the same colour as the band itself.
            const QColor stripe = i % 2 ? kCream : kWhite;
            QCOMPARE(details[i]->background, stripe);
            QCOMPARE(details[i]->items.size(), size_t(9));
            for (const ReportItem &item : details[i]->items)
                QCOMPARE(item.background, stripe);
            const int code = rows.value(details[i]->row, "CODIGO").toInt();
            // Only the ENTRADA movement reads "Entrada"; the DEVOLUCAO of code 5 prints as
            // "Saída".
            const bool entry = code == 1;
            QCOMPARE(textOf(*details[i], "txtTipo"), QString(entry ? "Entrada" : "Saída"));
            // The party column shows the supplier for an entry and the client otherwise. Code 5
            // has both, and shows MARIA SOUZA.
            const QString who = code == 1 ? "ACME LTDA" : code == 2 || code == 4 ? "JOÃO DA SILVA" : "MARIA SOUZA";
            QCOMPARE(textOf(*details[i], "txtFornecedor"), who);
            if (code == 4)
                QCOMPARE(textOf(*details[i], "QRDBText1"), QString()); // the product is gone
            if (code == 1) {
                QCOMPARE(textOf(*details[i], "QRDBText1"), QString("PARAFUSO 3MM"));
                QCOMPARE(textOf(*details[i], "QRDBText2"), QString("10"));
                QCOMPARE(textOf(*details[i], "QRDBText3"), ReportText::normalized(Formats::currency(1.5)));
                QCOMPARE(textOf(*details[i], "QRDBText6"), QString("01/03/2024"));
                QCOMPARE(textOf(*details[i], "QRDBText8"), QString("NF1"));
            }
        }
        // The last band on the single page is the footer with the application name and version.
        const PlacedBand &footer = pages[0].bands.back();
        QCOMPARE(footer.kind, BandKind::PageFooter);
        QCOMPARE(textOf(footer, "Versao"), QString("Tarvelo 1.0.0"));
    }
    // The look: title bold 8 pt centred, rows plain 7 pt, fixed widths cut long texts.
    Report &r = w->relatorio()->QuickRep1;
    QCOMPARE(r.margins, QMarginsF(8, 8, 8, 8));
    QVERIFY(r.item("Titulo")->bold && r.item("Titulo")->fontPoints == 8);
    QCOMPARE(r.item("Titulo")->alignment, Qt::AlignHCenter);
    for (const ReportItem &i : r.band(BandKind::Detail)->items())
        QVERIFY(!i.bold && i.fontPoints == 7 && i.top == 0.8);
    // Positions and widths are fixed in the report's units, and texts wider than their column are
    // cut.
    QCOMPARE(r.item("QRDBText1")->width, 54.2);
    QCOMPARE(r.item("txtFornecedor")->width, 52.9);
    QCOMPARE(r.item("txtTipo")->left, 179.9);
    QCOMPARE(r.item("txtQtdSaida")->left, 57.7);
    for (const ReportItem &i : r.band(BandKind::Summary)->items())
        QVERIFY(i.bold);

    // An amount too wide for its column prints smaller and whole: cut, it would read as
    // another amount.
    w = ::window("DEPÓSITO");
    QVERIFY(w->montar_relatorio());
    const auto laidOutBig = w->relatorio()->QuickRep1.layout(); // kept: the bands point into it
    const auto big = bandsOf(laidOutBig, BandKind::Detail);
    const ReportItem *total = big[0]->item("QRDBText4");
    QCOMPARE(total->text, ReportText::normalized(Formats::currency(1234567.5)));
    // The amount shrinks to between 4 and 6 points from the row's 7, while the quantity in the
    // same row keeps 7.
    QVERIFY(total->fontPoints >= 4 && total->fontPoints < 6);
    QCOMPARE(big[0]->item("QRDBText2")->fontPoints, 7.0);
}

void TestCostCentreReport::headingsOnFirstPageOnly()
{
    // Adds eighty one-unit sales of R$ 1 on centre 2, enough to overflow one page. Codes run from
    // 100 to 179, so none clashes with fillShop's 1 to 7.
    for (int i = 0; i < 80; ++i)
        m_db->exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, TIPO, QUANTIDADE, PRECO_TOTAL, CLIENTE, CENTRO_CUSTO) "
                   "VALUES (?, 1, 'SAIDA', 1, 1, 1, 2)",
                   {100 + i});
    auto w = ::window("Loja Centro");
    QVERIFY(w->montar_relatorio());
    const auto pages = w->relatorio()->QuickRep1.layout();
    QVERIFY(pages.size() >= 2);
    for (size_t p = 0; p < pages.size(); ++p) {
        const auto &bands = pages[p].bands;
        // The title band, which holds the column headings, opens page 1 only. Later pages start
        // directly with detail rows, and every page ends with the footer.
        QCOMPARE(bands.front().kind, p == 0 ? BandKind::Title : BandKind::Detail);
        QCOMPARE(std::count_if(bands.begin(), bands.end(), [](const PlacedBand &b) { return b.kind == BandKind::Title; }),
                 p == 0 ? 1 : 0);
        QCOMPARE(bands.back().kind, BandKind::PageFooter);
        QCOMPARE(textOf(bands.back(), "Versao"), QString("Tarvelo 1.0.0"));
    }
    const auto title = bandsOf(pages, BandKind::Title);
    QVERIFY(std::any_of(title[0]->items.begin(), title[0]->items.end(),
                        [](const ReportItem &i) { return i.text == "Fornecedor/Cliente" && i.bold; }));
    const auto details = bandsOf(pages, BandKind::Detail);
    QCOMPARE(details.size(), size_t(80));
    // The stripes run on over the page break.
    for (size_t i = 0; i < details.size(); ++i)
        QCOMPARE(details[i]->background, i % 2 ? kCream : kWhite);
    // 80 rows × PRECO_TOTAL 1 gives R$ 80,00 in the single summary band.
    QCOMPARE(textOf(*bandsOf(pages, BandKind::Summary)[0], "txtSomaSaida"), QString("R$ 80,00"));
}

void TestCostCentreReport::exportReadBack()
{
    auto w = ::window("OFICINA");
    // The click builds the report and writes the workbook, whose path the fixture records in
    // m_opened.
    QTest::mouseClick(w->btnExcel, Qt::LeftButton);
    QVERIFY(scripted().texts().isEmpty());
    QCOMPARE(m_opened.size(), 1);
    QVERIFY(QFileInfo(m_opened[0]).fileName().startsWith("Relatório de Centro de Custo "));
    XlsxReader book(m_opened[0]);
    QVERIFY(book.ok());
    QCOMPARE(book.title(), QString("Relatório de Centro de Custo"));
    // Twelve columns named after the query's fields and aliases. CODIGOPRODUTO comes last here,
    // unlike its place in the select.
    const QStringList header{"CODIGO", "QUANTIDADE", "PRECO_UNITARIO", "PRECO_TOTAL", "DATA", "HORARIO",
                             "NOTA_COMPRA", "PRODUTO", "FORNECEDOR", "CLIENTE", "TIPO", "CODIGOPRODUTO"};
    QCOMPARE(book.shownRow(0), header);
    // The report's rows in its order; each value as the database holds it, in its text form.
    const ReportRows rows = rowsOf(w->relatorio()->TBRelatorio);
    // One header row plus OFICINA's five movements.
    QCOMPARE(book.rowCount(), 6);
    QCOMPARE(rows.rowCount(), 5);
    for (int r = 0; r < rows.rowCount(); ++r) {
        const int code = rows.value(r, "CODIGO").toInt();
        // The reference row is queried directly with the same joins and its columns in the
        // header's order. Each cell must equal the stored value's text.
        const auto stored = m_db->rows(
            "SELECT m.CODIGO, m.QUANTIDADE, m.PRECO_UNITARIO, m.PRECO_TOTAL, m.DATA, m.HORARIO, m.NOTA_COMPRA, "
            "p.DESCRICAO, f.DESCRICAO, c.NOME, m.TIPO, m.PRODUTO FROM TMOVIMENTACAO m "
            "LEFT JOIN TPRODUTO p ON p.CODIGO = m.PRODUTO LEFT JOIN TFORNECEDOR f ON f.CODIGO = m.FORNECEDOR "
            "LEFT JOIN TCLIENTE c ON c.CODIGO = m.CLIENTE WHERE m.CODIGO = ?",
            {code});
        QCOMPARE(book.shownRow(r + 1), textsOf(stored[0]));
    }
    // Both parties and the type as stored, unlike the printed report.
    const int devolucao = codes(rows).indexOf(5);
    // Columns 8 to 11 are FORNECEDOR, CLIENTE, TIPO and CODIGOPRODUTO. The return keeps both
    // parties, and its type reads DEVOLUCAO.
    QCOMPARE(book.shownRow(devolucao + 1).mid(8, 4), QStringList({"ACME LTDA", "MARIA SOUZA", "DEVOLUCAO", "1"}));
    // Amounts go out in general number format, without the currency prefix used in print.
    QCOMPARE(book.shownRow(1)[2], Formats::general(rows.value(0, "PRECO_UNITARIO").toDouble())); // no R$
}

void TestCostCentreReport::notFoundExportsHeaderOnly()
{
    auto w = ::window("NENHUM");
    QTest::mouseClick(w->btnExcel, Qt::LeftButton);
    // A centre that is not found still exports: the message is shown, then a workbook with only
    // the header, because code 0 matches no movement.
    QCOMPARE(scripted().texts(), QStringList{TFFiltroCentroCusto::kNaoEncontrado});
    QCOMPARE(m_opened.size(), 1);
    XlsxReader book(m_opened[0]);
    QCOMPARE(book.rowCount(), 1);
    QCOMPARE(book.shownRow(0).size(), 12);
    QCOMPARE(book.sheetName(), QString("Relatório de Centro de Custo"));
}

void TestCostCentreReport::failedBuildShowsNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Visualizar") << "btnVisualizar";
    QTest::newRow("Imprimir") << "btnImprimir";
    QTest::newRow("Gerar em Excel") << "btnExcel";
}

void TestCostCentreReport::failedBuildShowsNothing()
{
    QFETCH(QString, button);
    auto w = ::window("OFICINA");
    // Without TCLIENTE the query's join cannot run, so the build fails whichever button is
    // pressed.
    m_db->exec("DROP TABLE TCLIENTE"); // the statement can no longer be run
    QTest::mouseClick(w->findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(scripted().errors().size(), 1);
    // Besides that single error, nothing follows: no preview window, no opened file, and no xlsx
    // in the output directory.
    QCOMPARE(scripted().texts(), scripted().errors()); // no "no printer" message: nothing was printed
    QVERIFY(scripted().modalWindows.isEmpty());
    QVERIFY(m_opened.isEmpty());
    QVERIFY(QDir(m_out->path()).entryList({"*.xlsx"}).isEmpty());
}

void TestCostCentreReport::menuOpensIt()
{
    int rows = -1;
    QString title, chosen;
    // Runs in place of a user when the menu shows the filter window modally. It records the title
    // and initial text, picks the first item (OFICINA), and builds the report while the window is
    // still open.
    scripted().modalScripts["TFFiltroCentroCusto"] = [&](QWidget *w) {
        auto *f = static_cast<TFFiltroCentroCusto *>(w);
        title = f->windowTitle();
        chosen = f->CBCentro->currentText();
        f->CBCentro->setCurrentIndex(0);
        QVERIFY(f->montar_relatorio());
        rows = rowsOf(f->relatorio()->TBRelatorio).rowCount();
    };
    TFMenu menu;
    auto *action = menu.findChild<QAction *>("RelatriodeCentrodeCustos1");
    QVERIFY(action && action->isEnabled());
    action->trigger();
    // Exactly one modal window was shown, and it was the filter.
    QCOMPARE(scripted().modalWindows, QStringList{"TFFiltroCentroCusto"});
    QCOMPARE(title, QString("Filtro de Relatório de Centro de Custo"));
    // The menu opens the window with nothing chosen.
    QCOMPARE(chosen, QString());
    // Five rows are OFICINA's movements 1 to 5, built by the script above.
    QCOMPARE(rows, 5);
}

TARVELO_REPORT_TEST_MAIN(TestCostCentreReport)

#include "test_cost_centre_report.moc"
