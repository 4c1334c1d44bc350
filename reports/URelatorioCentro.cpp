/*
 * Lays out and fills the cost-centre report. criarLayout builds a title band, a detail band with
 * nine columns, a summary band with six totals and a page footer, and hooks each band's
 * beforePrint to one method. QuickRep1BeforePrint runs first: it zeroes the totals and loads
 * m_precoCompra from the products cache. QRBand2BeforePrint then adds each row to the totals and
 * fits its numbers, and QRBand1BeforePrint prints the totals.
 */
#include "URelatorioCentro.h"
#include "Command.h"
#include "Formats.h"
#include "ReportParts.h"
#include "UDM.h"
#include <QFontMetricsF>
#include <QImage>
#include <cmath>

using ReportParts::bold;

namespace {

// These are the size and top that caberNaColuna restores on each row before it decides whether a
// value must shrink.
constexpr double kPontos = 7, kTopo = 0.8; // the detail texts' size and top

// Plain Arial measured once at 100 points on a 72 dpi device, so that sizes in
// millimetres do not depend on the screen.
const QFontMetricsF &arial100()
{
    // The lambda runs once, and the image is static so the metrics' device outlives it. 2835 dots
    // per metre is the 72 dpi of the comment, where one device unit equals one point.
    static const QFontMetricsF metrics = [] {
        static QImage device(1, 1, QImage::Format_RGB32);
        device.setDotsPerMeterX(2835);
        device.setDotsPerMeterY(2835);
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(100);
        return QFontMetricsF(f, &device);
    }();
    return metrics;
}

// Converts a measure of 100-point text into millimetres at `points`. For example, 50 at 7 points
// is 3.5 points, and 3.5 × 25.4 / 72 ≈ 1.23 mm.
double emMm(double measure100, double points) { return measure100 * points / 100 * 25.4 / 72; }

double numero(const RowSource &rows, int row, int column)
{
    return rows.value(row, column).toDouble(); // empty counts as 0
}

} // namespace

TFRelatorioCentro::TFRelatorioCentro(QObject *owner) : ReportHolder(owner)
{
    criarLayout();
}

TFRelatorioCentro::~TFRelatorioCentro() = default;

void TFRelatorioCentro::criarLayout()
{
    Report &r = QuickRep1;
    r.margins = QMarginsF(8, 8, 8, 8);
    // The totals and the price map are rebuilt before every run, so a second print or preview does
    // not add to the first.
    r.beforeReport = [this] { QuickRep1BeforePrint(); };

    Band &title = r.addBand(BandKind::Title, 53.7);
    title.beforePrint = [this](int) { QRBand4BeforePrint(); };
    ReportParts::titulo(r, title, QStringLiteral("Relatório de Centro de Custos"));
    ReportParts::empresa(title, 149.5, 0.8, 39.7);
    bold(title.label(QStringLiteral("Explicacao"), QString(), 0, 33.9));

    // Detail columns: heading and item share their left edge.
    const ReportParts::Coluna cols[] = {
        {"Produto", 0, "QRDBText1", "PRODUTO", ValueFormat::plain(), 54.2},
        {"Qtd.", 54.5, "QRDBText2", "QUANTIDADE", ValueFormat::plain(), 0},
        {"Pr. Unitário", 62.2, "QRDBText3", "PRECO_UNITARIO", ValueFormat::currency(), 0},
        {"Pr. Total", 77.8, "QRDBText4", "PRECO_TOTAL", ValueFormat::currency(), 0},
        {"Fornecedor/Cliente", 91.0, "txtFornecedor", nullptr, ValueFormat::plain(), 52.9},
        {"Data", 144.2, "QRDBText6", "DATA", ValueFormat::plain(), 0},
        {"Horário", 157.7, "QRDBText7", "HORARIO", ValueFormat::plain(), 0},
        {"N° Nota", 169.1, "QRDBText8", "NOTA_COMPRA", ValueFormat::plain(), 0},
        {"Tipo", 179.9, "txtTipo", nullptr, ValueFormat::plain(), 0},
    };
    Band &detail = r.addBand(BandKind::Detail, 5.6);
    detail.beforePrint = [this](int row) { QRBand2BeforePrint(row); };
    // The headings are placed in the title band at a top of 50.0, above the detail items that
    // share their left edges.
    ReportParts::colunas(title, detail, cols, 50.0);

    Band &summary = r.addBand(BandKind::Summary, 41.0);
    summary.beforePrint = [this](int) { QRBand1BeforePrint(); };
    const struct { const char *caption; double left, top; const char *name; double valueLeft; } totals[] = {
        {"Valor Total das Saídas de Produtos: ", 0, 5.3, "txtSomaSaida", 44.5},
        {"Valor Total dos Custos das Saídas de Produtos: ", 0, 9.5, "txtSomaCustoSaida", 59.0},
        {"Valor Total das Entradas de Produtos: ", 0, 16.9, "txtSomaEntrada", 47.1},
        {"Quantidade Total de Produtos Movimentada: ", 0, 21.4, "txtQtd", 54.5},
        {"Quantidade de Produtos que Entrou no Estoque: ", 0, 28.6, "txtQtdEntrada", 60.3},
        {"Quantidade de Produtos que Saiu do Estoque: ", 0.3, 33.1, "txtQtdSaida", 57.7},
    };
    for (const auto &t : totals) {
        bold(summary.label(QString(), QString::fromUtf8(t.caption), t.left, t.top));
        bold(summary.label(QString::fromLatin1(t.name), QString(), t.valueLeft, t.top));
    }

    // Only after rodape has added the page footer can its beforePrint be set here.
    ReportParts::rodape(r, 7.9, 4.5);
    r.band(BandKind::PageFooter)->beforePrint = [this](int) { QRBand3BeforePrint(); };
}

// The spreadsheet export uses its own column list, including CODIGOPRODUTO, which the detail band
// never prints.
SpreadsheetExport::Variant TFRelatorioCentro::planilha()
{
    return {QStringLiteral("Relatório de Centro de Custo"),
            {"CODIGO", "QUANTIDADE", "PRECO_UNITARIO", "PRECO_TOTAL", "DATA", "HORARIO", "NOTA_COMPRA", "PRODUTO",
             "FORNECEDOR", "CLIENTE", "TIPO", "CODIGOPRODUTO"}};
}

void TFRelatorioCentro::QuickRep1BeforePrint()
{
    m_quantidade = m_valorSaida = m_custoSaida = m_valorEntrada = m_qtdEntrada = m_qtdSaida = 0;

    // The purchase prices the products cache holds now, by code: one pass over the
    // cache instead of a search per exit. Every stored row counts, whatever filter
    // another window left on the cache.
    m_precoCompra.clear();
    TableCache *produtos = DM->TBPRODUTOS;
    // With the cache inactive the map stays empty, so every exit adds 0 to the exit cost.
    if (!produtos->isActive())
        return;
    const int codigo = produtos->fieldByName(QStringLiteral("CODIGO"))->index();
    const int preco = produtos->fieldByName(QStringLiteral("PRECO_COMPRA"))->index();
    const RowLayout &layout = produtos->layout();
    m_precoCompra.reserve(int(produtos->slotCount()));
    // Empty slots and rows whose code is null are skipped; if a code appears twice, the later
    // slot's price replaces the earlier one.
    for (uint32_t s = 0; s < produtos->slotCount(); ++s)
        if (const uint8_t *row = produtos->slotRow(s); row && !layout.isNull(row, codigo))
            m_precoCompra.insert(layout.value(row, codigo).toInt(), layout.value(row, preco).toDouble());
}

void TFRelatorioCentro::QRBand4BeforePrint()
{
    ReportParts::preencherEmpresa(QuickRep1);
    // Each title band restarts the stripes, so the first detail row after it is white.
    m_proximaBranca = true;
}

void TFRelatorioCentro::QRBand2BeforePrint(int row)
{
    const RowSource &rows = TBRelatorio;
    caberNaColuna(row);
    // Any type other than "ENTRADA" counts as an exit, both for the text shown and for the totals.
    const bool entrada = rows.value(row, QStringLiteral("TIPO")).toString() == QLatin1String("ENTRADA");
    setTexto(QStringLiteral("txtFornecedor"),
             rows.value(row, entrada ? QStringLiteral("FORNECEDOR") : QStringLiteral("CLIENTE")).toString());
    setTexto(QStringLiteral("txtTipo"), entrada ? QStringLiteral("Entrada") : QStringLiteral("Saída"));
    ReportParts::listrar(*QuickRep1.band(BandKind::Detail), m_proximaBranca);

    const double quantidade = numero(rows, row, rows.columnIndex(QStringLiteral("QUANTIDADE")));
    const double total = numero(rows, row, rows.columnIndex(QStringLiteral("PRECO_TOTAL")));
    m_quantidade += quantidade;
    if (entrada) {
        m_valorEntrada += total;
        m_qtdEntrada += quantidade;
        return;
    }
    m_valorSaida += total;
    m_qtdSaida += quantidade;
    // An exit whose product is gone adds nothing to the cost.
    const QVariant produto = rows.value(row, QStringLiteral("CODIGOPRODUTO"));
    if (produto.isNull())
        return;
    // An exit whose code has no entry in the map adds nothing to the cost; otherwise it adds its
    // quantity times the cached purchase price.
    if (auto it = m_precoCompra.constFind(produto.toInt()); it != m_precoCompra.constEnd())
        m_custoSaida += quantidade * it.value();
}

void TFRelatorioCentro::caberNaColuna(int row)
{
    // The columns of quantity and prices are narrow: a value that would run into the next
    // column is printed smaller, never cut (a cut amount reads as another amount).
    const struct { const char *item; double nextLeft; } valores[] = {
        {"QRDBText2", 62.2}, {"QRDBText3", 77.8}, {"QRDBText4", 91.0}};
    for (const auto &v : valores) {
        ReportItem &i = *QuickRep1.item(QString::fromLatin1(v.item));
        // The space is measured from the item's left edge to the next column, less a gap of 0.8
        // mm. QRDBText2, for example, gets 62.2 − 54.5 − 0.8 = 6.9 mm.
        const double espaco = v.nextLeft - i.left - 0.8;
        const double largura = emMm(arial100().horizontalAdvance(i.format.apply(TBRelatorio.value(row, i.column))), kPontos);
        // The items are shared by every row, so size and top are reset here before a narrow value
        // changes them.
        i.fontPoints = kPontos;
        i.top = kTopo;
        if (largura > espaco) {
            // The size scales by space over width and is floored to a tenth, with 4 points as the
            // smallest. For example, 14.8 mm of space for an 18.5 mm value gives 7 × 0.8 = 5.6
            // points.
            i.fontPoints = std::max(4.0, std::floor(kPontos * espaco / largura * 10) / 10);
            i.top += emMm(arial100().ascent(), kPontos - i.fontPoints); // on the line of the row's other texts
        }
    }
}

void TFRelatorioCentro::QRBand1BeforePrint()
{
    setTexto(QStringLiteral("txtSomaSaida"), Formats::currency(m_valorSaida));
    setTexto(QStringLiteral("txtSomaCustoSaida"), Formats::currency(m_custoSaida));
    setTexto(QStringLiteral("txtSomaEntrada"), Formats::currency(m_valorEntrada));
    setTexto(QStringLiteral("txtQtd"), Formats::general(m_quantidade));
    setTexto(QStringLiteral("txtQtdEntrada"), Formats::general(m_qtdEntrada));
    setTexto(QStringLiteral("txtQtdSaida"), Formats::general(m_qtdSaida));
}

void TFRelatorioCentro::QRBand3BeforePrint()
{
    TableCache *versao = DM->TBVERSAO;
    // With the version cache inactive or on no record, the footer shows only the fixed name.
    const bool temVersao = versao->isActive() && versao->recNo() >= 0;
    setTexto(QStringLiteral("Versao"),
             QStringLiteral("Tarvelo ") + (temVersao ? versao->fieldByName(QStringLiteral("VERSAO"))->asString() : QString()));
}
