/*
 * Qt Test suite for the shop's reports. It covers number and money texts, the banded layout engine
 * with its PDF, painted and spreadsheet output, and the movement and detailed-stock filter windows
 * with the statements, rows, totals and files they produce. init() opens a fresh shop filled by
 * fillShop before every test and cleanup() closes it, so a test may add rows (addWalkRows,
 * addMovementsOf2023, fillStock) without affecting the others. Most window tests set the choices
 * through window() or stockWindow(), then call montar_relatorio() or click a button, and read back
 * the built Query, the rows, the laid-out pages or the written workbook. Messages, modal windows
 * and file dialogs go through scripted(), which records texts and runs a script when a named modal
 * opens; files the export opens are recorded in m_opened.
 */
#include "FirebirdEnvironment.h"
#include "Formats.h"
#include "MaskEdit.h"
#include "RadioGroup.h"
#include "Report.h"
#include "ReportFiles.h"
#include "ReportText.h"
#include "ReportOutput.h"
#include "ReportPreview.h"
#include "QPainterCanvas.h"
#include "ReportPainter.h"
#include "ReportParts.h"
#include "ReportRows.h"
#include "ScriptedDialogs.h"
#include "SpreadsheetExport.h"
#include "TarveloApplication.h"
#include "TestDatabase.h"
#include "UDM.h"
#include "UFiltroEstoque.h"
#include "UFiltroMovimentacoes.h"
#include "MovementWalk.h"
#include "SchemaUpgrade.h"
#include "UMenu.h"
#include "URelatorioEstoque.h"
#include "URelatorioMovimentacoes.h"
#include "Command.h"
#include "DataError.h"
#include "ReportTestSupport.h"
#include "XlsxReader.h"
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QSqlQuery>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <memory>
#include <unistd.h>

namespace {

// A small shop: two groups, three subgroups, two suppliers, two clients, five products
// and eight movements, seven of them in March 2024.
void fillShop(TestDatabase &db)
{
    // Codes are given explicitly so the movements below and the expected code lists can refer to
    // them. Product 4 is stored in lower case and has no supplier, which the lookup tests (an
    // upper-case list entry finds nothing) and the stock tests rely on.
    const char *statements[] = {
        "INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (1, 'FERRAGENS')",
        "INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (2, 'ELETRICA')",
        "INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (1, 'PARAFUSOS', 1)",
        "INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (2, 'FIOS', 2)",
        "INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (3, 'LAMPADAS', 2)",
        "INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (1, 'ACME LTDA')",
        "INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (2, 'BETA DISTRIBUIDORA')",
        "INSERT INTO TCLIENTE (CODIGO, NOME) VALUES (1, 'JOÃO DA SILVA')",
        "INSERT INTO TCLIENTE (CODIGO, NOME) VALUES (2, 'MARIA SOUZA')",
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, GRUPO, SUBGRUPO, FORNECEDOR) VALUES (1, 'PARAFUSO 3MM', 1, 1, 1)",
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, GRUPO, SUBGRUPO, FORNECEDOR) VALUES (2, 'FIO 2,5MM', 2, 2, 2)",
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, GRUPO, SUBGRUPO, FORNECEDOR) VALUES (3, 'LÂMPADA LED', 2, 3, 2)",
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, GRUPO, SUBGRUPO) VALUES (4, 'lixa fina', 1, 1)",
        // Subgroup 2 belongs to group 2: this product's group does not match it.
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, GRUPO, SUBGRUPO, FORNECEDOR) VALUES (5, 'BROCA', 1, 2, 1)",
    };
    for (const char *s : statements)
        db.exec(QString::fromUtf8(s));
    // rowsOfTheLayout and stockLayout expect the company's name, city, state and CNPJ in the title
    // band, and this is the only company data the shop gets.
    insertCompany(db);
    // A zero supplier or client stands for NULL in the row; type, date, time and note are Latin-1
    // or ISO texts converted when bound.
    struct M { int code, product; const char *type; double qty, unit; int supplier, client; const char *date, *time, *note; };
    // Movements 1 to 7 fall in March 2024, the default period of Choices, and movement 8 falls in
    // April. In March the entries total 15 + 325 + 50 + 1000.5 = 1390.5, and the other types total
    // 10 + 100 + 1 = 111, movement 7 being DEVOLUCAO; the quantities add up to 141.
    const M moves[] = {
        {1, 1, "ENTRADA", 10, 1.5, 1, 0, "2024-03-01", "08:00:00", "NF1"},
        {2, 1, "SAIDA", 4, 2.5, 0, 1, "2024-03-02", "09:30:15", ""},
        {3, 2, "ENTRADA", 100, 3.25, 2, 0, "2024-03-05", "10:00:00", "NF2"},
        {4, 2, "SAIDA", 20, 5, 0, 2, "2024-03-10", "11:00:00", ""},
        {5, 3, "ENTRADA", 5, 10, 2, 0, "2024-03-15", "12:00:00", "NF3"},
        {6, 5, "ENTRADA", 1, 1000.5, 1, 0, "2024-03-20", "13:00:00", "NF4"},
        {7, 1, "DEVOLUCAO", 1, 1, 1, 2, "2024-03-31", "14:00:00", ""},
        {8, 1, "ENTRADA", 3, 1, 1, 0, "2024-04-01", "15:00:00", "NF5"},
    };
    // PRECO_TOTAL is stored as quantity times unit price, e.g. 100 × 3.25 = 325 for movement 3. A
    // missing supplier or client is bound as a null int QVariant rather than 0, so the column
    // holds NULL and the joins find no row for it.
    for (const M &m : moves)
        db.exec(QStringLiteral("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, TIPO, QUANTIDADE, PRECO_UNITARIO, "
                               "PRECO_TOTAL, FORNECEDOR, CLIENTE, DATA, HORARIO, NOTA_COMPRA) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {m.code, m.product, QString::fromLatin1(m.type), m.qty, m.unit, m.qty * m.unit,
                 m.supplier ? QVariant(m.supplier) : QVariant(QMetaType::fromType<int>()),
                 m.client ? QVariant(m.client) : QVariant(QMetaType::fromType<int>()),
                 QDate::fromString(QString::fromLatin1(m.date), Qt::ISODate),
                 QTime::fromString(QString::fromLatin1(m.time), Qt::ISODate), QString::fromLatin1(m.note)});
}

// The lists the movement and stock filter windows both have, as the user types them.
struct Lookups {
    // The texts typed into the four shared combo boxes; an empty text means the list is left
    // blank.
    QString produto, grupo, subgrupo, fornecedor;
};

// Works for both filter windows, which each have CBProduto, CBGrupo, CBSubgrupo and CBFornecedor.
// setEditText only types the text; no item is picked, so the window must look the text up itself.
template <class FilterWindow> void typeLookups(FilterWindow &w, const Lookups &l)
{
    w.CBProduto->setEditText(l.produto);
    w.CBGrupo->setEditText(l.grupo);
    w.CBSubgrupo->setEditText(l.subgrupo);
    w.CBFornecedor->setEditText(l.fornecedor);
}

// The defaults reproduce the plain movement report: kind 2 is both entries and exits, filter 7 is
// every movement, order 3 sorts by date (statement_data's "all" row expects ORDER BY
// TMOVIMENTACAO.DATA), and the period is March 2024 in dd/MM/yyyy form.
struct Choices : Lookups {
    int kind = 2, filter = 7, order = 3;
    QString cliente;
    QString from = QStringLiteral("01/03/2024"), to = QStringLiteral("31/03/2024");
};
// Every text of a row ends before the next column starts, and one printed smaller stays
// on the line of the others.
void noTextRunsIntoTheNext(const std::vector<ReportPage> &pages)
{
    // Each detail band is checked on its own; only text items (data and labels) count as columns.
    for (const PlacedBand *b : bandsOf(pages, BandKind::Detail)) {
        std::vector<const ReportItem *> columns;
        for (const ReportItem &i : b->items)
            if (i.kind == ItemKind::DataText || i.kind == ItemKind::Label)
                columns.push_back(&i);
        // Sorting by left edge makes each item's neighbour the next column to its right.
        std::sort(columns.begin(), columns.end(), [](auto *x, auto *y) { return x->left < y->left; });
        const ReportItem *first = columns.front();
        // The first column's baseline is the reference: a shrunken font moves its item down by the
        // difference in ascent, so the tops differ while the baselines must agree.
        const double baseline = first->top + ReportText::ascent(first->fontFamily, first->fontPoints, first->bold);
        for (size_t k = 0; k < columns.size(); ++k) {
            const ReportItem &i = *columns[k];
            // An item with no fixed width takes the width its text measures in its own font.
            const double right = i.width > 0 ? i.left + i.width
                                             : i.left + ReportText::width(i.text, i.fontFamily, i.fontPoints, i.bold);
            if (k + 1 < columns.size())
                QVERIFY2(right <= columns[k + 1]->left + 1e-6,
                         qPrintable(i.text + " runs into " + columns[k + 1]->name));
            // A 0.05 mm tolerance on the baseline, so rounding of the font size cannot fail the
            // check.
            QVERIFY2(std::abs(i.top + ReportText::ascent(i.fontFamily, i.fontPoints, i.bold) - baseline) < 0.05,
                     qPrintable(i.text + " is off the line"));
        }
    }
}

} // namespace
// Registers Choices so QTest::addColumn<Choices> and QFETCH can carry it; the macro must stand at
// global scope, which is why the anonymous namespace is closed around it.
Q_DECLARE_METATYPE(Choices)
namespace {

// The filter window as the user leaves it before pressing a button.
std::unique_ptr<TFFiltroMovimentacoes> window(const Choices &c)
{
    // The window is shown before it is set up; tests such as lookupNotFound and
    // invalidDateKeepsWindowOpen later check isVisible() on it.
    auto w = std::make_unique<TFFiltroMovimentacoes>();
    w->show();
    // The radio groups take item indexes: kind, filter and order as Choices holds them.
    w->RGRelatorio->setItemIndex(c.kind);
    w->RGFiltro->setItemIndex(c.filter);
    w->RGOrdenar->setItemIndex(c.order);
    w->txtDataInicial->setText(c.from);
    w->txtDataFinal->setText(c.to);
    typeLookups(*w, c);
    // Only the movement window has a client list; stockWindow sets the four shared lists only.
    w->CBCliente->setEditText(c.cliente);
    return w;
}

// Rows in memory for engine tests: one text column.
std::unique_ptr<ReportRows> memoryRows(int n)
{
    // One String column named NOME; row i reads "linha i", which pagination checks in order.
    auto rows = std::make_unique<ReportRows>(QStringList{QStringLiteral("NOME")}, std::vector<FieldType>{FieldType::String});
    for (int i = 0; i < n; ++i)
        rows->append({QStringLiteral("linha %1").arg(i)});
    return rows;
}

// A report with the four bands, for the engine's own tests.
void bands(Report &r)
{
    // Title 50 mm, detail 5 mm, summary 20 mm and page footer 8 mm; the footer label sits 4 mm
    // down its band. pagination_data's page counts follow from these heights.
    r.addBand(BandKind::Title, 50).label(QStringLiteral("cab"), QStringLiteral("Cabeçalho"), 0, 0);
    r.addBand(BandKind::Detail, 5).dataText(QStringLiteral("nome"), QStringLiteral("NOME"), 0, 0);
    r.addBand(BandKind::Summary, 20).label(QStringLiteral("fim"), QStringLiteral("Fim"), 0, 0);
    r.addBand(BandKind::PageFooter, 8).label(QStringLiteral("rodape"), QStringLiteral("Rodapé"), 0, 4);
}

// Returns an empty string when soffice is not on the PATH; both soffice tests fail with a message
// in that case instead of skipping.
QString soffice() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

} // namespace

// Each private slot is a test, and a slot with a _data twin runs once per row that the twin adds.
// The fixture base supplies the shop database, the output folder, the opened-file list and the
// scripted dialogs.
class TestReports : public QObject, private ReportTestFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void numberPatterns_data();
    void numberPatterns();
    void money_data();
    void money();
    void textForms();

    void pagination_data();
    void pagination();
    void handlersSeeTheirRow();
    void pdfOfManyPages();
    void filesReplacedOnlyByCompleteFiles_data();
    void filesReplacedOnlyByCompleteFiles();
    void itemBackgroundsPainted();

    void defaultPeriod_data();
    void defaultPeriod();
    void listsInCacheOrderUpperCase();
    void statement_data();
    void statement();
    void walkGivesTheSortedRows_data();
    void walkGivesTheSortedRows();
    void longPeriodIsWalked();
    void olderShopGetsReportIndexes();
    void lookupNotFound_data();
    void lookupNotFound();
    void explanations_data();
    void explanations();
    void totals_data();
    void totals();
    void rowsOfTheLayout();
    void stripesRestartOnEveryRun();
    void rowsReadAsPagesNeedThem_data();
    void rowsReadAsPagesNeedThem();
    void previewReadsOnlyWhatItShows();
    void rowsThatFailHalfWay();
    void rowsReadAsTheDriverReadsThem_data();
    void rowsReadAsTheDriverReadsThem();
    void blockWithParametersReadsItsRows();
    void invalidDateKeepsWindowOpen();
    void enterInListPreviews();
    void printWithoutPrinterSaysSo();
    void openers_data();
    void openers();

    void exportReadBack();
    void exportEmptyHasHeaderOnly();
    void exportAfterFailedLookupWritesNothing();
    void exportToUnwritableFolderFails();
    void exportOpensInCalc();
    void exportUnderBrazilianLocale();

    void stockStatement_data();
    void stockStatement();
    void stockLookupNotFound_data();
    void stockLookupNotFound();
    void stockLayout();
    void stockExportReadBack();
    void stockOpeners_data();
    void stockOpeners();

    void largeAmountsStayInTheirColumns_data();
    void largeAmountsStayInTheirColumns();
    void fitMeasuresAsShaping_data();
    void fitMeasuresAsShaping();
};

// Every test starts on a newly opened shop filled by fillShop, so rows added by one test never
// reach the next.
void TestReports::init() { openShop(fillShop); }

void TestReports::cleanup() { closeShop(); }

// ---------------------------------------------------------------- formats

void TestReports::numberPatterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The quantity pattern shows two decimals, a comma and dotted thousands.
    const QString qty = Formats::kQuantityPattern;
    QTest::newRow("quantity zero") << qty << 0.0 << "0,00";
    // 12345.678 rounds to 12345.68 and groups as 12.345,68.
    QTest::newRow("quantity") << qty << 12345.678 << "12.345,68";
}

void TestReports::numberPatterns()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Formats::pattern(value, pattern), text);
}

// Money has one form everywhere, rounded to cents half away from zero as the value reads.
void TestReports::money_data()
{
    // Each row gives the value, its currency text and the number Formats::cents should return, so
    // both functions are held to the same rounding.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("cents");
    QTest::newRow("zero") << 0.0 << "R$ 0,00" << 0.0;
    QTest::newRow("cents") << 0.5 << "R$ 0,50" << 0.5;
    QTest::newRow("hundreds") << 314.5 << "R$ 314,50" << 314.5;
    QTest::newRow("millions") << 1234567.891 << "R$ 1.234.567,89" << 1234567.89;
    QTest::newRow("rounding up") << 999.999 << "R$ 1.000,00" << 1000.0;
    // 68.625 is exact in binary, so this is a true tie and it goes away from zero.
    QTest::newRow("half a cent, exact in binary") << 68.625 << "R$ 68,63" << 68.63;
    // 2.675 is stored slightly below 2.675, yet the expected result is 2,68: rounding follows the
    // decimal value as written, not the binary one.
    QTest::newRow("half a cent, not exact") << 2.675 << "R$ 2,68" << 2.68;
    // 2.745 × 25 reads as 68.625, and the expected text matches the exact tie above.
    QTest::newRow("price times quantity") << 2.745 * 25 << "R$ 68,63" << 68.63;
    QTest::newRow("below half a cent") << 1.00499 << "R$ 1,00" << 1.0;
    QTest::newRow("negative half") << -2.675 << "-R$ 2,68" << -2.68;
    // -0.001 rounds to zero, and the expected text carries no minus sign.
    QTest::newRow("tiny negative") << -0.001 << "R$ 0,00" << 0.0;
    QTest::newRow("billions") << 1234567890.1 << "R$ 1.234.567.890,10" << 1234567890.1;
    // Half a cent in the 15th digit: the product by 100 alone would round down.
    QTest::newRow("half a cent, 15th digit") << 1000000000.004999 << "R$ 1.000.000.000,01" << 1000000000.01;
}

void TestReports::money()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(double, cents);
    // The same value must give the same cents in text and in number, e.g. 999.999 gives "R$
    // 1.000,00" and 1000.0.
    QCOMPARE(Formats::currency(value), text);
    QCOMPARE(Formats::cents(value), cents);
}

void TestReports::textForms()
{
    // general() writes up to 15 significant digits with a comma and no thousands separators,
    // dropping trailing zeros.
    QCOMPARE(Formats::general(1234.5), QString("1234,5"));
    QCOMPARE(Formats::general(0), QString("0"));
    // 0.1 + 0.2 is 0.30000000000000004 in binary; at 15 digits it reads 0,3.
    QCOMPARE(Formats::general(0.1 + 0.2), QString("0,3"));
    QCOMPARE(Formats::general(1000000), QString("1000000"));
    QCOMPARE(Formats::general(-2.25), QString("-2,25"));
    // Negative zero prints as a plain "0".
    QCOMPARE(Formats::general(-0.0), QString("0"));
    QCOMPARE(Formats::general(12.0 / 7), QString("1,71428571428571")); // 15 digits
    QCOMPARE(Formats::general(1234567890123.125), QString("1234567890123,13")); // a tie at the 15th digit goes up
    // From 1e15 on, the form switches to an exponent, as does 2.5e-5 with a two-digit exponent.
    QCOMPARE(Formats::general(1e15), QString("1E+15"));
    QCOMPARE(Formats::general(2.5e-5), QString("2,5E-05"));
    // text() picks the form by the QVariant's type: integers plain, doubles as general(), dates
    // dd/MM/yyyy, times hh:mm:ss, texts as they are.
    QCOMPARE(Formats::text(QVariant(42)), QString("42"));
    QCOMPARE(Formats::text(QVariant(19.99)), QString("19,99"));
    QCOMPARE(Formats::text(QVariant(QDate(2024, 2, 29))), QString("29/02/2024"));
    QCOMPARE(Formats::text(QVariant(QTime(9, 5, 7))), QString("09:05:07"));
    QCOMPARE(Formats::text(QVariant(QStringLiteral("ÁGUA"))), QString("ÁGUA"));
    // A null double gives an empty text, not "0".
    QCOMPARE(Formats::text(QVariant(QMetaType::fromType<double>())), QString());
}

// ---------------------------------------------------------------- engine

void TestReports::pagination_data()
{
    // Row count in, expected page count out.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    // Page 277 mm high, footer 8: the first page holds (269 - 50) / 5 = 43 rows, the
    // others 53; the summary (20 mm) needs 4 rows' room.
    QTest::newRow("no rows") << 0 << 1;
    // One row still gives a single page with title, row, summary and footer.
    QTest::newRow("one row") << 1 << 1;
    // 43 rows fill page 1 exactly (50 + 43 × 5 = 265 of 269 mm), so the 20 mm summary does not fit
    // and opens page 2.
    QTest::newRow("first page full, summary moves on") << 43 << 2;
    // 39 rows end at 50 + 195 = 245 mm; the summary's 20 mm reaches 265, within 269, so it stays
    // on page 1.
    QTest::newRow("summary just fits") << 39 << 1;
    // 43 on page 1, 53 on page 2, and the last 10 rows with the summary on page 3.
    QTest::newRow("three pages") << 43 + 53 + 10 << 3;
}

void TestReports::pagination()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    // The report gets a raw pointer through setSource, so source is declared first and outlives r
    // and its layout.
    auto source = memoryRows(rows);
    Report r;
    bands(r);
    r.setSource(source.get());
    const std::vector<ReportPage> laid = r.layout();
    QCOMPARE(int(laid.size()), pages);

    // Title once at the top of page 1, every detail row once in order, the summary after
    // the last row, a footer at the bottom of every page and last on it.
    QCOMPARE(laid.front().bands.front().kind, BandKind::Title);
    // The title starts at 10 mm, the top of the printable area.
    QCOMPARE(laid.front().bands.front().rect.top(), 10.0);
    QCOMPARE(bandsOf(laid, BandKind::Title).size(), size_t(1));
    const auto details = bandsOf(laid, BandKind::Detail);
    QCOMPARE(int(details.size()), rows);
    for (int i = 0; i < rows; ++i)
        QCOMPARE(textOf(*details[size_t(i)], "nome"), QStringLiteral("linha %1").arg(i));
    QCOMPARE(bandsOf(laid, BandKind::Summary).size(), size_t(1));
    const auto &lastBands = laid.back().bands;
    // On the last page the summary is the band just before the footer, i.e. right after the last
    // row.
    QCOMPARE(lastBands[lastBands.size() - 2].kind, BandKind::Summary);
    for (const ReportPage &p : laid) {
        QCOMPARE(p.bands.back().kind, BandKind::PageFooter);
        // The footer ends at 287 mm and is 8 mm high, so it starts at 279 and its label, 4 mm down
        // the band, at 283.
        QCOMPARE(p.bands.back().rect.bottom(), 287.0);
        QCOMPARE(textOf(p.bands.back(), "rodape"), QString("Rodapé"));
        QCOMPARE(p.bands.back().item(QStringLiteral("rodape"))->top, 279.0 + 4);
        // Nothing runs into the footer.
        for (size_t b = 0; b + 1 < p.bands.size(); ++b)
            QVERIFY(p.bands[b].rect.bottom() <= p.bands.back().rect.top() + 1e-9);
    }
    // Items are placed relative to their band.
    if (rows > 0)
        QCOMPARE(details.front()->item(QStringLiteral("nome"))->top, 60.0);
}

void TestReports::handlersSeeTheirRow()
{
    auto source = memoryRows(3);
    Report r;
    bands(r);
    r.setSource(source.get());
    QStringList seen;
    int runs = 0;
    // beforeReport runs at the start of each layout, so it counts runs and clears what the
    // previous run saw.
    r.beforeReport = [&] { ++runs; seen.clear(); };
    // The handler gets the row index of the band being printed, and changes the report's own item
    // colour for that row only.
    r.band(BandKind::Detail)->beforePrint = [&](int row) {
        seen << source->text(row, QStringLiteral("NOME"));
        r.item(QStringLiteral("nome"))->color = row == 1 ? Qt::red : Qt::black;
    };
    const auto laid = r.layout();
    QCOMPARE(seen, QStringList({"linha 0", "linha 1", "linha 2"}));
    // Each placed band keeps the colour set for its row: row 1 red, row 2 black again, since the
    // handler sets it on every row.
    const auto details = bandsOf(laid, BandKind::Detail);
    QCOMPARE(details[1]->item(QStringLiteral("nome"))->color, QColor(Qt::red));
    QCOMPARE(details[2]->item(QStringLiteral("nome"))->color, QColor(Qt::black));
    // A second layout must call beforeReport again.
    r.layout();
    QCOMPARE(runs, 2);
}

void TestReports::pdfOfManyPages()
{
    // 200 rows span several pages (43 + 53 + 53 + 51), which exercises multi-page PDF output.
    auto source = memoryRows(200);
    Report r;
    bands(r);
    r.setSource(source.get());
    const QString path = m_out->filePath(QStringLiteral("r.pdf"));
    QVERIFY(ReportOutput::writePdf(r, path, QStringLiteral("Teste")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    QVERIFY(pdf.startsWith("%PDF"));
    // Counts page objects by the character that follows "/Type /Page", which keeps out "/Type
    // /Pages" nodes; the total must equal the layout's page count.
    QCOMPARE(int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ")
                 + pdf.count("/Type /Page/")), int(r.layout().size()));
    // A path in a folder that does not exist makes writePdf return false rather than throw.
    QVERIFY(!ReportOutput::writePdf(r, QStringLiteral("/no/such/folder/r.pdf")));
}

// "Salvar PDF" and "Gerar em Excel" over an existing file: a failure half-way or a file
// that may not be written leaves the old file as it was, with nothing else beside it.
void TestReports::filesReplacedOnlyByCompleteFiles_data()
{
    // The output kind, which also gives the file's extension.
    QTest::addColumn<QString>("kind");    // pdf or xlsx
    // "midway" aborts through the progress callback once the writer reports a row past the first;
    // "readonly" leaves the existing file without write permission.
    QTest::addColumn<QString>("failure"); // midway: the writer stops half-way; readonly
    QTest::newRow("pdf, failure half-way") << "pdf" << "midway";
    QTest::newRow("pdf, read-only file") << "pdf" << "readonly";
    QTest::newRow("spreadsheet, failure half-way") << "xlsx" << "midway";
    QTest::newRow("spreadsheet, read-only file") << "xlsx" << "readonly";
}

void TestReports::filesReplacedOnlyByCompleteFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, failure);
    // A directory of its own, so the final entryList sees only what this test and the writer left.
    QTemporaryDir dir;
    const QString path = dir.filePath("relatorio." + kind);
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old content the file must still hold at the end, byte for byte.
        old.write("o arquivo anterior");
    }
    if (failure == "readonly") {
        // root ignores file permissions, so the read-only case would not fail there.
        if (::geteuid() == 0)
            QSKIP("root may write any file");
        // Read permission only, for owner, group and others.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    // A type of the test's own, so the catch below can tell the test's abort from a writer error.
    struct Stop {};
    // 3000 rows, so the writer is still running when the callback is first called for a row past
    // the first.
    auto source = memoryRows(3000);
    bool refused = false;
    QString why;
    try {
        const auto progress = [&](int row) {
            // Only the midway case throws; in the read-only case the callback does nothing and the
            // writer must fail by itself.
            if (failure == "midway" && row > 0)
                throw Stop{};
        };
        if (kind == "pdf") {
            Report r;
            bands(r);
            r.setSource(source.get());
            // writePdf reports failure through its return value and puts the reason in why.
            refused = !ReportOutput::writePdf(r, path, QStringLiteral("Teste"), progress, &why);
        } else {
            // The spreadsheet writer takes the rows, a title with its column list, the path and
            // the callback; it reports failure by throwing DataError.
            SpreadsheetExport::write(*source, {QStringLiteral("Teste"), {QStringLiteral("NOME")}}, path, progress);
        }
    } catch (const Stop &) {
        refused = true;
    } catch (const DataError &e) {
        refused = true;
        why = e.message();
    }
    // Both kinds of failure must end in a refusal, whichever way it is reported.
    QVERIFY(refused);
    if (failure == "readonly")
        QVERIFY2(!why.isEmpty(), "the user is told why");
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), QByteArray("o arquivo anterior"));
    // Hidden files are listed too, so a leftover temporary file beside the target would make the
    // list longer than the one name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"relatorio." + kind});
}

// A striped band is painted once in its colour, its items no more (the PDF stays small);
// an item's own colour on a band without one, or one unlike its band's, still shows.
void TestReports::itemBackgroundsPainted()
{
    // Blank texts leave no ink on the page, so every sampled pixel shows only a background colour.
    ReportRows rows({QStringLiteral("NOME")}, {FieldType::String});
    for (int i = 0; i < 3; ++i)
        rows.append({QStringLiteral("        ")}); // blanks: colours only, no ink
    Report r;
    // A 100 × 50 mm paper with no margins, so page millimetres map straight onto the image.
    r.paper = QSizeF(100, 50);
    r.margins = QMarginsF(0, 0, 0, 0);
    // A title item with a green background of its own on a band without one.
    ReportItem &titulo = r.addBand(BandKind::Title, 10).label(QStringLiteral("t"), QStringLiteral("        "), 0, 1);
    titulo.background = Qt::green;
    Band &detail = r.addBand(BandKind::Detail, 10);
    detail.dataText(QStringLiteral("n"), QStringLiteral("NOME"), 0, 1);
    detail.dataText(QStringLiteral("m"), QStringLiteral("NOME"), 50, 1);
    bool white = true;
    int row = 0;
    // listrar alternates the band's background through `white` on each call. Item "m" gets blue on
    // the second row only, and the band's colour otherwise, so only one row has an item unlike its
    // band.
    detail.beforePrint = [&](int) {
        ReportParts::listrar(detail, white);
        detail.item(QStringLiteral("m"))->background = row++ == 1 ? QColor(Qt::blue) : detail.background;
    };
    r.setSource(&rows);
    const std::vector<ReportPage> pages = r.layout();
    QCOMPARE(int(pages.size()), 1);

    // 100 mm at 96 dpi is 377.95 px, 50 mm is 188.98 px, hence 378 × 189; gray shows wherever
    // nothing is painted.
    QImage page(QSize(378, 189), QImage::Format_RGB32); // 96 dpi
    page.fill(Qt::gray);
    {
        QPainter painter(&page);
        QPainterCanvas canvas(painter);
        ReportPainter().paintPage(pages[0], canvas);
    }
    // Converts millimetres to pixels at 96 dpi, e.g. 40 mm gives int(151.18) = 151.
    const auto at = [&](double xMm, double yMm) { return QColor(page.pixel(int(xMm * 96 / 25.4), int(yMm * 96 / 25.4))); };
    QCOMPARE(at(1, 2), QColor(Qt::green));                  // the title item's own colour
    // 40 mm lies beyond the blank title item, so the band's lack of colour shows the gray fill.
    QCOMPARE(at(40, 2), QColor(Qt::gray));                  // the title band has none
    // Detail rows start below the 10 mm title: first row 10 to 20 mm, second 20 to 30, third 30 to
    // 40.
    QCOMPARE(at(40, 15), QColor(ReportParts::kBranco));     // first row white
    QCOMPARE(at(40, 25), QColor(ReportParts::kCreme));      // second row cream
    // Item "m" starts at 50 mm, so 50.5 mm across and 22 mm down is inside it on the second row.
    QCOMPARE(at(50.5, 22), QColor(Qt::blue));               // its item in blue
    // The third row returns to white, so listrar alternates and does not stay on one colour.
    QCOMPARE(at(40, 35), QColor(ReportParts::kBranco));
}

// ---------------------------------------------------------------- movement report

void TestReports::defaultPeriod_data()
{
    // The default period is the whole month of the given day, as dd/MM/yyyy texts.
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("March") << QDate(2024, 3, 17) << "01/03/2024" << "31/03/2024";
    QTest::newRow("April") << QDate(2025, 4, 1) << "01/04/2025" << "30/04/2025";
    // February 2025 ends on the 28th; 2024, a leap year, on the 29th.
    QTest::newRow("February") << QDate(2025, 2, 10) << "01/02/2025" << "28/02/2025";
    QTest::newRow("February, leap year") << QDate(2024, 2, 29) << "01/02/2024" << "29/02/2024";
    QTest::newRow("October") << QDate(2026, 10, 31) << "01/10/2026" << "31/10/2026";
    QTest::newRow("December") << QDate(2026, 12, 1) << "01/12/2026" << "31/12/2026";
}

void TestReports::defaultPeriod()
{
    QFETCH(QDate, today);
    QFETCH(QString, from);
    QFETCH(QString, to);
    // periodoPadrao returns the first and last day of the month as a pair of texts.
    const auto [a, b] = TFFiltroMovimentacoes::periodoPadrao(today);
    QCOMPARE(a, from);
    QCOMPARE(b, to);
}

// The lists follow the cache order (product codes 1 to 5) in upper case, even for the product
// stored in lower case.
void TestReports::listsInCacheOrderUpperCase()
{
    TFFiltroMovimentacoes w;
    w.show();
    QCOMPARE(w.windowTitle(), QString("Filtro de Relatório de Movimentações"));
    QCOMPARE(w.size(), QSize(511, 486));
    // On its own the window opens with order 0, while Choices defaults to order 3.
    QCOMPARE(w.RGRelatorio->itemIndex(), 2);
    QCOMPARE(w.RGFiltro->itemIndex(), 7);
    QCOMPARE(w.RGOrdenar->itemIndex(), 0);
    // The dates follow the real current day, so the test compares them with periodoPadrao rather
    // than with fixed texts.
    const auto [from, to] = TFFiltroMovimentacoes::periodoPadrao(QDate::currentDate());
    QCOMPARE(w.txtDataInicial->text(), from);
    QCOMPARE(w.txtDataFinal->text(), to);
    QStringList produtos;
    for (int i = 0; i < w.CBProduto->count(); ++i)
        produtos << w.CBProduto->itemText(i);
    QCOMPARE(produtos, QStringList({"PARAFUSO 3MM", "FIO 2,5MM", "LÂMPADA LED", "LIXA FINA", "BROCA"}));
    QCOMPARE(w.CBCliente->itemText(0), QString("JOÃO DA SILVA"));
    // All three subgroups are listed, whatever group is chosen.
    QCOMPARE(w.CBSubgrupo->count(), 3);
    QVERIFY(w.CBProduto->currentText().isEmpty());
    // Typed text turns upper case.
    w.CBCliente->setFocus();
    // keyClicks sends real key presses, so the upper-casing is checked on typing, not on
    // setEditText.
    QTest::keyClicks(w.CBCliente, QStringLiteral("maria"));
    QCOMPARE(w.CBCliente->currentText(), QString("MARIA"));
}

void TestReports::statement_data()
{
    // Each row holds the choices, the lines expected after the 17 common ones, parameters besides
    // the dates, and the expected movement codes in order.
    QTest::addColumn<Choices>("choices");
    QTest::addColumn<QStringList>("lines"); // after the common lines, the order line included
    QTest::addColumn<QVariantMap>("params"); // besides the dates
    QTest::addColumn<QList<int>>("rows");
    // The order line of the default order 3.
    const QString byDate = QStringLiteral(" ORDER BY TMOVIMENTACAO.DATA");
    Choices c;
    // Defaults: every March movement, by date.
    QTest::newRow("all") << c << QStringList{byDate} << QVariantMap{} << QList<int>{1, 2, 3, 4, 5, 6, 7};
    c.kind = 0;
    // Kind 0 adds a bound TIPO condition; movements 1, 3, 5 and 6 are the March entries.
    QTest::newRow("entries") << c << QStringList{"and TMOVIMENTACAO.TIPO = :tipo ", byDate}
                             << QVariantMap{{"tipo", "ENTRADA"}} << QList<int>{1, 3, 5, 6};
    c.kind = 1;
    // Exits are TIPO SAIDA only: movement 7 (DEVOLUCAO) is left out, though the totals count it as
    // an exit.
    QTest::newRow("exits") << c << QStringList{"and TMOVIMENTACAO.TIPO = :tipo ", byDate}
                           << QVariantMap{{"tipo", "SAIDA"}} << QList<int>{2, 4};
    c = Choices();
    c.filter = 0;
    c.produto = "PARAFUSO 3MM";
    // Product 1 moved in March as movements 1, 2 and 7; movement 8 is April.
    QTest::newRow("product") << c << QStringList{" and TMOVIMENTACAO.PRODUTO = :produto ", byDate}
                             << QVariantMap{{"produto", 1}} << QList<int>{1, 2, 7};
    c = Choices();
    c.filter = 1;
    c.grupo = "FERRAGENS";
    // Group 1 holds products 1, 4 and 5: movements 1, 2 and 7 of product 1 and movement 6 of
    // product 5.
    QTest::newRow("group, both kinds")
        << c << QStringList{" and TMOVIMENTACAO.PRODUTO = TPRODUTO.CODIGO ", " and TPRODUTO.GRUPO = :grupo", byDate}
        << QVariantMap{{"grupo", 1}} << QList<int>{1, 2, 6, 7};
    c.kind = 0;
    QTest::newRow("group, entries")
        << c
        << QStringList{"and TMOVIMENTACAO.TIPO = :tipo ", " and TMOVIMENTACAO.PRODUTO = TPRODUTO.CODIGO ",
                       " and TPRODUTO.GRUPO = :grupo ", byDate}
        << QVariantMap{{"tipo", "ENTRADA"}, {"grupo", 1}} << QList<int>{1, 6};
    c = Choices();
    c.filter = 2;
    c.subgrupo = "FIOS";
    // Subgroup 2 binds its group (2) too, which leaves out product 5, whose group does not match
    // its subgroup; only product 2's movements 3 and 4 remain.
    QTest::newRow("subgroup binds its group too")
        << c
        << QStringList{" and TMOVIMENTACAO.PRODUTO = TPRODUTO.CODIGO", " and TPRODUTO.GRUPO = :grupo",
                       " and TPRODUTO.SUBGRUPO = :subgrupo ", byDate}
        << QVariantMap{{"grupo", 2}, {"subgrupo", 2}} << QList<int>{3, 4};
    c.kind = 1;
    QTest::newRow("subgroup, exits")
        << c
        << QStringList{"and TMOVIMENTACAO.TIPO = :tipo ", " and TMOVIMENTACAO.PRODUTO = TPRODUTO.CODIGO ",
                       " and TPRODUTO.GRUPO = :grupo ", " and TPRODUTO.SUBGRUPO = :subgrupo ", byDate}
        << QVariantMap{{"tipo", "SAIDA"}, {"grupo", 2}, {"subgrupo", 2}} << QList<int>{4};
    c = Choices();
    c.filter = 3;
    c.fornecedor = "BETA DISTRIBUIDORA";
    // The second supplier delivered movements 3 and 5.
    QTest::newRow("supplier") << c << QStringList{" and TMOVIMENTACAO.FORNECEDOR = :fornecedor ", byDate}
                              << QVariantMap{{"fornecedor", 2}} << QList<int>{3, 5};
    c = Choices();
    c.filter = 4;
    c.cliente = "MARIA SOUZA";
    // The second client appears on movements 4 and 7.
    QTest::newRow("client") << c << QStringList{" and TMOVIMENTACAO.CLIENTE = :cliente ", byDate}
                            << QVariantMap{{"cliente", 2}} << QList<int>{4, 7};
    c = Choices();
    c.filter = 5;
    c.produto = "PARAFUSO 3MM";
    c.fornecedor = "ACME LTDA";
    QTest::newRow("supplier and product")
        << c << QStringList{" and TMOVIMENTACAO.PRODUTO = :produto ", " and TMOVIMENTACAO.FORNECEDOR = :fornecedor ", byDate}
        << QVariantMap{{"produto", 1}, {"fornecedor", 1}} << QList<int>{1, 7};
    c = Choices();
    c.filter = 6;
    c.produto = "PARAFUSO 3MM";
    c.cliente = "JOÃO DA SILVA";
    QTest::newRow("client and product")
        << c << QStringList{" and TMOVIMENTACAO.PRODUTO = :produto ", " and TMOVIMENTACAO.CLIENTE = :cliente ", byDate}
        << QVariantMap{{"produto", 1}, {"cliente", 1}} << QList<int>{2};
    // Orders 0 to 2 sort by texts shared by several rows, so their order is not fixed and only the
    // count is checked. Order 4 sorts by total: 1, 10, 15, 50, 100, 325 and 1000.5 give movements
    // 7, 2, 1, 5, 4, 3, 6.
    const struct { int order; const char *line; QList<int> rows; } orders[] = {
        {0, " ORDER BY TPRODUTO.DESCRICAO", {}},
        {1, " ORDER BY TFORNECEDOR.DESCRICAO", {}},
        {2, " ORDER BY TCLIENTE.NOME", {}},
        {4, " ORDER BY TMOVIMENTACAO.PRECO_TOTAL", {7, 2, 1, 5, 4, 3, 6}},
    };
    for (const auto &o : orders) {
        c = Choices();
        c.order = o.order;
        QTest::addRow("order %d", o.order) << c << QStringList{QString::fromLatin1(o.line)} << QVariantMap{} << o.rows;
    }
    c = Choices();
    c.from = "01/04/2024";
    c.to = "31/03/2024";
    // A start after the end is accepted and gives no rows.
    QTest::newRow("reversed period") << c << QStringList{byDate} << QVariantMap{} << QList<int>{};
}

void TestReports::statement()
{
    QFETCH(Choices, choices);
    QFETCH(QStringList, lines);
    QFETCH(QVariantMap, params);
    QFETCH(QList<int>, rows);
    auto w = window(choices);
    // Builds and opens the report without showing it; the result says whether the lookups
    // succeeded.
    QVERIFY(w->montar_relatorio());
    // A successful build shows no message.
    QVERIFY(scripted().texts().isEmpty());
    Query &q = *w->relatorio()->QRelatorio;
    const QStringList all = q.lines();
    QCOMPARE(all.size(), 17 + lines.size());
    QCOMPARE(all.first(), QString("select TMOVIMENTACAO.CODIGO "));
    QCOMPARE(all[15], QString(" where TMOVIMENTACAO.DATA >= :datainicial "));
    QCOMPARE(all[16], QString(" and TMOVIMENTACAO.DATA <= :datafinal "));
    QCOMPARE(all.mid(17), lines);
    QCOMPARE(q.param("datainicial"), QVariant(Formats::parseDate(choices.from)));
    QCOMPARE(q.param("datafinal"), QVariant(Formats::parseDate(choices.to)));
    // Compared as text, so a code bound with another integer type still matches.
    for (auto it = params.begin(); it != params.end(); ++it)
        QCOMPARE(q.param(it.key()).toString(), it.value().toString());
    // No value typed by the user is pasted into the statement.
    for (const QString &typed : {choices.produto, choices.grupo, choices.subgrupo, choices.fornecedor, choices.cliente})
        if (!typed.isEmpty())
            QVERIFY(!q.sql().contains(typed));
    // Fixed orders (the listed rows, or the date order) are checked code by code; the others only
    // by count.
    if (!rows.isEmpty() || choices.order == 3)
        QCOMPARE(codes(w->relatorio()->TBRelatorio), rows);
    else
        QCOMPARE(rowsOf(w->relatorio()->TBRelatorio).rowCount(), 7);
}

namespace {

// Besides the small shop: equal texts, a product, supplier and client without a text,
// accented names, movements without a supplier or client (as every exit and entry has),
// without a product, with codes that have no product, supplier or client row (in a gap
// between codes, below the first and above the last), and more outside the period.
void addWalkRows(TestDatabase &db)
{
    // Adds texts found under two codes, NULL texts for a product, supplier and client, accented
    // names that sort apart from plain ones, and products with gaps in their codes.
    const char *statements[] = {
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, GRUPO, SUBGRUPO) VALUES (6, 'ÁGUA SANITÁRIA', 2, 2)",
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, GRUPO, SUBGRUPO) VALUES (7, 'BROCA', 1, 1)",
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, GRUPO, SUBGRUPO) VALUES (8, NULL, 1, 1)",
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, GRUPO, SUBGRUPO) VALUES (10, 'ZINCO', 2, 2)",
        "INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (3, 'ÁRVORE EMBALAGENS')",
        "INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (4, NULL)",
        "INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (6, 'ACME LTDA')",
        "INSERT INTO TCLIENTE (CODIGO, NOME) VALUES (3, 'ÉRICA')",
        "INSERT INTO TCLIENTE (CODIGO, NOME) VALUES (4, NULL)",
        "INSERT INTO TCLIENTE (CODIGO, NOME) VALUES (6, 'MARIA SOUZA')",
    };
    for (const char *s : statements)
        db.exec(QString::fromUtf8(s));
    // The product is a QVariant so a movement may have a NULL product.
    struct M { int code; QVariant product; const char *type; int supplier, client; const char *date; };
    const QVariant none(QMetaType::fromType<int>());
    // Codes 9 and 99 name no product, 0 sits below the first code; supplier 77 and client 99 do
    // not exist. Movement 30 (February), 31 and 32 (April) and 33 (2023) fall outside March.
    const M moves[] = {
        {20, 7, "ENTRADA", 6, 0, "2024-03-01"},     {21, 8, "SAIDA", 0, 3, "2024-03-02"},
        {22, none, "ENTRADA", 4, 0, "2024-03-03"},  {23, 9, "SAIDA", 0, 4, "2024-03-04"},
        {24, 99, "ENTRADA", 77, 0, "2024-03-05"},   {25, 0, "SAIDA", 0, 99, "2024-03-06"},
        {26, 6, "ENTRADA", 3, 6, "2024-03-07"},     {27, 10, "SAIDA", 0, 6, "2024-03-08"},
        {28, 5, "ENTRADA", 1, 0, "2024-03-20"},     {29, 7, "SAIDA", 0, 2, "2024-03-31"},
        {30, 99, "SAIDA", 0, 99, "2024-02-29"},     {31, 7, "ENTRADA", 6, 0, "2024-04-01"},
        {32, none, "SAIDA", 0, 1, "2024-04-02"},    {33, 9, "ENTRADA", 4, 0, "2023-03-10"},
    };
    // Every added movement has quantity 2, unit price 3 and total 6; only the keys differ.
    for (const M &m : moves)
        db.exec(QStringLiteral("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, TIPO, QUANTIDADE, PRECO_UNITARIO, "
                               "PRECO_TOTAL, FORNECEDOR, CLIENTE, DATA, HORARIO) VALUES (?, ?, ?, 2, 3, 6, ?, ?, ?, '10:00')"),
                {m.code, m.product, QString::fromLatin1(m.type), m.supplier ? QVariant(m.supplier) : none,
                 m.client ? QVariant(m.client) : none, QDate::fromString(QString::fromLatin1(m.date), Qt::ISODate)});
}

// A statement's rows as texts, in their order, and the column the order is by.
struct ReadRows {
    // `rows` holds whole rows joined with '|'; `keys` holds the sort column's texts in read order.
    QStringList rows, keys;
};

// fetch(r) returns false past the last row. NULL reads as "<nulo>" so it differs from an empty
// text, and endWalk is called once the loop stops.
ReadRows readAll(const RowSource &rows, int keyColumn)
{
    ReadRows out;
    auto text = [](const QVariant &v) { return v.isNull() ? QStringLiteral("<nulo>") : v.toString(); };
    for (int r = 0; rows.fetch(r); ++r) {
        QStringList values;
        // The movement statements have 11 columns, the same as the exported sheet's header.
        for (int c = 0; c < 11; ++c)
            values << text(rows.value(r, c));
        out.rows << values.join('|');
        out.keys << text(rows.value(r, keyColumn));
    }
    rows.endWalk();
    return out;
}

// The rows of `lines` bound with the report's values, read as a report reads them.
ReadRows readRows(const Query &report, const QStringList &lines, int keyColumn)
{
    // A new query over other lines, with each parameter the report's statement names copied from
    // the report's own bindings.
    Query q(report.connection(), lines);
    // Matches names starting with a lower-case letter, the form the report's parameters take.
    static const QRegularExpression placeholder(QStringLiteral(":([a-z][A-Za-z0-9_]*)"));
    for (auto it = placeholder.globalMatch(report.sql()); it.hasNext();) {
        const QString name = it.next().captured(1);
        q.setParam(name, report.param(name));
    }
    // Read through QueryRows, the same row source a report reads from.
    QueryRows rows(q);
    rows.open();
    return readAll(rows, keyColumn);
}

// Keys must come in the same sequence. Whole rows are compared after sorting, since rows with
// equal keys may come in any order; both are taken by value so the sorting stays local.
void compareRows(ReadRows walked, ReadRows sorted)
{
    QCOMPARE(walked.keys, sorted.keys);
    walked.rows.sort();
    sorted.rows.sort();
    QCOMPARE(walked.rows, sorted.rows);
}

} // namespace

void TestReports::walkGivesTheSortedRows_data()
{
    // Only filter, lookups and period vary by row; the test itself tries every order and kind.
    QTest::addColumn<Choices>("choices"); // kind and order are tried in turn
    // Each filter with the lookups it needs; equal texts ("ACME LTDA", "MARIA SOUZA") are
    // found on either code.
    const struct { int filter; Lookups lookups; const char *cliente; } filters[] = {
        {7, {}, ""},
        {0, {"PARAFUSO 3MM", "", "", ""}, ""},
        {1, {"", "FERRAGENS", "", ""}, ""},
        {2, {"", "", "FIOS", ""}, ""},
        {3, {"", "", "", "ACME LTDA"}, ""},
        {4, {}, "MARIA SOUZA"},
        {5, {"PARAFUSO 3MM", "", "", "ACME LTDA"}, ""},
        {6, {"PARAFUSO 3MM", "", "", ""}, "JOÃO DA SILVA"},
    };
    for (const auto &f : filters) {
        Choices c;
        c.filter = f.filter;
        // Assigns only the Lookups part of the Choices.
        static_cast<Lookups &>(c) = f.lookups;
        c.cliente = QString::fromUtf8(f.cliente);
        QTest::addRow("filter %d", f.filter) << c;
    }
    // A reversed period, for which every statement must return no rows.
    Choices reversed;
    reversed.from = "31/03/2024";
    reversed.to = "01/03/2024";
    QTest::newRow("reversed period") << reversed;
}

// Walking the register gives the rows and the order of the plain ORDER BY: the same rows
// (in any order within equal texts) and the texts in the same sequence, NULLs included.
void TestReports::walkGivesTheSortedRows()
{
    QFETCH(Choices, choices);
    // The extra rows go into this test's own fresh shop.
    addWalkRows(*m_db);
    // Orders 0, 1 and 2 are by product, supplier and client text, the orders a walk can serve.
    for (int order = 0; order <= 2; ++order)
        for (int kind = 0; kind <= 2; ++kind) {
            const QByteArray context = QByteArray("order ") + QByteArray::number(order) + ", kind " + QByteArray::number(kind);
            choices.order = order;
            choices.kind = kind;
            auto w = window(choices);
            QVERIFY2(w->montar_relatorio(), context);
            const Query &report = *w->relatorio()->QRelatorio;
            QStringList lines = report.lines();
            // With this few rows the built statement is a plain ORDER BY, which the engine sorts.
            QVERIFY2(lines.last().startsWith(" ORDER BY"), context); // few rows: the engine sorts them
            // The order line is removed so the same base can be rebuilt as either a sorted
            // statement or a walk.
            lines.removeLast();
            // Columns 7, 8 and 9 hold the product, supplier and client texts.
            const int keyColumn = 7 + order; // produto, fornecedor, cliente
            // With 0 as the last argument, ordenar gives the plain sorted statement the walks are
            // checked against.
            const ReadRows sorted = readRows(report, TFFiltroMovimentacoes::ordenar(lines, order, 0), keyColumn);
            // The whole register walked, and a first stretch walked before the rest is
            // sorted: ending before the first row, on a NULL text, within equal texts,
            // past the register's end.
            const auto key = MovementWalk::Key(order);
            // Stretch lengths 0 to 4 end before the first row, on a NULL text, within equal texts,
            // and past the register's end.
            const std::pair<const char *, QStringList> walks[] = {
                {"whole", TFFiltroMovimentacoes::ordenar(lines, order, MovementWalk::kRowsWorthAWholeWalk)},
                {"stretch 0", MovementWalk::statement(lines, key, MovementWalk::Shape::FirstStretchThenSort, 0)},
                {"stretch 1", MovementWalk::statement(lines, key, MovementWalk::Shape::FirstStretchThenSort, 1)},
                {"stretch 2", MovementWalk::statement(lines, key, MovementWalk::Shape::FirstStretchThenSort, 2)},
                {"stretch 3", MovementWalk::statement(lines, key, MovementWalk::Shape::FirstStretchThenSort, 3)},
                {"stretch 4", MovementWalk::statement(lines, key, MovementWalk::Shape::FirstStretchThenSort, 4)},
                {"first stretch", TFFiltroMovimentacoes::ordenar(lines, order, MovementWalk::kRowsWorthAWalk)},
            };
            for (const auto &[shape, walk] : walks) {
                const QByteArray where = context + ", " + shape;
                // Every variant here must be built as an EXECUTE BLOCK.
                QVERIFY2(walk.first().startsWith("EXECUTE BLOCK"), where);
                ReadRows walked = readRows(report, walk, keyColumn);
                // On a mismatch both key sequences are printed.
                QVERIFY2(walked.keys == sorted.keys, where + "\n" + walked.keys.join(", ").toUtf8() + "\n"
                                                         + sorted.keys.join(", ").toUtf8());
                QStringList a = walked.rows, b = sorted.rows;
                a.sort();
                b.sort();
                QVERIFY2(a == b, where);
                // The defaults give 17 rows: 7 from fillShop and 10 added, codes 20 to 29.
                if (choices.filter == 7 && kind == 2 && choices.from == "01/03/2024")
                    QCOMPARE(a.size(), 17); // every movement of March, none of the others
            }
        }
}

// Over a period of many movements the report walks the register, and the report's own
// rows (read as the preview reads them) are the sorted statement's.
void TestReports::longPeriodIsWalked()
{
    // Inserts kRowsWorthAWalk movements from code 1000 across 360 days of 2023. For i = 7: product
    // 2, SAIDA, no supplier, client 2, dated 2023-01-08. Product codes reach 6, which this shop
    // lacks, and client and supplier 3, which fillShop does not add.
    m_db->exec(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
        "INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, TIPO, QUANTIDADE, PRECO_UNITARIO, PRECO_TOTAL, FORNECEDOR, "
        "CLIENTE, DATA, HORARIO) VALUES (1000 + :i, MOD(:i, 6) + 1, IIF(MOD(:i, 2) = 0, 'ENTRADA', 'SAIDA'), 1, 1, 1, "
        "IIF(MOD(:i, 2) = 0, MOD(:i, 3) + 1, NULL), IIF(MOD(:i, 2) = 1, MOD(:i, 3) + 1, NULL), "
        "DATEADD(MOD(:i, 360) DAY TO DATE '2023-01-01'), '08:00'); i = i + 1; END END")
                   .arg(MovementWalk::kRowsWorthAWalk));
    // Orders 0, 1 and 2, each through the window.
    for (int order = 0; order <= 2; ++order) {
        Choices c;
        c.order = order;
        // The period covers all the added rows and fillShop's 2024 rows.
        c.from = "01/01/2023";
        c.to = "31/12/2024";
        auto w = window(c);
        QVERIFY(w->montar_relatorio());
        const Query &report = *w->relatorio()->QRelatorio;
        // With this many rows the built statement is a walk.
        QVERIFY(report.lines().first().startsWith("EXECUTE BLOCK"));
        // Reads the report's own rows, as the preview would.
        const ReadRows walked = readAll(w->relatorio()->TBRelatorio, 7 + order);
        // The added movements plus fillShop's 8, all within the period.
        QCOMPARE(walked.rows.size(), MovementWalk::kRowsWorthAWalk + 8);
        // The reference is the sorted statement over the base lines with the same order.
        compareRows(walked, readRows(report, TFFiltroMovimentacoes::ordenar(TFFiltroMovimentacoes::linhasBase(), order, 0),
                                     7 + order));
    }
}

// A shop made before the report's indexes gets them at start-up, and loses the
// single-column ones they replace.
void TestReports::olderShopGetsReportIndexes()
{
    // The report's indexes pair the key column with the date, plus one on the total.
    const QStringList added = {"IX_MOV_PRODUTO_DATA", "IX_MOV_CLIENTE_DATA", "IX_MOV_FORNECEDOR_DATA", "IX_MOV_PRECO_TOTAL"};
    const QStringList retired = {"IX_MOV_PRODUTO", "IX_MOV_CLIENTE", "IX_MOV_FORNECEDOR"};
    // Counts which of the given index names exist in Firebird's system table.
    auto count = [&](const QStringList &names) {
        return m_db->scalar("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN ('" + names.join("', '") + "')").toInt();
    };
    // Takes the shop back to before the report indexes existed.
    for (const QString &name : added)
        m_db->exec(QStringLiteral("DROP INDEX %1").arg(name));
    // Rebuilds the single-column indexes the upgrade is meant to replace.
    for (const QString &column : {"PRODUTO", "CLIENTE", "FORNECEDOR"})
        m_db->exec(QStringLiteral("CREATE INDEX IX_MOV_%1 ON TMOVIMENTACAO (%1)").arg(column));
    QCOMPARE(count(added), 0);
    QCOMPARE(count(retired), 3);
    // The upgrade adds the four and drops the three.
    SchemaUpgrade::run(DM->SQLConnection1);
    QCOMPARE(count(added), 4);
    QCOMPARE(count(retired), 0);
    // A second run changes nothing: the four stay and no error is raised.
    SchemaUpgrade::run(DM->SQLConnection1); // once only
    QCOMPARE(count(added), 4);
}

void TestReports::lookupNotFound_data()
{
    // Choices and the messages expected, in order.
    QTest::addColumn<Choices>("choices");
    QTest::addColumn<QStringList>("messages");
    Choices c;
    c.filter = 0;
    c.produto = "PREGO";
    QTest::newRow("product") << c << QStringList{"Produto não encontrado!"};
    // The list offers the upper-case text, but the table holds it in lower case, so the lookup
    // fails.
    c.produto = "LIXA FINA"; // stored as "lixa fina": the list's upper case does not match
    QTest::newRow("product stored in lower case") << c << QStringList{"Produto não encontrado!"};
    c = Choices();
    c.filter = 1;
    // An empty group list is a failed lookup, not "any group".
    QTest::newRow("group left empty") << c << QStringList{"Grupo não encontrado!"};
    c.filter = 2;
    c.subgrupo = "PARAFUSO";
    // An unknown subgroup gives the group message.
    QTest::newRow("subgroup") << c << QStringList{"Grupo não encontrado!"};
    c = Choices();
    c.filter = 3;
    c.fornecedor = "ACME";
    QTest::newRow("supplier") << c << QStringList{"Fornecedor não encontrado!"};
    c.filter = 4;
    c.cliente = "JOAO DA SILVA";
    QTest::newRow("client") << c << QStringList{"Cliente não encontrado!"};
    c = Choices();
    c.filter = 5;
    c.produto = "X";
    c.fornecedor = "Y";
    // With both unknown, both messages come, the product's first.
    QTest::newRow("supplier and product, both") << c << QStringList{"Produto não encontrado!", "Fornecedor não encontrado!"};
    c.filter = 6;
    c.produto = "BROCA";
    c.cliente = "Z";
    // The product exists here; only the client lookup fails.
    QTest::newRow("client and product, client") << c << QStringList{"Cliente não encontrado!"};
}

void TestReports::lookupNotFound()
{
    QFETCH(Choices, choices);
    QFETCH(QStringList, messages);
    auto w = window(choices);
    // The Visualizar button goes through the lookups before any preview opens.
    QTest::mouseClick(w->btnVisualizar, Qt::LeftButton);
    QCOMPARE(scripted().texts(), messages);
    // After a failed lookup the window is hidden and no preview opens.
    QVERIFY(!w->isVisible());
    QVERIFY(!scripted().modalWindows.contains("ReportPreview"));
}

void TestReports::explanations_data()
{
    QTest::addColumn<Choices>("choices");
    QTest::addColumn<QString>("explicacao");
    QTest::addColumn<QString>("titulo");
    // The common start of each explanation; the rest names the filter and its lookup.
    const QString base = QStringLiteral("Este relatório diz respeito as movimentações de estoque do ");
    Choices c;
    c.produto = "PARAFUSO 3MM";
    c.grupo = "FERRAGENS";
    c.subgrupo = "FIOS";
    c.fornecedor = "ACME LTDA";
    c.cliente = "MARIA SOUZA";
    const char *titles[] = {"Relatório de Entradas", "Relatório de Saídas", "Relatório de Movimentações do Estoque"};
    const QString texts[] = {
        base + "produto PARAFUSO 3MM", base + "grupo FERRAGENS", base + "subgrupo FIOS", base + "fornecedor ACME LTDA",
        base + "cliente MARIA SOUZA", base + "fornecedor ACME LTDA e do produto PARAFUSO 3MM",
        base + "cliente MARIA SOUZA e do produto PARAFUSO 3MM",
        "Este relatório diz respeito a todas as movimentações de estoque registradas no sistema."};
    // Filter f with kind f % 3, so all three titles come up across the eight rows.
    for (int f = 0; f < 8; ++f) {
        c.filter = f;
        c.kind = f % 3;
        QTest::addRow("filter %d", f) << c << texts[f] << QString::fromUtf8(titles[f % 3]);
    }
}

void TestReports::explanations()
{
    QFETCH(Choices, choices);
    QFETCH(QString, explicacao);
    QFETCH(QString, titulo);
    auto w = window(choices);
    QVERIFY(w->montar_relatorio());
    TFRelatorioMovimentacoes *r = w->relatorio();
    QCOMPARE(r->texto("Explicacao"), explicacao);
    QCOMPARE(r->texto("Titulo"), titulo);
    // The period line comes from the default March dates.
    QCOMPARE(r->texto("Explicacao2"), QString("no período de 01/03/2024 à 31/03/2024"));
}

// One kind of movement: "Soma Total". Both kinds: the entries' and the exits' sums apart
// (anything but ENTRADA counts as an exit, as its line prints).
void TestReports::totals_data()
{
    // "entradas" is empty when a single kind is reported and the entries line has no label.
    QTest::addColumn<Choices>("choices");
    QTest::addColumn<QString>("entradas"); // empty: no line of its own
    QTest::addColumn<QString>("rotulo");
    QTest::addColumn<QString>("soma");
    QTest::addColumn<QString>("quantidade");
    const QString saidas = QStringLiteral("Soma das Saídas: "), total = QStringLiteral("Soma Total: ");
    Choices c;
    // Both kinds: entries 15 + 325 + 50 + 1000.5 = 1390.5, others 10 + 100 + 1 = 111, quantity
    // 141.
    QTest::newRow("March, both kinds") << c << "R$ 1.390,50" << saidas << "R$ 111,00" << "141";
    c.kind = 0;
    // Entries only: quantity 10 + 100 + 5 + 1 = 116, under the "Soma Total" label.
    QTest::newRow("March, entries") << c << "" << total << "R$ 1.390,50" << "116";
    c.kind = 1;
    // Exits 10 + 100 = 110 of quantity 4 + 20.
    QTest::newRow("March, exits") << c << "" << total << "R$ 110,00" << "24"; // DEVOLUCAO is no SAIDA
    c = Choices();
    c.filter = 0;
    c.produto = "LÂMPADA LED";
    // Product 3 has one entry of 5 × 10 = 50 and no exits.
    QTest::newRow("one product") << c << "R$ 50,00" << saidas << "R$ 0,00" << "5";
    c = Choices();
    c.from = "01/01/2030";
    c.to = "31/01/2030";
    // No rows: both sums print zero money and the quantity prints "0".
    QTest::newRow("no rows") << c << "R$ 0,00" << saidas << "R$ 0,00" << "0";
}

void TestReports::totals()
{
    QFETCH(Choices, choices);
    QFETCH(QString, entradas);
    QFETCH(QString, rotulo);
    QFETCH(QString, soma);
    QFETCH(QString, quantidade);
    auto w = window(choices);
    QVERIFY(w->montar_relatorio());
    // Lays out the report built by the window and reads the summary band.
    const auto pages = w->relatorio()->QuickRep1.layout();
    const auto summary = bandsOf(pages, BandKind::Summary);
    QCOMPARE(summary.size(), size_t(1));
    // The entries label prints only when both kinds are reported.
    QCOMPARE(textOf(*summary[0], "RotuloSomaEntradas"), entradas.isEmpty() ? QString() : QString("Soma das Entradas: "));
    QCOMPARE(textOf(*summary[0], "SomaEntradas"), entradas);
    QCOMPARE(textOf(*summary[0], "RotuloSomaTotal"), rotulo);
    QCOMPARE(textOf(*summary[0], "SomaTotal"), soma);
    QCOMPARE(textOf(*summary[0], "QuantidadeMovimentada"), quantidade);
    // The title, the headings, the summary and the footer print also without rows.
    QCOMPARE(bandsOf(pages, BandKind::Title).size(), size_t(1));
    // Every page has exactly one footer.
    QCOMPARE(bandsOf(pages, BandKind::PageFooter).size(), pages.size());
}

void TestReports::rowsOfTheLayout()
{
    // Default choices: seven March rows on one page.
    auto w = window(Choices());
    QVERIFY(w->montar_relatorio());
    const auto pages = w->relatorio()->QuickRep1.layout();
    QCOMPARE(pages.size(), size_t(1));
    const PlacedBand &title = pages[0].bands[0];
    QCOMPARE(textOf(title, "txtEmpresa"), QString("LOJA EXEMPLO LTDA"));
    QCOMPARE(textOf(title, "txtCidade"), QString("CURITIBA"));
    QCOMPARE(textOf(title, "txtEstado"), QString("PR"));
    QCOMPARE(textOf(title, "txtCNPJ"), QString("12.345.678/0001-90"));
    QCOMPARE(textOf(title, "Titulo"), QString("Relatório de Movimentações do Estoque"));
    // Sizes and positions include the 10 mm margin, e.g. the state's left is 10 + 71.4.
    QCOMPARE(title.item("Titulo")->alignment, Qt::AlignHCenter);
    QCOMPARE(title.item("Titulo")->fontPoints, 8.0);
    QVERIFY(title.item("Titulo")->bold);
    QCOMPARE(title.item("txtEstado")->left, 10 + 71.4);
    QCOMPARE(title.item("Explicacao2")->top, 10 + 38.4);
    QStringList headings;
    // The column headings are the title items whose top is 10 + 50 = 60, in their order in the
    // band.
    for (const ReportItem &i : title.items)
        if (qFuzzyCompare(i.top, 10 + 50.0))
            headings << i.text;
    QCOMPARE(headings, QStringList({"Produto", "Qtd.", "Pr. Unitário", "Pr. Total", "Fornecedor/Cliente", "Data",
                                    "Horário", "N° da Nota", "Tipo"}));

    const auto details = bandsOf(pages, BandKind::Detail);
    QCOMPARE(details.size(), size_t(7));
    struct Row { const char *produto, *qtd; double unit, total; const char *who, *date, *time, *nota, *tipo; };
    // The first three rows by date, with money shown as currency.
    const Row expected[] = {
        {"PARAFUSO 3MM", "10", 1.5, 15, "ACME LTDA", "01/03/2024", "08:00:00", "NF1", "Entrada"},
        {"PARAFUSO 3MM", "4", 2.5, 10, "JOÃO DA SILVA", "02/03/2024", "09:30:15", "", "Saída"},
        {"FIO 2,5MM", "100", 3.25, 325, "BETA DISTRIBUIDORA", "05/03/2024", "10:00:00", "NF2", "Entrada"},
    };
    for (int i = 0; i < 3; ++i) {
        const PlacedBand &b = *details[size_t(i)];
        const Row &e = expected[i];
        QCOMPARE(textOf(b, "QRDBText1"), QString::fromUtf8(e.produto));
        QCOMPARE(textOf(b, "QRDBText2"), QString::fromUtf8(e.qtd));
        // Compared in ReportText::normalized form, as the laid-out text is stored.
        QCOMPARE(textOf(b, "QRDBText3"), ReportText::normalized(Formats::currency(e.unit)));
        QCOMPARE(textOf(b, "QRDBText4"), ReportText::normalized(Formats::currency(e.total)));
        QCOMPARE(textOf(b, "txtFornecedor"), QString::fromUtf8(e.who));
        QCOMPARE(textOf(b, "QRDBText6"), QString::fromUtf8(e.date));
        QCOMPARE(textOf(b, "QRDBText7"), QString::fromUtf8(e.time));
        QCOMPARE(textOf(b, "QRDBText8"), QString::fromUtf8(e.nota));
        QCOMPARE(textOf(b, "txtTipo"), QString::fromUtf8(e.tipo));
    }
    // A type other than "ENTRADA" prints as an exit with the client's name.
    QCOMPARE(textOf(*details[6], "txtTipo"), QString("Saída"));
    QCOMPARE(textOf(*details[6], "txtFornecedor"), QString("MARIA SOUZA"));
    QCOMPARE(details[0]->item("QRDBText1")->width, 55.6);
    QCOMPARE(details[0]->item("txtFornecedor")->left, 10 + 99.2);
    // The type item sits 0.8 mm below its band's top.
    QCOMPARE(details[0]->item("txtTipo")->top, details[0]->rect.top() + 0.8);

    const PlacedBand &footer = pages[0].bands.back();
    QCOMPARE(footer.kind, BandKind::PageFooter);
    // The footer carries the program name and version.
    QCOMPARE(textOf(footer, "Versao"), QString("Tarvelo 1.0.0"));
    QCOMPARE(footer.item("lblSite")->alignment, Qt::AlignRight);
}

void TestReports::stripesRestartOnEveryRun()
{
    auto w = window(Choices());
    QVERIFY(w->montar_relatorio());
    for (int run = 0; run < 2; ++run) {
        // Each layout is a new run over the same built report.
        const auto laidOutDetails = w->relatorio()->QuickRep1.layout(); // kept: the bands point into it
        const auto details = bandsOf(laidOutDetails, BandKind::Detail);
        QCOMPARE(details.size(), size_t(7)); // odd: a run that ended on white must not carry over
        for (size_t i = 0; i < details.size(); ++i) {
            // Row 0 is white in every run.
            const QColor expected = i % 2 ? kCream : kWhite;
            QCOMPARE(details[i]->background, expected);
            for (const ReportItem &item : details[i]->items)
                QCOMPARE(item.background, expected);
        }
    }
}

namespace {

// `n` movements of 2023, one a day, entries and exits in turn, each of its own value.
void addMovementsOf2023(TestDatabase &db, int n)
{
    // Row i has code 100 + i, alternates ENTRADA and SAIDA, quantity 1 + i % 3, total 1.25i + 0.1,
    // and falls i days after 2023-01-01 at 08:00 plus i seconds. For i = 3: SAIDA, quantity 1,
    // total 3.85, 2023-01-04 at 08:00:03.
    for (int i = 0; i < n; ++i)
        db.exec(QStringLiteral("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, TIPO, QUANTIDADE, PRECO_UNITARIO, "
                               "PRECO_TOTAL, FORNECEDOR, CLIENTE, DATA, HORARIO) VALUES (?, 1, ?, ?, 1, ?, 1, 1, ?, ?)"),
                {100 + i, i % 2 ? QStringLiteral("SAIDA") : QStringLiteral("ENTRADA"), 1 + i % 3, 1.25 * i + 0.1,
                 QDate(2023, 1, 1).addDays(i), QTime(8, 0).addSecs(i)});
}

// The whole of 2023, default kind, filter and order, so only the added movements are read.
std::unique_ptr<TFFiltroMovimentacoes> windowOf2023()
{
    Choices c;
    c.from = QStringLiteral("01/01/2023");
    c.to = QStringLiteral("31/12/2023");
    return window(c);
}

} // namespace

// The rows are read as the pages are laid out: every row prints once, in order, across
// the page breaks, and the sums printed after the last one are the engine's own, also
// when the rows end exactly at a page's end or there are none; a second run reads them
// all again, and so does the export after it.
void TestReports::rowsReadAsPagesNeedThem_data()
{
    QTest::addColumn<int>("count");
    // Page 1 holds 38 rows under the title, the next pages 48: the summary moves on at 38 and 86.
    for (int n : {0, 1, 37, 38, 39, 86, 87})
        QTest::addRow("%d rows", n) << n;
}

void TestReports::rowsReadAsPagesNeedThem()
{
    QFETCH(int, count);
    addMovementsOf2023(*m_db, count);
    // The expected sums come from the database, grouped by type, limited to 2023 so fillShop's
    // 2024 rows stay out.
    const auto sums = m_db->rows(QStringLiteral(
        "SELECT TIPO, SUM(PRECO_TOTAL), SUM(QUANTIDADE) FROM TMOVIMENTACAO WHERE DATA <= '2023-12-31' GROUP BY TIPO"));
    QString entradas = Formats::currency(0), saidas = Formats::currency(0);
    double quantidade = 0;
    for (const QVariantList &s : sums) {
        (s[0].toString() == QLatin1String("ENTRADA") ? entradas : saidas) = Formats::currency(s[1].toDouble());
        quantidade += s[2].toDouble();
    }
    auto w = windowOf2023();
    QVERIFY(w->montar_relatorio());
    // A copy of every row, in the report's order, for comparing texts.
    const ReportRows rows = rowsOf(w->relatorio()->TBRelatorio);
    QCOMPARE(rows.rowCount(), count);
    // The second run must read the rows again and print the same.
    for (int run = 0; run < 2; ++run) {
        const auto pages = w->relatorio()->QuickRep1.layout();
        const auto details = bandsOf(pages, BandKind::Detail);
        QCOMPARE(int(details.size()), count);
        for (int i = 0; i < count; ++i) {
            // Each band's row index must match its position: no row skipped or repeated.
            QCOMPARE(details[size_t(i)]->row, i);
            QCOMPARE(textOf(*details[size_t(i)], "QRDBText6"), rows.text(i, "DATA"));
            QCOMPARE(textOf(*details[size_t(i)], "QRDBText7"), rows.text(i, "HORARIO"));
        }
        const auto summary = bandsOf(pages, BandKind::Summary);
        QCOMPARE(summary.size(), size_t(1));
        // Compares addresses: the summary must be one of the last page's placed bands.
        QVERIFY(summary[0] >= &pages.back().bands.front() && summary[0] <= &pages.back().bands.back()); // on the last page
        QCOMPARE(textOf(*summary[0], "SomaEntradas"), entradas);
        QCOMPARE(textOf(*summary[0], "SomaTotal"), saidas);
        QCOMPARE(textOf(*summary[0], "QuantidadeMovimentada"), Formats::general(quantidade));
        QCOMPARE(int(bandsOf(pages, BandKind::PageFooter).size()), int(pages.size()));
    }
    // The export after two layouts must still get every row.
    SpreadsheetExport::exportRows(w->relatorio()->TBRelatorio, TFRelatorioMovimentacoes::planilha(), nullptr);
    // value(0) gives an empty path when nothing was opened, and ok() then fails.
    XlsxReader book(m_opened.value(0));
    QVERIFY(book.ok());
    QCOMPARE(book.rowCount(), count + 1);
    // The last data row keeps the time format on HORARIO.
    if (count > 0)
        QCOMPARE(book.row(count)[5].format, QString("hh:mm:ss"));
}

// Page 1 shows before the rows of the later pages are read.
void TestReports::previewReadsOnlyWhatItShows()
{
    // 200 rows, far more than page 1 holds.
    addMovementsOf2023(*m_db, 200);
    auto w = windowOf2023();
    QVERIFY(w->montar_relatorio());
    const QueryRows &rows = w->relatorio()->TBRelatorio;
    // Creating the preview lays out only page 1.
    ReportPreview preview(w->relatorio()->QuickRep1, w.get(), QStringLiteral("Relatório"));
    QCOMPARE(preview.pagesLaidOut(), 1);
    // Page 1 holds 38 rows; the 39th, read to see it does not fit, opens page 2.
    QVERIFY2(rows.rowsFetched() > 0 && rows.rowsFetched() <= 39, qPrintable(QString::number(rows.rowsFetched())));
    preview.layOutAll();
    // After all pages are laid out every row has been read and the walk reached its end.
    QCOMPARE(rows.rowsRead(), 200);
    QVERIFY(rows.walkedToEnd());
}

// A statement that fails on its third row (a division by zero): that row and every later
// one fail, so a report over it stops instead of printing its end as if all were there.
void TestReports::rowsThatFailHalfWay()
{
    // CODIGO 3 divides by zero, so the row with that code fails.
    Query q(DM->SQLConnection1, {QStringLiteral("SELECT CODIGO, 10 / (CODIGO - 3) AS X FROM TPRODUTO")});
    QueryRows rows(q);
    rows.open();
    QVERIFY(rows.fetch(0));
    QVERIFY(rows.fetch(1));
    // Rows after the failing one fail too, instead of giving a short, seemingly complete list.
    QVERIFY_THROWS_EXCEPTION(DataError, rows.fetch(2));
    QVERIFY_THROWS_EXCEPTION(DataError, rows.fetch(3));
    Report r;
    bands(r);
    r.setSource(&rows);
    // A report over these rows throws rather than lay out pages that end early.
    QVERIFY_THROWS_EXCEPTION(DataError, r.layout());
    QVERIFY_THROWS_EXCEPTION(DataError, r.layout()); // a new walk reads the rows again, and fails again
}

// Report rows come through the engine's own interface; every type reads back as the Qt
// driver reads it (into rows in memory), nulls included.
void TestReports::rowsReadAsTheDriverReadsThem_data()
{
    // Each row gives statement lines and parameter values.
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QVariantMap>("params");
    // NULLs of each type, a leap day, fractional seconds, exact decimals of several scales, a
    // BIGINT above 2^53 that a double cannot hold exactly, the largest INTEGER, accents, a padded
    // CHAR, a boolean and a text BLOB.
    QTest::newRow("types") << QStringList{
        "SELECT CAST(NULL AS INTEGER) AS N_INT, CAST(NULL AS DATE) AS N_DATE, CAST(NULL AS VARCHAR(10)) AS N_TXT,",
        " CAST(NULL AS NUMERIC(15,2)) AS N_NUM, CAST(NULL AS TIMESTAMP) AS N_TS,",
        " CAST('2024-02-29' AS DATE) AS D, CAST('23:59:58.1234' AS TIME) AS T,",
        " CAST('2024-02-29 13:14:15.678' AS TIMESTAMP) AS TS, CAST(0.35 AS NUMERIC(15,2)) AS NUM2,",
        " CAST(-1234.567 AS NUMERIC(9,3)) AS NUM3, CAST(0.3 AS NUMERIC(4,1)) AS NUM1,",
        " CAST(0.1 AS DOUBLE PRECISION) AS DBL, CAST(0.1 AS FLOAT) AS FLT, CAST(9007199254740993 AS BIGINT) AS BIG,",
        " CAST(-7 AS SMALLINT) AS SML, 2147483647 AS INTE, CAST('ÁGUA São José' AS VARCHAR(40)) AS ACC,",
        " CAST('ab' AS CHAR(4)) AS CH, TRUE AS B, CAST('texto ç' AS BLOB SUB_TYPE TEXT) AS BL",
        "FROM RDB$DATABASE"} << QVariantMap();
    // :dia is used twice, and :nada is bound to a null QVariant.
    QTest::newRow("parameters") << QStringList{
        "SELECT CAST(:texto AS VARCHAR(20)) AS T, CAST(:dia AS DATE) AS D, CAST(:valor AS NUMERIC(15,2)) AS V,",
        " CAST(:quando AS TIMESTAMP) AS Q, CAST(:nada AS INTEGER) AS N, CAST(:dia AS DATE) AS D2 FROM RDB$DATABASE"}
                                << QVariantMap{{"texto", "Ação"}, {"dia", QDate(2024, 6, 30)}, {"valor", 2.675},
                                               {"quando", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))},
                                               {"nada", QVariant()}};
    // Real table rows with one parameter.
    QTest::newRow("table rows") << QStringList{"SELECT CODIGO, DESCRICAO, ESTOQUEATUAL, PRECO_VENDA FROM TPRODUTO",
                                               "WHERE CODIGO >= :de ORDER BY CODIGO"}
                                << QVariantMap{{"de", 2}};
}

void TestReports::rowsReadAsTheDriverReadsThem()
{
    QFETCH(QStringList, sql);
    QFETCH(QVariantMap, params);
    Query q(DM->SQLConnection1, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    // The reference reads through the Qt driver directly.
    QSqlQuery driver = q.execute();
    ReportRows expected;
    expected.load(driver);
    QueryRows rows(q);
    rows.open();
    // The same rows read through the engine's QueryRows.
    const ReportRows got = rowsOf(rows);
    QCOMPARE(got.columnNames(), expected.columnNames());
    QCOMPARE(got.rowCount(), expected.rowCount());
    // The comparison would say nothing on an empty result.
    QVERIFY(got.rowCount() > 0);
    for (int c = 0; c < expected.columnNames().size(); ++c) {
        // The column types must agree, then each value's nullness, type and content.
        QCOMPARE(int(got.type(c)), int(expected.type(c)));
        for (int r = 0; r < expected.rowCount(); ++r) {
            const QVariant a = got.value(r, c), b = expected.value(r, c);
            const QString where = QStringLiteral("%1, row %2").arg(expected.columnNames()[c]).arg(r);
            QVERIFY2(a.isNull() == b.isNull(), qPrintable(where));
            QVERIFY2(a.typeId() == b.typeId(), qPrintable(where));
            QVERIFY2(a == b, qPrintable(QStringLiteral("%1: %2 / %3").arg(where, a.toString(), b.toString())));
        }
    }
}

// An EXECUTE BLOCK takes values in its parameter list; its body's ":name" are its own
// variables, and a quoted colon is text.
void TestReports::blockWithParametersReadsItsRows()
{
    // A block with input parameters bound to :de and :texto, which loops three times, returns a
    // row on each SUSPEND, and joins a quoted ':' into its text.
    Query q(DM->SQLConnection1, {"EXECUTE BLOCK (DE INTEGER = :de, TEXTO VARCHAR(20) = :texto)",
                                 "RETURNS (N INTEGER, T VARCHAR(40)) AS",
                                 "DECLARE I INTEGER = 0;",
                                 "BEGIN",
                                 "  WHILE (:I < 3) DO BEGIN",
                                 "    N = :DE + :I; T = :TEXTO || ':' || :I; I = :I + 1;",
                                 "    SUSPEND;",
                                 "  END",
                                 "END"});
    q.setParam("de", 10);
    q.setParam("texto", QStringLiteral("Ação"));
    QueryRows rows(q);
    rows.open();
    const ReportRows got = rowsOf(rows);
    QCOMPARE(got.columnNames(), QStringList({"N", "T"}));
    QCOMPARE(got.rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        // Row r has N = 10 + r and T = "Ação:r".
        QCOMPARE(got.value(r, 0), QVariant(10 + r));
        QCOMPARE(got.value(r, 1), QVariant(QStringLiteral("Ação:%1").arg(r)));
    }
    // A value left out is said by name, before the engine runs anything.
    Query missing(DM->SQLConnection1, q.lines());
    missing.setParam("de", 1);
    QueryRows without(missing);
    try {
        without.open();
        QFAIL("opened without a value for :texto");
    } catch (const DataError &e) {
        // Opening fails with the parameter's name before the engine runs anything.
        QCOMPARE(e.message(), QStringLiteral("Parâmetro 'texto' sem valor."));
    }
}

void TestReports::invalidDateKeepsWindowOpen()
{
    Choices c;
    // The blank text of the date mask, which is no date.
    c.to = Formats::kEmptyDateText;
    auto w = window(c);
    QTest::mouseClick(w->btnVisualizar, Qt::LeftButton);
    // The invalid date is reported as an error, quoting the blank mask.
    QCOMPARE(scripted().errors(), QStringList{"'  /  /    ' não é uma data válida."});
    // The window stays open and keeps both texts for the user to correct.
    QVERIFY(w->isVisible());
    QVERIFY(!scripted().modalWindows.contains("ReportPreview"));
    QCOMPARE(w->txtDataFinal->text(), Formats::kEmptyDateText);
    QCOMPARE(w->txtDataInicial->text(), c.from);
}

void TestReports::enterInListPreviews()
{
    auto w = window(Choices());
    int pages = 0;
    // Runs when the preview opens as a modal window.
    scripted().modalScripts["ReportPreview"] = [&](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QString("Filtro de Relatório de Movimentações"));
        QAction *save = dialog->findChild<QAction *>("actSalvarPdf");
        QVERIFY(save);
        // "Salvar PDF" proposes the documents folder, the report's caption and the date.
        scripted().fileNames.push(QString()); // the user gives up
        save->trigger();
        // The last name the save dialog suggested.
        const QString proposed = scripted().suggestions.last();
        const QString start = QDir(ReportFiles::folder()).filePath("Filtro de Relatório de Movimentações "
                                                                   + QDate::currentDate().toString("yyyy-MM-dd"));
        // The suggested name starts with the report folder, the caption and today's date, and ends
        // in .pdf.
        QVERIFY2(proposed.startsWith(start) && proposed.endsWith(".pdf"), qPrintable(proposed));
        pages = 1;
    };
    w->activateWindow();
    w->CBGrupo->setFocus();
    // Return in a list acts as Visualizar and opens the preview.
    QTest::keyClick(w->CBGrupo, Qt::Key_Return);
    QCOMPARE(scripted().modalWindows, QStringList{"ReportPreview"});
    QCOMPARE(pages, 1);
    // After the preview closes the filter window is still open.
    QVERIFY(w->isVisible());
}

void TestReports::printWithoutPrinterSaysSo()
{
    // The check needs a machine without a default printer.
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("this machine has a default printer");
    auto w = window(Choices());
    QTest::mouseClick(w->btnImprimir, Qt::LeftButton);
    // Printing shows the no-printer message and nothing else.
    QCOMPARE(scripted().texts(), QStringList{ReportOutput::kNoPrinterMessage});
}

void TestReports::openers_data()
{
    // A menu action's object name, or empty for the direct call.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("filter");
    // Each entry opens the filter with its own title, kind and filter preset.
    QTest::newRow("movements") << "RelatriodeMovimentaes1" << "Relatório de Movimentações no Estoque" << 2 << 7;
    QTest::newRow("entries") << "RelatriodeEntradas1" << "Relatório de Entradas" << 0 << 7;
    QTest::newRow("exits") << "RelatriodeSadas1" << "Relatório de Saídas" << 1 << 7;
    QTest::newRow("clients") << "RelatriodeClientes1" << "Relatório de Clientes" << 1 << 4;
    QTest::newRow("suppliers") << "RelatriodeFornecedores1" << "Relatório de Fornecedores" << 0 << 3;
    QTest::newRow("products") << "RelatriodeProdutos2" << "Relatório de Produtos" << 2 << 0;
    QTest::newRow("groups") << "RelatriodeGrupos2" << "Relatório de Grupos" << 2 << 1;
    QTest::newRow("subgroups") << "RelatriodeSubgrupos1" << "Relatório de Subgrupos" << 2 << 2;
    // The direct call with no menu entry gives the movement defaults.
    QTest::newRow("any other window") << "" << "Relatório de Movimentações no Estoque" << 2 << 7;
}

void TestReports::openers()
{
    QFETCH(QString, entry);
    QFETCH(QString, title);
    QFETCH(int, kind);
    QFETCH(int, filter);
    QString seenTitle;
    int seenKind = -1, seenFilter = -1;
    // Reads the filter window's settings while it is open as a modal window.
    scripted().modalScripts["TFFiltroMovimentacoes"] = [&](QWidget *w) {
        auto *f = static_cast<TFFiltroMovimentacoes *>(w);
        seenTitle = f->windowTitle();
        seenKind = f->RGRelatorio->itemIndex();
        seenFilter = f->RGFiltro->itemIndex();
    };
    TFMenu menu;
    if (entry.isEmpty()) {
        // Called directly, as another window would call it.
        Relatorios::abrirFiltroMovimentacoes(&menu);
    } else {
        auto *action = menu.findChild<QAction *>(entry);
        // The entry must exist and be enabled before it is triggered.
        QVERIFY(action && action->isEnabled());
        action->trigger();
    }
    // Exactly one modal window opened, the filter.
    QCOMPARE(scripted().modalWindows, QStringList{"TFFiltroMovimentacoes"});
    QCOMPARE(seenTitle, title);
    QCOMPARE(seenKind, kind);
    QCOMPARE(seenFilter, filter);
}

// ---------------------------------------------------------------- export

void TestReports::exportReadBack()
{
    Choices c;
    // Order 4, by total, so the rows' order is fixed and comparable.
    c.order = 4;
    auto w = window(c);
    QTest::mouseClick(w->btnExcel, Qt::LeftButton);
    // A successful export shows no message.
    QVERIFY(scripted().texts().isEmpty());
    // The written file is handed to the opener once, which records its path.
    QCOMPARE(m_opened.size(), 1);
    const QString path = m_opened[0];
    QVERIFY(QFileInfo(path).fileName().startsWith("Relatório de Movimentações "));
    QVERIFY(path.endsWith(".xlsx"));

    XlsxReader book(path);
    QVERIFY(book.ok());
    QCOMPARE(book.title(), QString("Relatório de Movimentações"));
    // A header plus the seven March movements.
    QCOMPARE(book.rowCount(), 8);
    QCOMPARE(book.shownRow(0), QStringList({"CODIGO", "QUANTIDADE", "PRECO_UNITARIO", "PRECO_TOTAL", "DATA", "HORARIO",
                                            "NOTA_COMPRA", "PRODUTO", "FORNECEDOR", "CLIENTE", "TIPO"}));
    // The report's order (by total value), every value in its text form.
    const auto rows = m_db->rows(
        "SELECT m.CODIGO, m.QUANTIDADE, m.PRECO_UNITARIO, m.PRECO_TOTAL, m.DATA, m.HORARIO, m.NOTA_COMPRA, "
        "p.DESCRICAO, f.DESCRICAO, c.NOME, m.TIPO FROM TMOVIMENTACAO m LEFT JOIN TPRODUTO p ON p.CODIGO = m.PRODUTO "
        "LEFT JOIN TFORNECEDOR f ON f.CODIGO = m.FORNECEDOR LEFT JOIN TCLIENTE c ON c.CODIGO = m.CLIENTE "
        "WHERE m.DATA <= '2024-03-31' ORDER BY m.PRECO_TOTAL");
    QCOMPARE(rows.size(), 7);
    for (int r = 0; r < rows.size(); ++r)
        QCOMPARE(shownRow(book, r + 1, rows[r].size()), textsOf(rows[r]));
    // Stored as numbers and dates, so the sheet can sum and sort.
    QVERIFY(book.row(1)[1].number);
    QCOMPARE(book.row(1)[4].format, QString("dd/mm/yyyy"));
    QCOMPARE(book.row(1)[5].format, QString("hh:mm:ss"));
    // By total, the first row is movement 7, the DEVOLUCAO.
    QCOMPARE(book.shownRow(1)[10], QString("DEVOLUCAO"));
    // Widths fit the longest text of a column.
    QVERIFY(book.columnWidth(8) >= QString("BETA DISTRIBUIDORA").size());
    QVERIFY(book.columnWidth(0) < book.columnWidth(8));
}

void TestReports::exportEmptyHasHeaderOnly()
{
    Choices c;
    // A period with no movements.
    c.from = "01/01/2031";
    c.to = "31/12/2031";
    auto w = window(c);
    QTest::mouseClick(w->btnExcel, Qt::LeftButton);
    QCOMPARE(m_opened.size(), 1);
    XlsxReader book(m_opened[0]);
    // The header alone, with all 11 columns.
    QCOMPARE(book.rowCount(), 1);
    QCOMPARE(book.shownRow(0).size(), 11);
    QCOMPARE(book.sheetName(), QString("Relatório de Movimentações"));

    // No program to open it: the user learns where it is, the progress box gone first so
    // that it never covers the message.
    int boxesLeft = -1;
    // An opener that fails, and records how many progress dialogs are still children of the window
    // when it is called.
    SpreadsheetExport::setOpener([&](const QString &) {
        boxesLeft = int(w->findChildren<QProgressDialog *>().size());
        return false;
    });
    QTest::mouseClick(w->btnExcel, Qt::LeftButton);
    // Both exports left their own file in the output folder.
    const QStringList files = QDir(m_out->path()).entryList({"*.xlsx"});
    QCOMPARE(files.size(), 2);
    QCOMPARE(boxesLeft, 0);
    // The message gives the folder the sheet was written to.
    QVERIFY(scripted().last().startsWith("A planilha foi gravada em \"" + m_out->path()));
}

void TestReports::exportAfterFailedLookupWritesNothing()
{
    Choices c;
    c.filter = 4;
    // A client that does not exist.
    c.cliente = "NINGUEM";
    auto w = window(c);
    QTest::mouseClick(w->btnExcel, Qt::LeftButton);
    // The failed lookup stops the export before any file is written or opened.
    QCOMPARE(scripted().texts(), QStringList{"Cliente não encontrado!"});
    QVERIFY(m_opened.isEmpty());
    QVERIFY(QDir(m_out->path()).entryList({"*.xlsx"}).isEmpty());
}

void TestReports::exportToUnwritableFolderFails()
{
    // A plain file, so the folder below it can never be created.
    QFile blocker(m_out->filePath("ocupado"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The export folder is set inside that file.
    SpreadsheetExport::setFolder(m_out->filePath("ocupado/planilhas"));
    auto w = window(Choices());
    QTest::mouseClick(w->btnExcel, Qt::LeftButton);
    // One error, naming the spreadsheet it could not write.
    QCOMPARE(scripted().errors().size(), 1);
    QVERIFY(scripted().errors()[0].startsWith("Não foi possível gravar a planilha"));
    QVERIFY(m_opened.isEmpty());
}

void TestReports::exportOpensInCalc()
{
    // Needs soffice on the PATH; fails with a setup hint otherwise.
    const QString calc = soffice();
    QVERIFY2(!calc.isEmpty(), "LibreOffice Calc (soffice) is not installed: scripts/setup installs it");
    auto w = window(Choices());
    QTest::mouseClick(w->btnExcel, Qt::LeftButton);
    QCOMPARE(m_opened.size(), 1);

    // A throwaway profile so soffice does not touch the user's own, and a folder for the CSV.
    QTemporaryDir profile, out;
    QProcess p;
    // A UTF-8 environment for the accented file name.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // C.UTF-8 so the accented file name reaches soffice intact.
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("LANG", "C.UTF-8");
    p.setProcessEnvironment(env);
    // Converts the sheet to CSV headless; the lines are then split on semicolons with quotes
    // removed.
    p.start(calc, {"-env:UserInstallation=file://" + profile.path(), "--headless", "--convert-to",
                   "csv:Text - txt - csv (StarCalc):59,34,76,1", "--outdir", out.path(), m_opened[0]});
    // Up to 180 s for soffice to start and convert.
    QVERIFY(p.waitForFinished(180000));
    const QStringList csvs = QDir(out.path()).entryList({"*.csv"});
    // On failure soffice's own output is shown.
    QVERIFY2(csvs.size() == 1, qPrintable(p.readAllStandardOutput() + p.readAllStandardError()));
    QFile f(out.filePath(csvs[0]));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Texts come quoted; none of ours holds a quote or a semicolon.
    const QStringList lines = QString::fromUtf8(f.readAll()).remove('"').split('\n', Qt::SkipEmptyParts);
    // Header plus the seven March rows.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines[0].trimmed(), QString("CODIGO;QUANTIDADE;PRECO_UNITARIO;PRECO_TOTAL;DATA;HORARIO;NOTA_COMPRA;PRODUTO;"
                                         "FORNECEDOR;CLIENTE;TIPO"));
    const ReportRows rows = rowsOf(w->relatorio()->TBRelatorio);
    double quantity = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].trimmed().split(';');
        QCOMPARE(cells.size(), 11);
        // Codes and totals must come back as the same numbers, dates, times and texts as the
        // report's own texts.
        QCOMPARE(cells[0].toInt(), rows.value(i - 1, "CODIGO").toInt());
        quantity += cells[1].toDouble();
        QCOMPARE(cells[3].toDouble(), rows.value(i - 1, "PRECO_TOTAL").toDouble());
        QCOMPARE(cells[4], rows.text(i - 1, "DATA"));
        QCOMPARE(cells[5], rows.text(i - 1, "HORARIO"));
        QCOMPARE(cells[7], rows.text(i - 1, "PRODUTO"));
        QCOMPARE(cells[10], rows.text(i - 1, "TIPO"));
    }
    // Laying out fills the report's quantity sum, which is only added up as rows print.
    w->relatorio()->QuickRep1.layout(); // the report's own sum, added up as its rows print
    // Default choices: 10 + 4 + 100 + 20 + 5 + 1 + 1 = 141.
    QCOMPARE(quantity, w->relatorio()->quantidade());
    // The second row by date is movement 2, whose client has an accented name that must survive.
    QCOMPARE(lines[2].split(';')[9], QString("JOÃO DA SILVA"));
}

// On the users' desktop (LANG=pt_BR.UTF-8) the C library writes "29,8"; the workbook's XML
// must still hold "29.8", or Calc reads 29,80 as 29, 1.249,90 as 1249 and every time as 00:00.
void TestReports::exportUnderBrazilianLocale()
{
    // The check only means something under a pt_BR locale, which writes numbers with a comma.
    QVERIFY2(QByteArray(std::setlocale(LC_MONETARY, nullptr)).startsWith("pt_BR"),
             "the suite runs under LANG=pt_BR.UTF-8; scripts/setup makes the locale");
    const QString calc = soffice();
    QVERIFY2(!calc.isEmpty(), "LibreOffice Calc (soffice) is not installed: scripts/setup installs it");
    // Values with one and two decimals, thousands and a negative.
    const double values[] = {2.5, 9.75, 1249.9, -3.5, 29.8};
    const QTime times[] = {QTime(19, 55), QTime(8, 0, 30), QTime(0, 0, 1), QTime(12, 0), QTime(23, 59, 59)};
    // A float column and a time column, the two kinds the locale can break.
    ReportRows rows({"VALOR", "HORARIO"}, {FieldType::Float, FieldType::Time});
    for (int i = 0; i < 5; ++i)
        rows.append({values[i], times[i]});
    const QString path = m_out->filePath("valores.xlsx");
    SpreadsheetExport::write(rows, {QStringLiteral("Valores"), {"VALOR", "HORARIO"}}, path);

    XlsxReader book(path);
    QVERIFY(book.ok());
    const QString sheet = QString::fromUtf8(book.entry("xl/worksheets/sheet1.xml"));
    // An XML number: optional minus, digits, optional dot-decimal part and exponent; never a
    // comma.
    const QRegularExpression xmlNumber(QStringLiteral("^-?\\d+(\\.\\d+)?([Ee][-+]?\\d+)?$"));
    // Matches each cell value and each column width attribute.
    const QRegularExpression stored(QStringLiteral("<v>([^<]*)</v>|width=\"([^\"]*)\""));
    int checked = 0;
    // checked counts every match, cell or width.
    for (auto it = stored.globalMatch(sheet); it.hasNext(); ++checked) {
        const QRegularExpressionMatch m = it.next();
        const QString v = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        QVERIFY2(xmlNumber.match(v).hasMatch(), qPrintable(m.captured(0)));
    }
    // Five rows of two cells, and two column widths.
    QVERIFY(checked >= 12); // ten cells and two widths
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(book.row(i + 1)[0].value, values[i]);
        // A time is stored as a day fraction; times 86400 and rounded it gives the seconds, e.g.
        // 19:55 gives 71700.
        QCOMPARE(std::llround(book.row(i + 1)[1].value * 86400), qint64(times[i].msecsSinceStartOfDay() / 1000));
    }

    // Calc on the same desktop reads back what was written.
    QTemporaryDir profile, out;
    QProcess p;
    // Here soffice inherits the pt_BR environment, as on the users' desktop.
    p.start(calc, {"-env:UserInstallation=file://" + profile.path(), "--headless", "--convert-to",
                   "csv:Text - txt - csv (StarCalc):59,34,76,1", "--outdir", out.path(), path});
    QVERIFY(p.waitForFinished(180000));
    QFile csv(out.filePath("valores.csv"));
    QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(p.readAllStandardOutput() + p.readAllStandardError()));
    const QStringList lines = QString::fromUtf8(csv.readAll()).remove('"').split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 6);
    double sum = 0;
    for (int i = 0; i < 5; ++i) {
        const QStringList cells = lines[i + 1].trimmed().split(';');
        bool ok = false;
        // The CSV holds pt_BR numbers, so they are read with the shop's locale.
        const double v = Formats::locale().toDouble(cells[0], &ok);
        QVERIFY2(ok, qPrintable(cells[0]));
        QCOMPARE(v, values[i]);
        QCOMPARE(cells[1], Formats::time(times[i]));
        sum += v;
    }
    // 2.5 + 9.75 + 1249.9 − 3.5 + 29.8 = 1288.45.
    QCOMPARE(Formats::cents(sum), 1288.45);
}

// The pt_BR separators whatever the machine's language.
// ---------------------------------------------------------------- detailed stock report

namespace {

// Stock figures for the products of the small shop, and one product with no group,
// subgroup or supplier. 1 above its maximum, 2 and 4 below their minimum, 3 and 6 with
// no limits, 5 exactly at both.
void fillStock(TestDatabase &db)
{
    // Stock, prices and limits per product. Product 3 gets no limits and 6 none at all, so
    // comparisons with them are NULL and both leave them out of the low and high filters.
    const char *statements[] = {
        "UPDATE TPRODUTO SET ESTOQUEATUAL = 10, PRECO_COMPRA = 2, PRECO_VENDA = 3, ESTOQUE_MINIMO = 5, "
        "ESTOQUE_MAXIMO = 8, REFERENCIA = 'P3', UNIDADE = 'CX' WHERE CODIGO = 1",
        "UPDATE TPRODUTO SET ESTOQUEATUAL = 0, PRECO_COMPRA = 1.5, PRECO_VENDA = 2, ESTOQUE_MINIMO = 1, "
        "ESTOQUE_MAXIMO = 100, UNIDADE = 'M' WHERE CODIGO = 2",
        "UPDATE TPRODUTO SET ESTOQUEATUAL = 0.001, PRECO_COMPRA = 10, PRECO_VENDA = 20 WHERE CODIGO = 3",
        "UPDATE TPRODUTO SET ESTOQUEATUAL = -2, PRECO_COMPRA = 1, PRECO_VENDA = 1, ESTOQUE_MINIMO = 0, "
        "ESTOQUE_MAXIMO = 10 WHERE CODIGO = 4",
        "UPDATE TPRODUTO SET ESTOQUEATUAL = 4, PRECO_COMPRA = 0.1, PRECO_VENDA = 0.2, ESTOQUE_MINIMO = 4, "
        "ESTOQUE_MAXIMO = 4 WHERE CODIGO = 5",
        "INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL, PRECO_COMPRA, PRECO_VENDA) "
        "VALUES (6, 'ARRUELA', 1, 0.25, 0.5)",
    };
    for (const char *s : statements)
        db.exec(QString::fromUtf8(s));
}

// Defaults: filter 5 is every product, order 0 by description.
struct StockChoices : Lookups {
    int filter = 5, order = 0;
};

// Sets the filter and order, then types the four lists; the stock window has no client list.
std::unique_ptr<TFFiltroEstoque> stockWindow(const StockChoices &c)
{
    auto w = std::make_unique<TFFiltroEstoque>();
    w->show();
    w->RGFiltro->setItemIndex(c.filter);
    w->RGOrdenar->setItemIndex(c.order);
    typeLookups(*w, c);
    return w;
}

} // namespace

void TestReports::stockStatement_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("text"); // typed into the list the filter uses
    QTest::addColumn<QStringList>("lines"); // after the common lines
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QList<int>>("rows");
    // The order line of order 0.
    const QString byName = "ORDER BY TPRODUTO.DESCRICAO";
    // By description, the lower-case product sorts between the accented one and the last.
    QTest::newRow("all, by description") << 5 << 0 << "" << QStringList{byName} << QVariantMap{}
                                         << QList<int>{6, 5, 2, 3, 4, 1};
    // By stock: −2, 0, 0.001, 1, 4, 10.
    QTest::newRow("all, by stock") << 5 << 1 << "" << QStringList{"ORDER BY TPRODUTO.ESTOQUEATUAL"} << QVariantMap{}
                                   << QList<int>{4, 2, 3, 6, 5, 1};
    // The stock report binds the text as typed, so the lower-case name finds product 4.
    QTest::newRow("product, lower case kept") << 0 << 0 << "lixa fina"
                                              << QStringList{" where ", "TPRODUTO.DESCRICAO = :descricao ", byName}
                                              << QVariantMap{{"descricao", "lixa fina"}} << QList<int>{4};
    // The upper-case text finds no product, and the report is just empty: no message.
    QTest::newRow("product not there: no rows") << 0 << 0 << "LIXA FINA"
                                                << QStringList{" where ", "TPRODUTO.DESCRICAO = :descricao ", byName}
                                                << QVariantMap{{"descricao", "LIXA FINA"}} << QList<int>{};
    QTest::newRow("group") << 1 << 0 << "ELETRICA" << QStringList{" where ", "TPRODUTO.GRUPO = :grupo ", byName}
                           << QVariantMap{{"grupo", 2}} << QList<int>{2, 3};
    // Unlike the movement report, no group is bound: product 5 and product 2 both come, by
    // description.
    QTest::newRow("subgroup") << 2 << 0 << "FIOS" << QStringList{" where ", "TPRODUTO.SUBGRUPO = :subgrupo ", byName}
                              << QVariantMap{{"subgrupo", 2}} << QList<int>{5, 2};
    QTest::newRow("supplier") << 3 << 0 << "ACME LTDA"
                              << QStringList{" where ", "TPRODUTO.FORNECEDOR = :fornecedor ", byName}
                              << QVariantMap{{"fornecedor", 1}} << QList<int>{5, 1};
    // Both conditions in one line, first supplier and first group: products 5 and 1.
    QTest::newRow("group and supplier")
        << 4 << 0 << "" << QStringList{" where ", "TPRODUTO.FORNECEDOR = :fornecedor AND TPRODUTO.GRUPO = :grupo ", byName}
        << QVariantMap{{"fornecedor", 1}, {"grupo", 1}} << QList<int>{5, 1};
    // Products without limits are left out of both.
    QTest::newRow("below minimum") << 6 << 0 << ""
                                   << QStringList{" where ", "TPRODUTO.ESTOQUEATUAL < TPRODUTO.ESTOQUE_MINIMO", byName}
                                   << QVariantMap{} << QList<int>{2, 4};
    // Only product 1 has stock above its maximum (10 > 8).
    QTest::newRow("above maximum, by group")
        << 7 << 2 << "" << QStringList{" where ", "TPRODUTO.ESTOQUEATUAL > TPRODUTO.ESTOQUE_MAXIMO", "ORDER BY TGRUPO.DESCRICAO"}
        << QVariantMap{} << QList<int>{1};
    // Outer joins: the product without group or subgroup still appears.
    QTest::newRow("all, by subgroup") << 5 << 3 << "" << QStringList{"ORDER BY TSUBGRUPO.DESCRICAO"} << QVariantMap{}
                                      << QList<int>{2, 5, 3, 1, 4, 6};
}

void TestReports::stockStatement()
{
    QFETCH(int, filter);
    QFETCH(int, order);
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(QVariantMap, params);
    QFETCH(QList<int>, rows);
    fillStock(*m_db);
    StockChoices c;
    c.filter = filter;
    c.order = order;
    // The same text goes into every list; the filter picks which one is read.
    c.produto = c.grupo = c.subgrupo = c.fornecedor = text;
    // Filter 4 needs a group and a supplier at once.
    if (filter == 4) {
        c.fornecedor = "ACME LTDA";
        c.grupo = "FERRAGENS";
    }
    auto w = stockWindow(c);
    QVERIFY(w->montar_relatorio());
    QVERIFY(scripted().texts().isEmpty());
    const Query &q = *w->relatorio()->QRelatorio;
    // The stock statement is its base lines plus the filter and order lines.
    QCOMPARE(q.lines(), TFFiltroEstoque::linhasBase() + lines);
    for (auto it = params.begin(); it != params.end(); ++it)
        QCOMPARE(q.param(it.key()), it.value());
    QList<int> got = codes(w->relatorio()->TBRelatorio);
    if (order == 3 || order == 2) // ties among equal descriptions come in no fixed order
        std::sort(got.begin(), got.end()), std::sort(rows.begin(), rows.end());
    QCOMPARE(got, rows);
}

void TestReports::stockLookupNotFound_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<QString>("subgrupo");
    QTest::addColumn<QString>("fornecedor");
    QTest::addColumn<QStringList>("messages");
    // Lookups match the exact case, so lower case finds no group.
    QTest::newRow("group, case differs") << 1 << "ferragens" << "" << "" << QStringList{"Grupo não encontrado!"};
    QTest::newRow("group empty") << 1 << "" << "" << "" << QStringList{"Grupo não encontrado!"};
    QTest::newRow("subgroup") << 2 << "" << "CABOS" << "" << QStringList{"Subgrupo não encontrado!"};
    QTest::newRow("supplier") << 3 << "" << "" << "NINGUEM" << QStringList{"Fornecedor não encontrado!"};
    QTest::newRow("group and supplier, both") << 4 << "X" << "" << "Y"
                                              << QStringList{"Fornecedor não encontrado!", "Grupo não encontrado!"};
    QTest::newRow("group and supplier, group") << 4 << "X" << "" << "ACME LTDA" << QStringList{"Grupo não encontrado!"};
}

void TestReports::stockLookupNotFound()
{
    QFETCH(int, filter);
    QFETCH(QString, grupo);
    QFETCH(QString, subgrupo);
    QFETCH(QString, fornecedor);
    QFETCH(QStringList, messages);
    StockChoices c;
    c.filter = filter;
    c.grupo = grupo;
    c.subgrupo = subgrupo;
    c.fornecedor = fornecedor;
    auto w = stockWindow(c);
    // The cache stands on a real group: its code must not be bound in the user's name.
    DM->TBGRUPO->first();
    // The export button must fail at the lookup and write nothing.
    QTest::mouseClick(w->btnExcel, Qt::LeftButton);
    QCOMPARE(scripted().texts(), messages);
    QVERIFY(m_opened.isEmpty());
    QVERIFY(QDir(m_out->path()).entryList({"*.xlsx"}).isEmpty());
    // Building directly fails in the same way.
    QVERIFY(!w->montar_relatorio());
    QVERIFY(w->isVisible()); // the choices stay for the user to mend
}

void TestReports::stockLayout()
{
    fillStock(*m_db);
    auto w = stockWindow(StockChoices());
    QVERIFY(w->montar_relatorio());
    // Two runs, so stripes and sums must restart.
    for (int run = 0; run < 2; ++run) {
        const auto pages = w->relatorio()->QuickRep1.layout();
        QCOMPARE(pages.size(), size_t(1));
        const auto title = bandsOf(pages, BandKind::Title);
        QCOMPARE(textOf(*title[0], "txtEmpresa"), QString("LOJA EXEMPLO LTDA"));
        QCOMPARE(textOf(*title[0], "Titulo"), QString("Relatório de Estoque"));
        const auto details = bandsOf(pages, BandKind::Detail);
        QCOMPARE(details.size(), size_t(6));
        // ARRUELA, BROCA, FIO (0: red), LÂMPADA (0.001: black), lixa (-2: red), PARAFUSO
        const QList<bool> red{false, false, true, false, true, false};
        for (size_t i = 0; i < details.size(); ++i) {
            const QColor stripe = i % 2 ? kCream : kWhite;
            QCOMPARE(details[i]->background, stripe);
            for (const ReportItem &item : details[i]->items) {
                QCOMPARE(item.background, stripe);
                // Each row's text colour follows its stock, with no stripe colour overriding it.
                QCOMPARE(item.color, red[int(i)] ? QColor(255, 0, 0) : QColor(Qt::black));
            }
        }
        // The 0.001 stock prints with its three decimals.
        QCOMPARE(textOf(*details[3], "QRDBText2"), QString("0,001"));
        QCOMPARE(textOf(*details[5], "QRDBText3"), Formats::currency(2));
        // Total is stock times purchase price: 10 × 2 = 20.
        QCOMPARE(textOf(*details[5], "QRDBText11"), QString("R$ 20,00"));
        // 0.001 × 10 = 0.01.
        QCOMPARE(textOf(*details[3], "QRDBText11"), QString("R$ 0,01"));
        double lines = 0;
        // The summary must equal the sum of the printed line totals.
        for (const PlacedBand *d : details)
            lines += Formats::readNumber(textOf(*d, "QRDBText11")).value;
        const auto summary = bandsOf(pages, BandKind::Summary);
        QCOMPARE(textOf(*summary[0], "txtTotalCompra"), Formats::currency(lines));
        // 10 + 0 + 0.001 - 2 + 4 + 1; purchase 20 + 0 + 0.01 - 2 + 0.4 + 0.25; sale 30 + 0.02 - 2 + 0.8 + 0.5
        QCOMPARE(textOf(*summary[0], "QuantidadeEstoque"), QString("13,001"));
        QCOMPARE(textOf(*summary[0], "txtTotalCompra"), QString("R$ 18,66"));
        QCOMPARE(textOf(*summary[0], "txtTotalVenda"), QString("R$ 29,32"));
        QCOMPARE(textOf(pages[0].bands.back(), "Versao"), QString("Tarvelo"));
    }
    // Totals below 1 and an empty report print a 0 before the comma.
    StockChoices c;
    c.filter = 0;
    // One product: 1 × 0.25.
    c.produto = "ARRUELA";
    w = stockWindow(c);
    QVERIFY(w->montar_relatorio());
    const auto laidOutSummary = w->relatorio()->QuickRep1.layout(); // kept: the bands point into it
    auto summary = bandsOf(laidOutSummary, BandKind::Summary);
    QCOMPARE(textOf(*summary[0], "txtTotalCompra"), QString("R$ 0,25"));
    // No product matches, so the report is empty.
    c.produto = "NADA";
    w = stockWindow(c);
    QVERIFY(w->montar_relatorio());
    const auto pages = w->relatorio()->QuickRep1.layout();
    summary = bandsOf(pages, BandKind::Summary);
    QCOMPARE(textOf(*summary[0], "txtTotalVenda"), QString("R$ 0,00"));
    // The empty report's quantity prints a plain "0".
    QCOMPARE(textOf(*summary[0], "QuantidadeEstoque"), QString("0"));
}

void TestReports::stockExportReadBack()
{
    fillStock(*m_db);
    auto w = stockWindow(StockChoices());
    QTest::mouseClick(w->btnExcel, Qt::LeftButton);
    QVERIFY(scripted().texts().isEmpty());
    QCOMPARE(m_opened.size(), 1);
    XlsxReader book(m_opened[0]);
    QVERIFY(book.ok());
    QCOMPARE(book.title(), QString("Relatório de Estoque"));
    // The stock export's 12 columns.
    QCOMPARE(book.shownRow(0), QStringList({"DESCRICAO", "REFERENCIA", "ESTOQUE_MINIMO", "ESTOQUE_MAXIMO", "PRECO_COMPRA",
                                            "PRECO_VENDA", "ESTOQUEATUAL", "FORNECEDOR", "CODIGOBARRAS", "UNIDADE", "TOTAL",
                                            "CODIGO"}));
    // The reference rows: supplier text joined in, total as stock times purchase price, by
    // description.
    const auto rows = m_db->rows(
        "SELECT p.DESCRICAO, p.REFERENCIA, p.ESTOQUE_MINIMO, p.ESTOQUE_MAXIMO, p.PRECO_COMPRA, p.PRECO_VENDA, "
        "p.ESTOQUEATUAL, f.DESCRICAO, p.CODIGOBARRAS, p.UNIDADE, p.ESTOQUEATUAL * p.PRECO_COMPRA, p.CODIGO "
        "FROM TPRODUTO p LEFT JOIN TFORNECEDOR f ON f.CODIGO = p.FORNECEDOR ORDER BY p.DESCRICAO");
    // A header plus one row per product.
    QCOMPARE(book.rowCount(), rows.size() + 1);
    for (int r = 0; r < rows.size(); ++r)
        QCOMPARE(shownRow(book, r + 1, rows[r].size()), textsOf(rows[r]));

    // An empty report: the header row only.
    StockChoices c;
    c.filter = 0;
    c.produto = "NADA";
    w = stockWindow(c);
    QTest::mouseClick(w->btnExcel, Qt::LeftButton);
    QCOMPARE(m_opened.size(), 2);
    XlsxReader empty(m_opened[1]);
    QCOMPARE(empty.rowCount(), 1);
    // An empty report still writes the 12-column header.
    QCOMPARE(empty.shownRow(0).size(), 12);
}

void TestReports::stockOpeners_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("filter");
    QTest::newRow("menu") << "RelatriodeEstoque1" << 5;
    QTest::newRow("tool bar") << "btnRelatorioEstoque" << 5;
    // The low-stock opener selects the below-minimum filter.
    QTest::newRow("low stock") << "" << TFFiltroEstoque::kAbaixoDoMinimo;
}

void TestReports::stockOpeners()
{
    QFETCH(QString, entry);
    QFETCH(int, filter);
    fillStock(*m_db);
    int seenFilter = -1, rows = -1;
    QString title;
    scripted().modalScripts["TFFiltroEstoque"] = [&](QWidget *w) {
        auto *f = static_cast<TFFiltroEstoque *>(w);
        title = f->windowTitle();
        seenFilter = f->RGFiltro->itemIndex();
        // Builds the report inside the modal script, while the window is open.
        QVERIFY(f->montar_relatorio());
        rows = rowsOf(f->relatorio()->TBRelatorio).rowCount();
    };
    TFMenu menu;
    // The direct call, a menu action, or a toolbar button, by the entry's kind.
    if (entry.isEmpty())
        Relatorios::abrirEstoqueAbaixoDoMinimo(&menu);
    else if (auto *action = menu.findChild<QAction *>(entry))
        action->trigger();
    else
        QTest::mouseClick(menu.findChild<QAbstractButton *>(entry), Qt::LeftButton);
    QCOMPARE(scripted().modalWindows, QStringList{"TFFiltroEstoque"});
    QCOMPARE(title, QString("Filtro de Relatório de Estoque"));
    QCOMPARE(seenFilter, filter);
    // Every product gives 6 rows, below-minimum gives 2.
    QCOMPARE(rows, filter == 5 ? 6 : 2);
}

void TestReports::largeAmountsStayInTheirColumns_data()
{
    QTest::addColumn<bool>("stock");
    QTest::newRow("movement report") << false;
    QTest::newRow("detailed stock report") << true;
}

// A quantity of 1.234.567,50 and prices in the hundreds of thousands print whole, smaller,
// without reaching the next column.
void TestReports::largeAmountsStayInTheirColumns()
{
    QFETCH(bool, stock);
    // A March movement with a seven-digit quantity and prices in the hundreds of thousands.
    m_db->exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, TIPO, QUANTIDADE, PRECO_UNITARIO, PRECO_TOTAL, FORNECEDOR, "
               "DATA, HORARIO, NOTA_COMPRA) VALUES (9, 1, 'ENTRADA', 1234567.5, 987654.32, 1219326311370.6, 1, "
               "'2024-03-03', '10:00:00', 'NF9')");
    // The same magnitudes as stock, prices and limits of product 1.
    m_db->exec("UPDATE TPRODUTO SET ESTOQUEATUAL = 1234567.5, PRECO_COMPRA = 987654.32, PRECO_VENDA = 1234567.89, "
               "ESTOQUE_MINIMO = 1000000, ESTOQUE_MAXIMO = 99999999 WHERE CODIGO = 1");
    std::vector<ReportPage> pages;
    // The item for the quantity in the movement report and the current stock in the stock report.
    const char *shrunk = "QRDBText2"; // the quantity, and the current stock
    if (stock) {
        auto w = stockWindow(StockChoices());
        QVERIFY(w->montar_relatorio());
        pages = w->relatorio()->QuickRep1.layout();
    } else {
        auto w = window(Choices());
        QVERIFY(w->montar_relatorio());
        pages = w->relatorio()->QuickRep1.layout();
    }
    // No column may overlap its neighbour and each must keep the row's baseline.
    noTextRunsIntoTheNext(pages);
    bool found = false;
    for (const PlacedBand *b : bandsOf(pages, BandKind::Detail))
        if (const ReportItem *q = b->item(shrunk); q && QString(q->text).remove('.').startsWith("1234567")) {
            found = true;
            // Shrunk below the default 7 points, but not under 4.
            QVERIFY(q->fontPoints < 7 && q->fontPoints >= 4);
        }
    QVERIFY(found);
}

// A text is fitted by its shaped width: kerning included (AV, To), accented or not.
void TestReports::fitMeasuresAsShaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("room"); // of the shaped width
    // A tiny margin over the shaped width, so the text must keep its 7 points.
    QTest::newRow("kerned, just fits") << "AVAVAVAV To To" << 1.0005;
    QTest::newRow("kerned, too wide") << "AVAVAVAV To To" << 0.8;
    QTest::newRow("amount, too wide") << "-R$ 12.345.678,90" << 0.9;
    QTest::newRow("amount, just fits") << "-R$ 12.345.678,90" << 1.0;
    QTest::newRow("accented, too wide") << "AÇÃO ÁVIDA" << 0.7;
}

void TestReports::fitMeasuresAsShaping()
{
    QFETCH(QString, text);
    QFETCH(double, room);
    // Regular and bold are measured separately.
    for (bool bold : {false, true}) {
        ReportItem i;
        i.text = text;
        i.bold = bold;
        i.top = 3;
        const double wide = ReportText::width(text, i.fontFamily, i.fontPoints, bold);
        // The room is a share of the shaped width.
        i.fitWidth = wide * room;
        ReportText::fit(i);
        // Without room, the size is 7 scaled by the share, cut down to a tenth: 0.8 gives 5.6, 0.9
        // gives 6.3 and 0.7 gives 4.9 points.
        const double points = room >= 1 ? 7 : std::floor(7 * i.fitWidth / wide * 10) / 10;
        QCOMPARE(i.fontPoints, points);
        // The item moves down by the ascent it lost, keeping its baseline.
        QCOMPARE(i.top, 3 + ReportText::ascent(i.fontFamily, 7, bold) - ReportText::ascent(i.fontFamily, points, bold));
    }
}

// Builds the test program's main function for this suite.
TARVELO_REPORT_TEST_MAIN(TestReports)

#include "test_reports.moc"
