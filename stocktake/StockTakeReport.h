#pragma once
#include "Report.h"
#include "ReportRows.h"
#include "SpreadsheetExport.h"
#include "StockTake.h"

// The count sheet of a stock-take: code, barcode, description, unit, shelf position and
// an empty box for the count, in the grid's order (shelf position, then description).
// It never shows the book stock, so the counter is not led by it.
class CountSheetReport {
public:
    CountSheetReport(const StockTakeHeader &header, const std::vector<StockTakeItem> &items);

    Report report;
    ReportRows rows;

    static QString titulo(int number) { return QStringLiteral("Folha de Contagem - Inventário %1").arg(number); }
    static SpreadsheetExport::Variant planilha(int number);

private:
    bool m_proximaBranca = true;
};

// The differences of a stock-take: counted against the book stock at the count, the
// value of each difference at the purchase price, and the totals of gains and losses.
class StockTakeDifferencesReport {
public:
    StockTakeDifferencesReport(const StockTakeHeader &header, const StockTakeDifferences &differences);

    Report report;
    ReportRows rows;

    static QString titulo(int number) { return QStringLiteral("Diferenças do Inventário %1").arg(number); }
    static SpreadsheetExport::Variant planilha(int number);
    // The summary lines, also used by the window and by Efetivar's question.
    static QStringList resumo(const StockTakeDifferences &d);

private:
    bool m_proximaBranca = true;
};
