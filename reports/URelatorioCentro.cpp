#include "URelatorioCentro.h"
#include "Command.h"
#include "Formats.h"
#include "ReportParts.h"
#include "UDM.h"

using ReportParts::bold;

namespace {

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
    r.beforeReport = [this] { QuickRep1BeforePrint(); };

    Band &title = r.addBand(BandKind::Title, 53.7);
    title.beforePrint = [this](int) { QRBand4BeforePrint(); };
    ReportParts::titulo(r, title, QStringLiteral("Relatório de Centro de Custos"));
    ReportParts::empresa(title, 149.5, 0.8, 39.7);
    bold(title.label(QStringLiteral("Explicacao"), QString(), 0, 33.9));

    // Detail columns: heading and item share their left edge.
    const ReportParts::Coluna cols[] = {
        {"Produto", 0, "QRDBText1", "PRODUTO", ValueFormat::plain(), 54.2},
        {"Qtd.", 54.5, "QRDBText2", "QUANTIDADE", ValueFormat::plain(), 0, true},
        {"Pr. Unitário", 62.2, "QRDBText3", "PRECO_UNITARIO", ValueFormat::currency(), 0, true},
        {"Pr. Total", 77.8, "QRDBText4", "PRECO_TOTAL", ValueFormat::currency(), 0, true},
        {"Fornecedor/Cliente", 91.0, "txtFornecedor", nullptr, ValueFormat::plain(), 52.9},
        {"Data", 144.2, "QRDBText6", "DATA", ValueFormat::plain(), 0},
        {"Horário", 157.7, "QRDBText7", "HORARIO", ValueFormat::plain(), 0},
        {"N° Nota", 169.1, "QRDBText8", "NOTA_COMPRA", ValueFormat::plain(), 0},
        {"Tipo", 179.9, "txtTipo", nullptr, ValueFormat::plain(), 0},
    };
    Band &detail = r.addBand(BandKind::Detail, 5.6);
    detail.beforePrint = [this](int row) { QRBand2BeforePrint(row); };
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

    ReportParts::rodape(r, 7.9, 4.5);
    r.band(BandKind::PageFooter)->beforePrint = [this](int) { QRBand3BeforePrint(); };
}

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
    if (!produtos->isActive())
        return;
    const int codigo = produtos->fieldByName(QStringLiteral("CODIGO"))->index();
    const int preco = produtos->fieldByName(QStringLiteral("PRECO_COMPRA"))->index();
    const RowLayout &layout = produtos->layout();
    m_precoCompra.reserve(int(produtos->slotCount()));
    for (uint32_t s = 0; s < produtos->slotCount(); ++s)
        if (const uint8_t *row = produtos->slotRow(s); row && !layout.isNull(row, codigo))
            m_precoCompra.insert(layout.value(row, codigo).toInt(), layout.value(row, preco).toDouble());
}

void TFRelatorioCentro::QRBand4BeforePrint()
{
    ReportParts::preencherEmpresa(QuickRep1);
    m_proximaBranca = true;
}

void TFRelatorioCentro::QRBand2BeforePrint(int row)
{
    const RowSource &rows = TBRelatorio;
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
    if (auto it = m_precoCompra.constFind(produto.toInt()); it != m_precoCompra.constEnd())
        m_custoSaida += quantidade * it.value();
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
    const bool temVersao = versao->isActive() && versao->recNo() >= 0;
    setTexto(QStringLiteral("Versao"),
             QStringLiteral("Tarvelo ") + (temVersao ? versao->fieldByName(QStringLiteral("VERSAO"))->asString() : QString()));
}
