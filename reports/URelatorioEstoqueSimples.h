#pragma once
#include "Report.h"
#include "ReportRows.h"
#include "SpreadsheetExport.h"
#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>

#include "Command.h"

// The simple stock report's holder: a ruled list of products (code, description, unit,
// current stock) with the quantity total, the query and its rows, read by the report and
// the export as they reach them.
class TFRelatorioEstoqueSimples : public QObject {
    Q_OBJECT
public:
    explicit TFRelatorioEstoqueSimples(QObject *owner = nullptr);
    ~TFRelatorioEstoqueSimples() override;

    Report QuickRep1;
    std::unique_ptr<Query> QEstoque;
    QueryRows TBEstoque{*QEstoque}; // the rows of QEstoque, in the report's order

    // Runs QEstoque; its rows are read as the report or the export walks them.
    void abrir();

    static SpreadsheetExport::Variant planilha();
    // "Relatório Gerado dia DD/MM/YYYY às HH:MM:SS".
    static QString carimbo(const QDateTime &when);

    // Column rules of the table, in millimetres from the left margin.
    static constexpr double kColunas[] = {0, 14.0, 147.6, 159.8, 189.7};
    // The row rule's place in a detail band.
    static constexpr double kRegraDaLinha = 5.0;

private:
    void criarLayout();
    void QRBand4BeforePrint();
    void QRBand2BeforePrint(int row);
    void QRBand1BeforePrint();
    static void fecharGrade(ReportPage &page);

    double m_quantidade = 0;
    bool m_proximaBranca = true;
};
