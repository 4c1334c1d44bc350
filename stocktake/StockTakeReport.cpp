/*
 * Builds two printed reports of a stock-take: a count sheet with an empty box per product for a
 * handwritten count, and the list of differences with its totals. Each constructor fills its own
 * row table, adds a title band carrying the header line, a striped detail band whose columns read
 * the fields named in kFolha or kDiferencas, then a summary and a footer, and finally points the
 * report at that table. planilha gives the spreadsheet export the same title and field names.
 */
#include "StockTakeReport.h"
#include "Formats.h"
#include "ReportParts.h"

using ReportParts::bold;

namespace {

// Field order must match the FieldType list and the values appended in the matching constructor.
const QStringList kFolha = {"CODIGO", "CODIGOBARRAS", "DESCRICAO", "UNIDADE", "POS_PRATELEIRA", "CONTADO"};
const QStringList kDiferencas = {"CODIGO",    "DESCRICAO",    "UNIDADE", "CONTADO",
                                 "ESTOQUE",   "DIFERENCA",    "PRECO_COMPRA", "VALOR"};

QString cabecalho(const StockTakeHeader &h)
{
    QString s = QStringLiteral("%1 - aberto em %2 às %3 por %4")
                    .arg(h.selection, Formats::date(h.date), Formats::shortTime(h.time), h.user);
    // Only a closed stock-take gets the part saying when and by whom it was posted.
    if (h.closed)
        s += QStringLiteral("; efetivado em %1 às %2 por %3")
                 .arg(Formats::date(h.closedDate), Formats::shortTime(h.closedTime), h.closedBy);
    return s;
}

// Title, company block and the line saying which stock-take it is.
Band &cabecalhoDoRelatorio(Report &r, const QString &texto, const StockTakeHeader &h, double height)
{
    r.margins = QMarginsF(7, 8, 7, 8);
    Band &title = r.addBand(BandKind::Title, height);
    ReportParts::titulo(r, title, texto);
    ReportParts::empresa(title, 149.8, 0.5, 39.7);
    bold(title.label(QStringLiteral("Cabecalho"), cabecalho(h), 0, 33.6));
    return title;
}

QString money(double v) { return Formats::currency(v); }

} // namespace

CountSheetReport::CountSheetReport(const StockTakeHeader &header, const std::vector<StockTakeItem> &items)
    : rows(kFolha, {FieldType::Integer, FieldType::String, FieldType::String, FieldType::String, FieldType::String,
                    FieldType::Float})
{
    // A null value of type double, so the count cell prints blank but the field stays numeric for
    // the export.
    const QVariant vazio(QMetaType::fromType<double>());
    for (const StockTakeItem &i : items)
        rows.append({i.product, i.barcode, i.description, i.unit, i.shelf, vazio});

    Report &r = report;
    Band &title = cabecalhoDoRelatorio(r, titulo(header.number), header, 44);
    // Before the title prints, fills in the company block and sets m_proximaBranca, the flag
    // listrar reads for the stripes of the detail rows.
    title.beforePrint = [this](int) {
        ReportParts::preencherEmpresa(report);
        m_proximaBranca = true;
    };
    // Rows tall enough to write a count by hand in the box.
    Band &detail = r.addBand(BandKind::Detail, 7.0);
    detail.beforePrint = [this](int) { ReportParts::listrar(*report.band(BandKind::Detail), m_proximaBranca); };
    const ReportParts::Coluna cols[] = {
        {"Código", 0, "CODIGO", "CODIGO", {}, 12},
        {"Código de Barras", 13, "CODIGOBARRAS", "CODIGOBARRAS", {}, 30},
        {"Descrição", 44, "DESCRICAO", "DESCRICAO", {}, 72},
        {"Unidade", 117, "UNIDADE", "UNIDADE", {}, 14},
        {"Posição", 132, "POS_PRATELEIRA", "POS_PRATELEIRA", {}, 28},
        {"Contado", 162, "lblContado", nullptr, {}, 34},
    };
    ReportParts::colunas(title, detail, cols, 39.5);
    // Pushes the text of each row down in the 7.0 tall band, so it sits level with the box drawn
    // below.
    for (ReportItem &i : detail.items())
        i.top = 1.8;
    // The box for the handwritten count spans the Contado column (left 162, width 34) from 0.6 to
    // 6.4, inside the row.
    detail.add(ReportItem::shape(162, 0.6, 34, 5.8, 0.25));

    Band &summary = r.addBand(BandKind::Summary, 18.0);
    // Counts every product of the stock-take, since the sheet lists all of them.
    bold(summary.label(QStringLiteral("Total"), QStringLiteral("Produtos a contar: %1").arg(items.size()), 0, 4));
    bold(summary.label(QStringLiteral("Assinatura"),
                       QStringLiteral("Contado por: ______________________________   Data: ____/____/______"), 0, 10));
    ReportParts::rodape(r, 7.9, 4.5);
    r.setSource(&rows);
}

SpreadsheetExport::Variant CountSheetReport::planilha(int number) { return {titulo(number), kFolha}; }

QStringList StockTakeDifferencesReport::resumo(const StockTakeDifferences &d)
{
    // Losses are kept as a positive amount, so the balance is gains minus losses: 120.00 of gains
    // and 45.50 of losses give 74.50.
    return {
        QStringLiteral("Sobras: %1 produtos, %2").arg(d.gains).arg(money(d.gainsValue)),
        QStringLiteral("Faltas: %1 produtos, %2").arg(d.losses).arg(money(d.lossesValue)),
        QStringLiteral("Saldo: %1").arg(money(d.gainsValue - d.lossesValue)),
        QStringLiteral("Contados sem diferença: %1 produtos").arg(d.unchanged()),
        QStringLiteral("Não contados: %1 produtos (ficam como estão)").arg(d.uncounted()),
    };
}

StockTakeDifferencesReport::StockTakeDifferencesReport(const StockTakeHeader &header,
                                                       const StockTakeDifferences &differences)
    : rows(kDiferencas, {FieldType::Integer, FieldType::String, FieldType::String, FieldType::Float, FieldType::Float,
                         FieldType::Float, FieldType::Float, FieldType::Float})
{
    // Only products whose count differs are listed; the value is rounded to cents as the
    // adjustment posts it.
    for (const StockTakeDifference &d : differences.rows)
        rows.append({d.product, d.description, d.unit, d.counted, d.book, d.difference, d.price, d.value()});

    Report &r = report;
    Band &title = cabecalhoDoRelatorio(r, titulo(header.number), header, 44);
    title.beforePrint = [this](int) {
        ReportParts::preencherEmpresa(report);
        m_proximaBranca = true;
    };
    Band &detail = r.addBand(BandKind::Detail, 5.6);
    detail.beforePrint = [this](int) { ReportParts::listrar(*report.band(BandKind::Detail), m_proximaBranca); };
    const ValueFormat dinheiro = ValueFormat::currency();
    const ReportParts::Coluna cols[] = {
        {"Código", 0, "CODIGO", "CODIGO", {}, 12},
        {"Descrição", 13, "DESCRICAO", "DESCRICAO", {}, 64},
        {"Unid.", 78, "UNIDADE", "UNIDADE", {}, 10},
        {"Contado", 89, "CONTADO", "CONTADO", {}, 17},
        {"Estoque", 107, "ESTOQUE", "ESTOQUE", {}, 17},
        {"Diferença", 125, "DIFERENCA", "DIFERENCA", {}, 17},
        {"Pr. Compra", 143, "PRECO_COMPRA", "PRECO_COMPRA", dinheiro, 24},
        {"Valor", 168, "VALOR", "VALOR", dinheiro, 28},
    };
    ReportParts::colunas(title, detail, cols, 39.5);
    // Numbers line up on the right, headings over them.
    for (const ReportParts::Coluna &c : cols) {
        // Description and unit stay aligned left; every other column holds a number.
        if (QByteArray(c.name) == "DESCRICAO" || QByteArray(c.name) == "UNIDADE")
            continue;
        for (ReportItem &i : detail.items())
            if (i.name == QLatin1String(c.name))
                i.alignment = Qt::AlignRight;
        // Headings are found by their text and given the column's width, so a right-aligned
        // heading ends where its numbers end.
        for (ReportItem &i : title.items())
            if (i.text == QString::fromUtf8(c.heading)) {
                i.width = c.width;
                i.alignment = Qt::AlignRight;
            }
    }

    Band &summary = r.addBand(BandKind::Summary, 28.0);
    // Five lines from 4 in steps of 4.2 put the last one at 20.8, inside the 28 tall band.
    double top = 4;
    for (const QString &linha : resumo(differences)) {
        bold(summary.label(QString(), linha, 0, top));
        top += 4.2;
    }
    ReportParts::rodape(r, 7.9, 4.5);
    // The report reads the member table, so it prints correctly only while this object is alive.
    r.setSource(&rows);
}

SpreadsheetExport::Variant StockTakeDifferencesReport::planilha(int number) { return {titulo(number), kDiferencas}; }
