/*
 * Lays out and fills the stock report, one detail row per product. criarLayout adds a title band,
 * a ten-column detail band, a summary band with three totals and a page footer. The title band's
 * beforePrint zeroes the totals, each detail row adds to them, and the summary band prints them.
 */
#include "URelatorioEstoque.h"
#include "Command.h"
#include "Formats.h"
#include "ReportParts.h"
#include "UDM.h"

using ReportParts::bold;

namespace {

double numero(const RowSource &rows, int row, const QString &column)
{
    return rows.value(row, column).toDouble(); // empty counts as 0
}

} // namespace

TFRelatorioEstoque::TFRelatorioEstoque(QObject *owner) : ReportHolder(owner)
{
    criarLayout();
}

TFRelatorioEstoque::~TFRelatorioEstoque() = default;

void TFRelatorioEstoque::criarLayout()
{
    Report &r = QuickRep1;
    r.margins = QMarginsF(7, 8, 7, 8);

    Band &title = r.addBand(BandKind::Title, 53.7);
    title.beforePrint = [this](int) { QRBand4BeforePrint(); };
    ReportParts::titulo(r, title, QStringLiteral("Relatório de Estoque"));
    ReportParts::empresa(title, 149.8, 0.5, 39.7);
    bold(title.label(QStringLiteral("Explicacao"),
                     QStringLiteral("Este relatório diz respeito as movimentações de estoque"), 0, 33.6));

    // Two columns have headings offset slightly from their items. A width of 0 is passed to the
    // item as it stands.
    const struct { const char *heading; double headingLeft, left; const char *name, *column; ValueFormat format; double width; } cols[] = {
        {"Código", 0, 0, "QRDBText9", "CODIGO", ValueFormat::plain(), 0},
        {"Produto", 10.6, 10.6, "QRDBText1", "DESCRICAO", ValueFormat::plain(), 66.1},
        {"Referência", 77.0, 77.0, "QRDBText5", "REFERENCIA", ValueFormat::plain(), 30.4},
        {"Pr. Compra", 108.2, 108.2, "QRDBText3", "PRECO_COMPRA", ValueFormat::currency(), 0},
        {"Pr. Venda", 123.0, 122.8, "QRDBText4", "PRECO_VENDA", ValueFormat::currency(), 0},
        {"UN", 136.0, 136.0, "QRDBText10", "UNIDADE", ValueFormat::plain(), 6.9},
        {"Est. Atual", 143.1, 143.1, "QRDBText2", "ESTOQUEATUAL", ValueFormat::plain(), 0},
        {"Est. Mín.", 155.3, 155.3, "QRDBText6", "ESTOQUE_MINIMO", ValueFormat::plain(), 0},
        {"Est. Máx.", 166.7, 166.4, "QRDBText7", "ESTOQUE_MAXIMO", ValueFormat::plain(), 0},
        {"Total(Compra)", 178.3, 178.3, "QRDBText11", "TOTAL", ValueFormat::currency(), 0},
    };
    Band &detail = r.addBand(BandKind::Detail, 5.6);
    detail.beforePrint = [this](int row) { QRBand2BeforePrint(row); };
    for (const auto &c : cols) {
        bold(title.label(QString(), QString::fromUtf8(c.heading), c.headingLeft, 50.0));
        detail.dataText(QString::fromLatin1(c.name), QString::fromLatin1(c.column), c.left, 0.8, c.format).width = c.width;
    }

    Band &summary = r.addBand(BandKind::Summary, 22.0);
    summary.beforePrint = [this](int) { QRBand1BeforePrint(); };
    bold(summary.label(QString(), QStringLiteral("Quantidade de Produtos em Estoque: "), 0, 6.3));
    bold(summary.label(QStringLiteral("QuantidadeEstoque"), QString(), 46.3, 6.3));
    bold(summary.label(QString(), QStringLiteral("Valor Total do Estoque Baseado no Preço de Compra: "), 0, 10.6));
    bold(summary.label(QStringLiteral("txtTotalCompra"), QString(), 66.4, 10.6));
    bold(summary.label(QString(), QStringLiteral("Valor Total do Estoque Baseado no Preço de Venda: "), 0, 14.8));
    bold(summary.label(QStringLiteral("txtTotalVenda"), QString(), 64.3, 14.8));

    ReportParts::rodape(r, 7.9, 4.5);
}

SpreadsheetExport::Variant TFRelatorioEstoque::planilha()
{
    return {QStringLiteral("Relatório de Estoque"),
            {"DESCRICAO", "REFERENCIA", "ESTOQUE_MINIMO", "ESTOQUE_MAXIMO", "PRECO_COMPRA", "PRECO_VENDA",
             "ESTOQUEATUAL", "FORNECEDOR", "CODIGOBARRAS", "UNIDADE", "TOTAL", "CODIGO"}};
}

void TFRelatorioEstoque::QRBand4BeforePrint()
{
    ReportParts::preencherEmpresa(QuickRep1);
    // The totals are zeroed in the title band, which prints before the detail rows.
    m_quantidade = m_totalCompra = m_totalVenda = 0;
    m_proximaBranca = true;
}

void TFRelatorioEstoque::QRBand2BeforePrint(int row)
{
    const double estoque = numero(TBRelatorio, row, QStringLiteral("ESTOQUEATUAL"));
    m_quantidade += estoque;
    Band &detail = *QuickRep1.band(BandKind::Detail);
    ReportParts::listrar(detail, m_proximaBranca);
    // Products with a stock of zero or less print all their texts in red; the colour is set again
    // on every row because the items are shared.
    const QColor cor = estoque > 0 ? QColor(Qt::black) : QColor(255, 0, 0);
    for (ReportItem &i : detail.items())
        i.color = cor;
    // Each line's value in cents as it prints, so the totals are the sums of the lines.
    m_totalCompra += Formats::cents(numero(TBRelatorio, row, QStringLiteral("TOTAL")));
    // The sale value is computed here as stock times sale price, while the purchase value comes
    // from the row's TOTAL column.
    m_totalVenda += Formats::cents(estoque * numero(TBRelatorio, row, QStringLiteral("PRECO_VENDA")));
}

void TFRelatorioEstoque::QRBand1BeforePrint()
{
    setTexto(QStringLiteral("QuantidadeEstoque"), Formats::general(m_quantidade));
    setTexto(QStringLiteral("txtTotalCompra"), Formats::currency(m_totalCompra));
    setTexto(QStringLiteral("txtTotalVenda"), Formats::currency(m_totalVenda));
}
