#pragma once
#include "Report.h"
#include "ReportRows.h"
#include "SpreadsheetExport.h"
#include "StockCheck.h"
#include <QDateTime>

// The check's result as report rows (products that differ, then products whose opening
// stock is unknown) and the printed layout over them; "Imprimir" prints it, "Gerar em
// Excel" writes the same rows into a workbook.
class StockCheckReport {
public:
    StockCheckReport(const StockCheckResult &result, const QDateTime &when);

    Report report;
    ReportRows rows;

    static SpreadsheetExport::Variant planilha();
    static inline const QString kTitulo = QStringLiteral("Verificação de Estoque");
    static inline const QString kDiferente = QStringLiteral("Diferente");
    static inline const QString kDesconhecido = QStringLiteral("Estoque inicial desconhecido");

private:
    void criarLayout(const StockCheckResult &result, const QDateTime &when);
    bool m_proximaBranca = true;
};
