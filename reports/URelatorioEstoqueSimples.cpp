/*
 * Builds and fills a ruled stock list: one row per product with its code, description, unit and
 * current stock, ruled into columns, and a summary with the total stock. The constructor creates
 * the query, lays out the title, detail and summary bands, and binds the report to TBEstoque. The
 * title's beforePrint resets the running total and the stripe flag. Each detail printing adds its
 * row's stock and colours the row. The summary prints the total. After each page is laid out,
 * fecharGrade joins the rules that the bands drew separately.
 */
#include "URelatorioEstoqueSimples.h"
#include "Command.h"
#include "Formats.h"
#include "ReportParts.h"
#include "UDM.h"
#include <algorithm>
#include <iterator>

namespace {

// The ruling is one pixel of the screen the layout was drawn on (96 dpi).
constexpr double kPixel = 25.4 / 96;
// Heading box edges in millimetres: the column rules in the title span 40.2 - 34.9 = 5.3 mm
// between them.
constexpr double kCaixaTopo = 34.9, kCaixaBase = 40.2; // the heading box

ReportItem &estilo(ReportItem &i, double points, bool bold)
{
    i.fontPoints = points;
    i.bold = bold;
    return i;
}

void regra(Band &band, double left, double top, double width, double height)
{
    band.add(ReportItem::shape(left, top, width, height, kPixel));
}

// Matches only the column rules drawn by regra: horizontal rules have height 0 and are left out.
bool vertical(const ReportItem &i) { return i.kind == ItemKind::Shape && i.width == 0 && i.height > 0; }

} // namespace

// TBEstoque is initialised from *QEstoque in the header, so QEstoque must stay declared before it.
TFRelatorioEstoqueSimples::TFRelatorioEstoqueSimples(QObject *owner)
    : QObject(owner), QEstoque(std::make_unique<Query>(DM->SQLConnection1))
{
    criarLayout();
    QuickRep1.setSource(&TBEstoque);
}

TFRelatorioEstoqueSimples::~TFRelatorioEstoqueSimples() = default;

void TFRelatorioEstoqueSimples::criarLayout()
{
    Report &r = QuickRep1;
    r.margins = QMarginsF(10, 10, 10, 10);
    // The rightmost column rule, 189.7 mm: every horizontal rule runs from 0 to this edge.
    const double largura = kColunas[4];

    Band &title = r.addBand(BandKind::Title, 40.7);
    title.beforePrint = [this](int) { QRBand4BeforePrint(); };
    estilo(title.label(QStringLiteral("txtDataHorario2"), QString(), 0, 0.8), 7, false);
    ReportParts::titulo(r, title, QStringLiteral("Relatório de Estoque"));
    ReportParts::empresa(title, 155.6, 1.1, 33.1);
    regra(title, 0, kCaixaTopo, largura, 0);
    regra(title, 0, kCaixaBase, largura, 0);
    for (double x : kColunas)
        regra(title, x, kCaixaTopo, 0, kCaixaBase - kCaixaTopo);
    const struct { const char *text; double left; } headings[] = {
        {"Código", 1.1}, {"Descrição do Produto", 14.8}, {"UN", 148.2}, {"Estoque Atual", 160.6}};
    for (const auto &h : headings)
        estilo(title.label(QString(), QString::fromUtf8(h.text), h.left, 35.7), 8, true);

    Band &detail = r.addBand(BandKind::Detail, 5.6);
    detail.beforePrint = [this](int row) { QRBand2BeforePrint(row); };
    const struct { const char *name, *column; double left, width; } cols[] = {
        {"QRDBText4", "CODIGO", 1.1, 0},
        {"QRDBText1", "DESCRICAO", 14.8, 132.3},
        {"QRDBText3", "UNIDADE", 148.2, 0},
        {"QRDBText2", "ESTOQUEATUAL", 160.6, 0},
    };
    for (const auto &c : cols) {
        ReportItem &i = estilo(detail.dataText(QString::fromLatin1(c.name), QString::fromLatin1(c.column), c.left, 0.5), 8,
                               false);
        // Code, unit and stock have no fixed width, so each is capped at the gap to the next rule.
        // For example, the code at 1.1 finds 14.0 through upper_bound and gets 14.0 - 1.1 -
        // kFolga. The stock at 160.6 finds 189.7. Each such left must lie before the last rule, or
        // upper_bound would reach the end.
        i.width = c.width;
        // Code, unit and stock print smaller rather than cross the rule on their right.
        if (c.width == 0)
            i.fitWidth = *std::upper_bound(std::begin(kColunas), std::end(kColunas), c.left) - c.left - ReportParts::kFolga;
    }
    for (double x : kColunas)
        regra(detail, x, 0, 0, detail.height());
    regra(detail, 0, kRegraDaLinha, largura, 0);

    Band &summary = r.addBand(BandKind::Summary, 11.9);
    summary.beforePrint = [this](int) { QRBand1BeforePrint(); };
    estilo(summary.label(QString(), QStringLiteral("Quantidade de Produtos em Estoque: "), 50.8, 2.4), 8, true);
    estilo(summary.label(QStringLiteral("txtQuantidadeEstoque"), QString(), 106.6, 2.4), 8, true);
    estilo(summary.label(QStringLiteral("txtDataHorario"), QString(), 0, 7.4), 7, false);

    ReportParts::rodape(r, 5.3, 1.0);
    r.pageFinished = &TFRelatorioEstoqueSimples::fecharGrade;
}

// The table's rules drawn band by band leave three seams: the heading box ends above
// its band's bottom, a page that continues the table has no rule over its first row,
// and the last row's column rules run on below its bottom rule. Each page is closed here.
void TFRelatorioEstoqueSimples::fecharGrade(ReportPage &page)
{
    auto &bands = page.bands;
    // bands.size() marks "no detail band found". A page without rows is left as it is.
    size_t first = bands.size(), last = bands.size();
    for (size_t k = 0; k < bands.size(); ++k)
        if (bands[k].kind == BandKind::Detail) {
            if (first == bands.size())
                first = k;
            last = k;
        }
    if (first == bands.size())
        return;
    // On the page that opens with the title, the box's column rules are stretched down to the
    // title band's bottom so they meet the first row.
    if (first > 0 && bands[first - 1].kind == BandKind::Title) {
        PlacedBand &title = bands[first - 1];
        for (ReportItem &i : title.items)
            if (vertical(i))
                i.height = title.rect.bottom() - i.top;
    } else {
        PlacedBand &row = bands[first];
        // Any other first row gets a horizontal rule across its top, from 0 to kColunas[4].
        row.items.push_back(ReportItem::shape(row.rect.left(), row.rect.top(), kColunas[4], 0, kPixel));
    }
    // Only the last row on the page is trimmed: its column rules stop at the 5.0 mm row rule
    // instead of the band's 5.6 mm bottom.
    for (ReportItem &i : bands[last].items)
        if (vertical(i))
            i.height = kRegraDaLinha;
}

void TFRelatorioEstoqueSimples::abrir() { TBEstoque.open(); }

SpreadsheetExport::Variant TFRelatorioEstoqueSimples::planilha()
{
    return {QStringLiteral("Relatório de Estoque Simples"), {"CODIGO", "DESCRICAO", "UNIDADE", "ESTOQUEATUAL"}};
}

QString TFRelatorioEstoqueSimples::carimbo(const QDateTime &when)
{
    return QStringLiteral("Relatório Gerado dia ") + when.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" às ") +
           when.toString(QStringLiteral("HH:mm:ss"));
}

// The title prints once per run, so the total and the stripes start over each time the report is
// rendered.
void TFRelatorioEstoqueSimples::QRBand4BeforePrint()
{
    ReportParts::preencherEmpresa(QuickRep1);
    QuickRep1.item(QStringLiteral("txtDataHorario2"))->text = carimbo(QDateTime::currentDateTime());
    m_quantidade = 0;
    m_proximaBranca = true;
}

void TFRelatorioEstoqueSimples::QRBand2BeforePrint(int row)
{
    // The summary's total is the plain sum of ESTOQUEATUAL over every printed row.
    const double estoque = TBEstoque.value(row, QStringLiteral("ESTOQUEATUAL")).toDouble(); // empty counts as 0
    m_quantidade += estoque;
    Band &detail = *QuickRep1.band(BandKind::Detail);
    ReportParts::listrar(detail, m_proximaBranca);
    // Zero and negative stock print in red, and positive stock in black. For example, 0 turns red
    // and 0.5 stays black.
    const QColor cor = estoque > 0 ? QColor(Qt::black) : QColor(255, 0, 0);
    // Only the data fields are coloured; labels and rules keep their colour.
    for (ReportItem &i : detail.items())
        if (i.kind == ItemKind::DataText)
            i.color = cor;
}

void TFRelatorioEstoqueSimples::QRBand1BeforePrint()
{
    // The summary prints after the last row, so m_quantidade now holds the sum for all rows.
    QuickRep1.item(QStringLiteral("txtQuantidadeEstoque"))->text = Formats::pattern(m_quantidade, Formats::kQuantityPattern);
    QuickRep1.item(QStringLiteral("txtDataHorario"))->text = carimbo(QDateTime::currentDateTime());
}
