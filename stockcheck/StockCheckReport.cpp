/*
 * Turns a StockCheckResult into report rows and a printed layout. The constructor appends one row
 * per differing product, then one per product with an unknown opening stock, builds the bands, and
 * only then binds the rows as the report's source. Printing and the spreadsheet export share the
 * same rows and the kColunas names. The detail band's data items and the SITUACAO test also look
 * columns up by those names.
 */
#include "StockCheckReport.h"
#include "Formats.h"
#include "ReportParts.h"

using ReportParts::bold;

namespace {

const QStringList kColunas = {"CODIGO",  "DESCRICAO", "ESTOQUEINICIAL", "ENTRADAS", "SAIDAS",
                              "ESPERADO", "ATUAL",     "DIFERENCA",      "SITUACAO"};

} // namespace

StockCheckReport::StockCheckReport(const StockCheckResult &result, const QDateTime &when)
    : rows(kColunas, {FieldType::Integer, FieldType::String, FieldType::Float, FieldType::Float, FieldType::Float,
                      FieldType::Float, FieldType::Float, FieldType::Float, FieldType::String})
{
    // A null double keeps the opening, expected and difference cells of unknown-opening rows empty
    // while the column stays numeric; expected() would otherwise read the missing opening as 0.
    const QVariant none(QMetaType::fromType<double>());
    for (const CheckedProduct &p : result.differing)
        rows.append({p.code, p.description, p.opening, p.entries, p.exits, p.expected(), p.current, p.difference(),
                     kDiferente});
    for (const CheckedProduct &p : result.unknownOpening)
        rows.append({p.code, p.description, none, p.entries, p.exits, none, p.current, none, kDesconhecido});
    criarLayout(result, when);
    report.setSource(&rows);
}

SpreadsheetExport::Variant StockCheckReport::planilha() { return {kTitulo, kColunas}; }

void StockCheckReport::criarLayout(const StockCheckResult &result, const QDateTime &when)
{
    Report &r = report;
    r.margins = QMarginsF(7, 8, 7, 8);

    Band &title = r.addBand(BandKind::Title, 53.7);
    // Resets the stripe flag whenever the title prints, so each printing starts the detail rows'
    // alternation from the same state.
    title.beforePrint = [this](int) {
        ReportParts::preencherEmpresa(report);
        m_proximaBranca = true;
    };
    ReportItem &titulo = bold(title.label(QStringLiteral("Titulo"), kTitulo, 0, 0.3), 8);
    titulo.width = r.printableWidth();
    titulo.alignment = Qt::AlignHCenter;
    ReportParts::empresa(title, 149.8, 0.5, 39.7);
    bold(title.label(QStringLiteral("Explicacao"),
                     QStringLiteral("Estoque atual comparado com estoque inicial + entradas - saídas, verificado em ") +
                         when.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                     0, 33.6));

    // Left and width are in the report's units, with a one-unit gap between columns; for example
    // Produto runs from 11 to 66 and Est. Inicial starts at 67.
    const struct { const char *heading, *column; double left, width; bool right; } cols[] = {
        {"Código", "CODIGO", 0, 10, false},          {"Produto", "DESCRICAO", 11, 55, false},
        {"Est. Inicial", "ESTOQUEINICIAL", 67, 17, true}, {"Entradas", "ENTRADAS", 85, 17, true},
        {"Saídas", "SAIDAS", 103, 17, true},         {"Esperado", "ESPERADO", 121, 17, true},
        {"Atual", "ATUAL", 139, 17, true},           {"Diferença", "DIFERENCA", 157, 17, true},
    };
    Band &detail = r.addBand(BandKind::Detail, 5.6);
    // For each row this advances the stripe, then writes "desconhecido" into txtInicial only for
    // rows whose SITUACAO is kDesconhecido. Other rows clear it, because the same band item serves
    // every row.
    detail.beforePrint = [this](int row) {
        Band &d = *report.band(BandKind::Detail);
        ReportParts::listrar(d, m_proximaBranca);
        const bool desconhecido = rows.text(row, QStringLiteral("SITUACAO")) == kDesconhecido;
        if (ReportItem *i = d.item(QStringLiteral("txtInicial")))
            i->text = desconhecido ? QStringLiteral("desconhecido") : QString();
    };
    for (const auto &c : cols) {
        ReportItem &h = bold(title.label(QString(), QString::fromUtf8(c.heading), c.left, 50.0));
        ReportItem &d = detail.dataText(QString::fromLatin1(c.column), QString::fromLatin1(c.column), c.left, 0.8);
        d.width = h.width = c.width;
        if (c.right)
            d.alignment = h.alignment = Qt::AlignRight;
    }
    // Where the opening stock was never recorded the column says so instead of a blank.
    ReportItem &inicial = detail.label(QStringLiteral("txtInicial"), QString(), 67, 0.8);
    inicial.width = 17;
    inicial.alignment = Qt::AlignRight;
    inicial.color = QColor(0xb0, 0x00, 0x20);

    Band &summary = r.addBand(BandKind::Summary, 22.0);
    // The counts come straight from the result; for example, 500 products with 3 differing and 2
    // unknown print 500, 495, 3 and 2.
    const std::pair<QString, int> linhas[] = {
        {QStringLiteral("Produtos verificados: "), result.productCount},
        {QStringLiteral("Produtos com estoque correto: "), result.foundRight()},
        {QStringLiteral("Produtos com diferença: "), int(result.differing.size())},
        {QStringLiteral("Produtos com estoque inicial desconhecido: "), int(result.unknownOpening.size())},
    };
    double top = 4;
    for (const auto &[texto, n] : linhas) {
        bold(summary.label(QString(), texto + QString::number(n), 0, top));
        top += 4.2;
    }

    ReportParts::rodape(r, 7.9, 4.5);
}
