#pragma once
#include <QString>

class TDM;

// The reports' figures, each report laid out and written as PDF against the bare fetch of
// its query, and its spreadsheet export against libxlsxwriter writing the same cells
// alone: the movement report over `months` months from January of `year`, and the
// detailed stock report of every product. With `keepFolder` set, the PDFs written are
// left there (movimentacoes.pdf, estoque-detalhado.pdf) to be looked at.
namespace ReportBench {
void run(TDM &dm, int runs, int year, int months = 12, const QString &keepFolder = {});
// "Visualizar" as the filter windows run it (the holder reads its rows, the preview
// opens): the time until page 1 is shown, and until every page is laid out, against the
// C API fetch of the report's query; the resident memory the preview adds. For one month
// of `year`, the whole year, and the detailed stock report of every product; `which`
// ("month", "year", "orders" or "stock") runs only that one.
void preview(TDM &dm, int runs, int year, const QString &databaseFile, const QString &which = {});
}
