#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class RowSource;

// "Gerar em Excel": the rows of a report written into a new .xlsx workbook, a header
// row of column names and then the rows in the report's order, and the workbook
// opened in the user's spreadsheet program. Numbers and dates are stored as such, shown
// in their text form (general number, short date, long time), so the sheet can sum
// and sort them.
namespace SpreadsheetExport {

struct Variant {
    QString caption;     // the workbook's title and the start of the file name
    QStringList columns; // in the order they are written
};

using Progress = std::function<void(int row)>;

// Writes the workbook; throws DataError with a Portuguese message when it cannot.
void write(const RowSource &rows, const Variant &variant, const QString &path, const Progress &progress = {});

// Where new workbooks go (the user's documents folder unless set) and their names:
// the caption and the time, never an existing file.
QString folder();
void setFolder(const QString &folder);
QString newFilePath(const QString &caption, const QDateTime &when = QDateTime::currentDateTime());

// How a written workbook is opened; tests put a recorder here. Returns false when
// nothing could open it.
using Opener = std::function<bool(const QString &path)>;
void setOpener(Opener opener); // empty: the desktop's default program

// The whole procedure: writes a new workbook, showing the rows written so far, and opens
// it. When no program opens it, the user is told where the file was written. Returns the
// file's path.
QString exportRows(const RowSource &rows, const Variant &variant, QWidget *parent);

QString notOpenedMessage(const QString &path);

} // namespace SpreadsheetExport
