#pragma once
#include "Report.h"
#include "ReportRows.h"
#include "TestMain.h"
#include <QColor>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>
#include <vector>

class TestDatabase;
class XlsxReader;

// What the report test programs share: a fresh shop per test, spreadsheets caught
// instead of opened, and readers of laid-out pages, report rows and sheets.

// The stripes of detail rows, written out here so the tests do not borrow the code's own
// constants.
inline const QColor kWhite(0xFF, 0xFF, 0xFF), kCream(255, 251, 240);

// Every test starts on a new database filled by `fill`, with no dialog shown yet, and
// with spreadsheets written to a temporary folder and "opened" into m_opened.
class ReportTestFixture {
protected:
    void openShop(void (*fill)(TestDatabase &));
    void closeShop();

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_out;
    QStringList m_opened;
};

// The company every report's heading shows: LOJA EXEMPLO LTDA of Curitiba.
void insertCompany(TestDatabase &db);

// The CODIGO column of report rows, in their order (a walk of their own).
QList<int> codes(const RowSource &rows);
// A report's rows read into memory, to be compared in any order.
ReportRows rowsOf(const QueryRows &rows);
std::vector<const PlacedBand *> bandsOf(const std::vector<ReportPage> &pages, BandKind kind);
// The bands point into the pages: pages that die at the end of the statement are refused.
std::vector<const PlacedBand *> bandsOf(std::vector<ReportPage> &&pages, BandKind kind) = delete;
QString textOf(const PlacedBand &b, const char *item);

// Values in the text form a sheet shows them.
QStringList textsOf(const QVariantList &values);
// A sheet's row as shown, padded to `width` cells: trailing empty cells are not stored.
QStringList shownRow(const XlsxReader &book, int row, qsizetype width);

// The start of a report test program: the program's own, with pt_BR separators whatever
// the machine's language (set before main, so before the application object reads it).
#define TARVELO_REPORT_TEST_MAIN(TestClass)                                   \
    static const bool reportTestLocaleSet = qputenv("LC_ALL", "pt_BR.UTF-8"); \
    TARVELO_TEST_MAIN(TestClass)
