/*
 * Builds the printed history report over the whole list for a filter: a title band with the
 * company, the filter in words, the issue time and the column headings; a detail band of three
 * lines per history row (a header, the before values, the after values); and a summary with the
 * row count. montar sets the query and the filter text, so it runs before the report opens;
 * detalhe fills each detail band from TBRelatorio as it prints.
 */
#include "URelatorioHistorico.h"
#include "Command.h"
#include "Formats.h"
#include "HistoryFields.h"
#include "ReportParts.h"

using ReportParts::bold;

namespace {

// The compared columns across the page: where each starts and how wide it is.
struct Coluna {
    const char *heading, *column;
    double left, width;
    bool right;
};
// Horizontal positions in the report's units; headings and both value lines use the same left and
// width, right-aligned for numbers.
const Coluna kColunas[] = {
    {"Produto", "PRODUTO", 12, 44, false},        {"Tipo", "TIPO", 57, 14, false},
    {"Quantidade", "QUANTIDADE", 72, 15, true},   {"Preço Unit.", "PRECO_UNITARIO", 88, 18, true},
    {"Preço Total", "PRECO_TOTAL", 107, 19, true}, {"Forn.", "FORNECEDOR", 127, 8, true},
    {"Cliente", "CLIENTE", 136, 9, true},          {"Centro", "CENTRO_CUSTO", 146, 10, true},
    {"Nota", "NOTA_COMPRA", 157, 10.5, false},     {"Data", "DATA", 168, 13.5, false},
    {"Hora", "HORARIO", 182, 8, false},
};
// Height of one text line; the detail band holds three plus a small margin, 3 × 3.4 + 1.2 = 11.4.
constexpr double kLinha = 3.4;

// Item names of the value labels, e.g. "a_" and "QUANTIDADE" give a_QUANTIDADE on the before line
// and "d_" the label on the after line.
QString nome(const char *prefixo, const char *coluna) { return QString::fromLatin1(prefixo) + QLatin1String(coluna); }

} // namespace

TFRelatorioHistorico::TFRelatorioHistorico(QObject *owner) : ReportHolder(owner) { criarLayout(); }

// Joins the parts that are set with "; ": the period always comes first, the login is trimmed and
// upper-cased as the query compares it, and the operation takes the window's wording through
// operacaoTexto.
QString TFRelatorioHistorico::descricao(const HistoryFilter &f)
{
    QStringList partes{QStringLiteral("Período: %1 a %2").arg(Formats::date(f.inicio), Formats::date(f.fim))};
    if (!f.usuario.trimmed().isEmpty())
        partes << QStringLiteral("Usuário: ") + f.usuario.trimmed().toUpper();
    if (!f.produto.isNull())
        partes << QStringLiteral("Produto: ") + f.produto.toString();
    if (!f.movimentacao.isNull())
        partes << QStringLiteral("Movimentação: ") + f.movimentacao.toString();
    using Op = HistoryFilter::Operacao;
    if (f.operacao != Op::Todas)
        partes << QStringLiteral("Operação: ") +
                      HistoryQuery::operacaoTexto(f.operacao == Op::Alteracao   ? HistoryQuery::kAlteracao
                                                  : f.operacao == Op::Exclusao ? HistoryQuery::kExclusao
                                                                               : HistoryQuery::kCorrecao);
    return partes.join(QStringLiteral("; "));
}

void TFRelatorioHistorico::montar(const HistoryFilter &filter)
{
    // No page limit here: prepare yields every row of the filter.
    HistoryQuery::prepare(*QRelatorio, filter);
    setTexto(QStringLiteral("txtFiltro"), descricao(filter));
}

SpreadsheetExport::Variant TFRelatorioHistorico::planilha()
{
    QStringList colunas = HistoryQuery::columns();
    colunas.removeAll(QStringLiteral("CHAVE"));
    // Each description beside its product code, before and after.
    colunas.removeAll(QStringLiteral("DESCRICAO"));
    colunas.removeAll(QStringLiteral("NOVO_DESCRICAO"));
    // From columns() without CHAVE, "..., PRODUTO, NOVO_PRODUTO, ..." becomes "..., PRODUTO,
    // DESCRICAO, NOVO_PRODUTO, NOVO_DESCRICAO, ..."; the second indexOf runs after the first
    // insert, so it finds NOVO_PRODUTO at its shifted place.
    colunas.insert(colunas.indexOf(QStringLiteral("PRODUTO")) + 1, QStringLiteral("DESCRICAO"));
    colunas.insert(colunas.indexOf(QStringLiteral("NOVO_PRODUTO")) + 1, QStringLiteral("NOVO_DESCRICAO"));
    return {kTitulo, colunas};
}

void TFRelatorioHistorico::criarLayout()
{
    Report &r = QuickRep1;
    r.margins = QMarginsF(10, 10, 10, 10);

    Band &title = r.addBand(BandKind::Title, 46);
    // Runs before the title prints: fills the company, stamps the issue time and resets the
    // stripe, so each printing starts its stripes the same way.
    title.beforePrint = [this](int) {
        ReportParts::preencherEmpresa(QuickRep1);
        setTexto(QStringLiteral("txtEmitido"),
                 QStringLiteral("Emitido em ") + Formats::dateTime(QDateTime::currentDateTime()));
        m_proximaBranca = true;
    };
    ReportParts::titulo(r, title, kTitulo);
    ReportParts::empresa(title, 155.6, 1.1, 33.1);
    // The filter line spans the whole printable width.
    bold(title.label(QStringLiteral("txtFiltro"), QString(), 0, 33.5)).width = r.printableWidth();
    title.label(QStringLiteral("txtEmitido"), QString(), 0, 37.2);
    for (const Coluna &c : kColunas) {
        ReportItem &h = bold(title.label(QString(), QString::fromUtf8(c.heading), c.left, 41.5));
        h.width = c.width;
        if (c.right)
            h.alignment = Qt::AlignRight;
    }

    // The header line sits at the top, Antes one line down and Depois two.
    Band &detail = r.addBand(BandKind::Detail, 3 * kLinha + 1.2);
    detail.beforePrint = [this](int row) { detalhe(row); };
    bold(detail.label(QStringLiteral("txtCabecalho"), QString(), 0, 0.4)).width = r.printableWidth();
    detail.label(QStringLiteral("txtAntes"), QStringLiteral("Antes"), 0, 0.4 + kLinha);
    detail.label(QStringLiteral("txtDepois"), QStringLiteral("Depois"), 0, 0.4 + 2 * kLinha);
    for (const Coluna &c : kColunas)
        for (const char *prefixo : {"a_", "d_"}) {
            ReportItem &i = detail.label(nome(prefixo, c.column), QString(), c.left,
                                         0.4 + (prefixo[0] == 'a' ? 1 : 2) * kLinha);
            i.width = c.width;
            if (c.right)
                i.alignment = Qt::AlignRight;
        }

    Band &summary = r.addBand(BandKind::Summary, 8);
    summary.beforePrint = [this](int) {
        // The count is the number of rows the report read from its table.
        setTexto(QStringLiteral("txtTotal"), QStringLiteral("Registros no histórico: %1").arg(TBRelatorio.rowsRead()));
    };
    bold(summary.label(QStringLiteral("txtTotal"), QString(), 0, 2));

    ReportParts::rodape(r, 5.3, 1.0);
}

void TFRelatorioHistorico::detalhe(int row)
{
    Band &d = *QuickRep1.band(BandKind::Detail);
    // Alternates the band's background through m_proximaBranca.
    ReportParts::listrar(d, m_proximaBranca);
    const RowSource &rows = TBRelatorio;
    QString cabecalho = HistoryFields::quando(rows, row) + QStringLiteral("   ") +
                        rows.text(row, QStringLiteral("USUARIO")) + QStringLiteral("   ") +
                        HistoryFields::operacao(rows, row);
    const bool correcao = HistoryFields::correcaoDeEstoque(rows, row);
    // Corrections have no movement code or creator, so their header has only time, user and
    // operation.
    if (!correcao) {
        cabecalho += QStringLiteral("   Movimentação ") + rows.text(row, QStringLiteral("CODIGO"));
        const QString criador = rows.text(row, QStringLiteral("USUARIO_CRIACAO"));
        if (!criador.isEmpty())
            cabecalho += QStringLiteral("   (lançada por %1 em %2)")
                             .arg(criador, HistoryFields::quando(rows, row, QStringLiteral("DATAHORA_CRIACAO")));
    }
    d.item(QStringLiteral("txtCabecalho"))->text = cabecalho;
    const bool exclusao = HistoryFields::exclusao(rows, row);
    // A deletion is marked on the after label, and its after values stay blank.
    d.item(QStringLiteral("txtDepois"))->text = exclusao ? QStringLiteral("Depois: excluída") : QStringLiteral("Depois");

    for (const Coluna &c : kColunas) {
        ReportItem *antes = d.item(nome("a_", c.column));
        ReportItem *depois = d.item(nome("d_", c.column));
        const QString coluna = QString::fromLatin1(c.column);
        // By default each column is compared with its NOVO_ counterpart, as in the window's
        // movement fields.
        HistoryFields::Campo campo{{}, coluna, QStringLiteral("NOVO_") + coluna};
        // For a correction, columns other than PRODUTO and QUANTIDADE get an empty Campo, which
        // blanks both of their lines below.
        if (correcao) {
            // A correction has a product and its stock, shown in the quantity column.
            if (coluna == QLatin1String("QUANTIDADE"))
                campo = {{}, QStringLiteral("ESTOQUE_ANTES"), QStringLiteral("ESTOQUE_DEPOIS")};
            else if (coluna != QLatin1String("PRODUTO"))
                campo = {};
        }
        antes->text = campo.antes.isEmpty() ? QString() : HistoryFields::texto(rows, row, campo.antes);
        depois->text = campo.antes.isEmpty() || exclusao ? QString() : HistoryFields::texto(rows, row, campo.depois);
        // TIPO has no correction value, so both lines show ESTOQUE, set after the blanking above.
        if (correcao && coluna == QLatin1String("TIPO"))
            antes->text = depois->text = QStringLiteral("ESTOQUE");
        // Blank columns never highlight, and mudou returns false for deletions; the color matches
        // the window's kMudou.
        const bool mudou = !campo.antes.isEmpty() && HistoryFields::mudou(rows, row, campo);
        depois->color = mudou ? QColor(0xb0, 0x00, 0x20) : QColor(Qt::black);
        depois->bold = mudou;
    }
}
