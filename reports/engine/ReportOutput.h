#pragma once
#include <QString>
#include <functional>

class QPrinter;
class QWidget;
class Report;
struct ReportPage;

// The three ways out of a report, all painting the same laid-out pages.
namespace ReportOutput {

using Progress = std::function<void(int row)>;
// Hands every page of a report to the sink in turn (a run of the report, or pages laid
// out before); returns the number of pages.
using PageSink = std::function<void(const ReportPage &)>;
using Pages = std::function<int(const PageSink &)>;

// Paints every page on a printer as it is laid out.
void print(Report &report, QPrinter &printer, const Progress &progress = {});
void print(const Report &report, const Pages &pages, QPrinter &printer);
// Writes a PDF file, each page as it is laid out. The file at `path` is replaced only by
// a complete PDF; false (and why, when asked) when it could not be written, the old file
// left as it was.
bool writePdf(Report &report, const QString &path, const QString &title = {}, const Progress &progress = {},
              QString *why = nullptr);
bool writePdf(const Report &report, const Pages &pages, const QString &path, const QString &title = {},
              QString *why = nullptr);
// Preview window (ReportPreview); returns when the user closes it. It can also print the
// report and save it as PDF.
void preview(Report &report, QWidget *parent, const QString &title);
// One copy on the system's default printer, no dialog. With no default printer the
// user is told so and nothing is printed; returns whether it printed.
bool printOnDefaultPrinter(Report &report, QWidget *parent, const QString &title);
bool printOnDefaultPrinter(const Report &report, const Pages &pages, QWidget *parent, const QString &title);

inline const QString kNoPrinterMessage =
    QStringLiteral("Nenhuma impressora padrão está configurada neste computador. "
                   "Use \"Visualizar\" para ver o relatório ou salvá-lo em PDF.");

} // namespace ReportOutput
