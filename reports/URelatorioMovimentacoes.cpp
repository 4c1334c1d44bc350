/*
 * Builds and fills the movement report: one row per movement with product, quantity, prices, the
 * other party, date, time, invoice and type. It also sums the values and quantities as the rows
 * print. The report's beforeReport reads the version and zeroes the sums. Each detail printing
 * picks supplier or client by the row's TIPO and adds to the sums. The summary then shows either
 * one total or the entries and exits apart, depending on mostrarSomas.
 */
#include "URelatorioMovimentacoes.h"
#include "Command.h"
#include "Formats.h"
#include "ReportParts.h"
#include "UDM.h"

using ReportParts::bold;

namespace {

const double kValorSeparado = 28.0; // left edge of the two sums, past "Soma das Entradas: "

} // namespace

TFRelatorioMovimentacoes::TFRelatorioMovimentacoes(QObject *owner) : ReportHolder(owner)
{
    criarLayout();
}

TFRelatorioMovimentacoes::~TFRelatorioMovimentacoes() = default;

void TFRelatorioMovimentacoes::criarLayout()
{
    Report &r = QuickRep1;
    r.margins = QMarginsF(10, 10, 10, 10);
    // Runs once per rendering, before any band. This is where the sums and the stripe flag are
    // zeroed.
    r.beforeReport = [this] { QuickRep1BeforePrint(); };

    Band &title = r.addBand(BandKind::Title, 53.7);
    title.beforePrint = [this](int) { QRBand4BeforePrint(); };
    ReportParts::titulo(r, title, QString());
    ReportParts::empresa(title, 149.5, 0.8, 39.7);
    // Named, empty bold labels whose text is set by name before printing.
    bold(title.label(QStringLiteral("Explicacao"), QString(), 0, 33.9));
    bold(title.label(QStringLiteral("Explicacao2"), QString(), 0, 38.4));

    // Detail columns: heading, left edge, item.
    const ReportParts::Coluna cols[] = {
        {"Produto", 0, "QRDBText1", "PRODUTO", ValueFormat::plain(), 55.6},
        {"Qtd.", 55.8, "QRDBText2", "QUANTIDADE", ValueFormat::plain(), 0, true},
        {"Pr. Unitário", 64.6, "QRDBText3", "PRECO_UNITARIO", ValueFormat::currency(), 0, true},
        {"Pr. Total", 81.0, "QRDBText4", "PRECO_TOTAL", ValueFormat::currency(), 0, true},
        {"Fornecedor/Cliente", 99.2, "txtFornecedor", nullptr, ValueFormat::plain(), 42.3},
        {"Data", 142.1, "QRDBText6", "DATA", ValueFormat::plain(), 0},
        {"Horário", 155.0, "QRDBText7", "HORARIO", ValueFormat::plain(), 0},
        {"N° da Nota", 166.7, "QRDBText8", "NOTA_COMPRA", ValueFormat::plain(), 0},
        {"Tipo", 180.7, "txtTipo", nullptr, ValueFormat::plain(), 0},
    };
    Band &detail = r.addBand(BandKind::Detail, 5.6);
    detail.beforePrint = [this](int row) { QRBand2BeforePrint(row); };
    // Places each column's heading in the title band and its field in the detail band.
    // Fornecedor/Cliente and Tipo have no column and are filled per row.
    ReportParts::colunas(title, detail, cols, 50.0);

    Band &summary = r.addBand(BandKind::Summary, 18.5);
    summary.beforePrint = [this](int) { QRBand1BeforePrint(); };
    bold(summary.label(QStringLiteral("RotuloSomaEntradas"), QString(), 0, 4.3));
    bold(summary.label(QStringLiteral("SomaEntradas"), QString(), kValorSeparado, 4.3));
    bold(summary.label(QStringLiteral("RotuloSomaTotal"), QStringLiteral("Soma Total: "), 0, 8.5));
    bold(summary.label(QStringLiteral("SomaTotal"), QString(), 15.3, 8.5));
    bold(summary.label(QString(), QStringLiteral("Quantidade de Produtos Movimentada: "), 0, 12.7));
    bold(summary.label(QStringLiteral("QuantidadeMovimentada"), QString(), 47.9, 12.7));

    ReportParts::rodape(r, 7.9, 4.5);
    // Set on every row: found once (the bands hold no more items from here on).
    m_txtFornecedor = r.item(QStringLiteral("txtFornecedor"));
    m_txtTipo = r.item(QStringLiteral("txtTipo"));
}

void TFRelatorioMovimentacoes::QRBand1BeforePrint()
{
    setTexto(QStringLiteral("QuantidadeMovimentada"), Formats::general(m_quantidade));
    ReportItem &rotulo = *QuickRep1.item(QStringLiteral("RotuloSomaTotal"));
    ReportItem &soma = *QuickRep1.item(QStringLiteral("SomaTotal"));
    // Example rows: an ENTRADA of 100 and an exit of 40. Not separated, the summary shows "Soma
    // Total" 140. Separated, it shows "Soma das Entradas" 100 and "Soma das Saídas" 40.
    if (!m_separadas) {
        rotulo.text = QStringLiteral("Soma Total: ");
        // The position is set back each time, because a separated run moves the same item to
        // kValorSeparado.
        soma.left = 15.3;
        soma.text = Formats::currency(m_somaTotal);
        // The entries line is blanked so a previous separated run leaves no text behind.
        setTexto(QStringLiteral("RotuloSomaEntradas"), QString());
        setTexto(QStringLiteral("SomaEntradas"), QString());
        return;
    }
    setTexto(QStringLiteral("RotuloSomaEntradas"), QStringLiteral("Soma das Entradas: "));
    setTexto(QStringLiteral("SomaEntradas"), Formats::currency(m_somaEntradas));
    rotulo.text = QStringLiteral("Soma das Saídas: ");
    soma.left = kValorSeparado;
    soma.text = Formats::currency(m_somaSaidas);
}

SpreadsheetExport::Variant TFRelatorioMovimentacoes::planilha()
{
    return {QStringLiteral("Relatório de Movimentações"),
            {"CODIGO", "QUANTIDADE", "PRECO_UNITARIO", "PRECO_TOTAL", "DATA", "HORARIO", "NOTA_COMPRA", "PRODUTO",
             "FORNECEDOR", "CLIENTE", "TIPO"}};
}

void TFRelatorioMovimentacoes::QuickRep1BeforePrint()
{
    // Closed and reopened so each run reads the table's current record. recNo() < 0 leaves only
    // the fixed prefix.
    TableCache *versao = DM->TBVERSAO;
    versao->close();
    versao->open();
    setTexto(QStringLiteral("Versao"),
             QStringLiteral("Tarvelo ") + (versao->recNo() >= 0 ? versao->fieldByName(QStringLiteral("VERSAO"))->asString()
                                                                : QString()));
    m_proximaBranca = true;
    m_somaTotal = m_somaEntradas = m_somaSaidas = m_quantidade = 0;
}

void TFRelatorioMovimentacoes::QRBand4BeforePrint()
{
    ReportParts::preencherEmpresa(QuickRep1);
}

void TFRelatorioMovimentacoes::QRBand2BeforePrint(int row)
{
    // As the lines print them: anything but ENTRADA is an exit.
    const bool entrada = TBRelatorio.value(row, QStringLiteral("TIPO")).toString() == QLatin1String("ENTRADA");
    // Entries show the supplier and exits show the client, read from different columns.
    m_txtFornecedor->text =
        TBRelatorio.value(row, entrada ? QStringLiteral("FORNECEDOR") : QStringLiteral("CLIENTE")).toString();
    m_txtTipo->text = entrada ? QStringLiteral("Entrada") : QStringLiteral("Saída");
    // The sums in the rows' order, as the engine would add them; an empty value adds 0.
    const QVariant valor = TBRelatorio.value(row, QStringLiteral("PRECO_TOTAL"));
    // Each non-null value goes to the total and to exactly one of entries or exits, so the total
    // always equals their sum.
    if (!valor.isNull()) {
        m_somaTotal += valor.toDouble();
        (entrada ? m_somaEntradas : m_somaSaidas) += valor.toDouble();
    }
    const QVariant quantidade = TBRelatorio.value(row, QStringLiteral("QUANTIDADE"));
    if (!quantidade.isNull())
        m_quantidade += quantidade.toDouble();

    // The stripe flag is passed on for each row in print order.
    ReportParts::listrar(*QuickRep1.band(BandKind::Detail), m_proximaBranca);
}
