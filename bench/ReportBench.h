#pragma once

class TDM;

// The reports' figures: a one-year movement report laid out and written as PDF against
// the bare fetch of its query, and its spreadsheet export against libxlsxwriter
// writing the same cells alone.
namespace ReportBench {
// The movement report covers `months` months from January of `year`.
void run(TDM &dm, int runs, int year, int months = 12);
}
