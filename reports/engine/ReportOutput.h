#pragma once
#include <QString>
#include <functional>

class QPrinter;
class QWidget;
class Report;

// The three ways out of a report, all painting the same laid-out pages.
namespace ReportOutput {

using Progress = std::function<void(int row)>;

// Paints every page on a printer (also a preview's printer).
void print(Report &report, QPrinter &printer, const Progress &progress = {});
// Writes a PDF file. The file at `path` is replaced only by a complete PDF; false (and
// why, when asked) when it could not be written, the old file left as it was.
bool writePdf(Report &report, const QString &path, const QString &title = {}, const Progress &progress = {},
              QString *why = nullptr);
// Preview window; returns when the user closes it. It can also save the report as PDF.
void preview(Report &report, QWidget *parent, const QString &title);
// One copy on the system's default printer, no dialog. With no default printer the
// user is told so and nothing is printed; returns whether it printed.
bool printOnDefaultPrinter(Report &report, QWidget *parent, const QString &title);

inline const QString kNoPrinterMessage =
    QStringLiteral("Nenhuma impressora padrão está configurada neste computador. "
                   "Use \"Visualizar\" para ver o relatório ou salvá-lo em PDF.");

} // namespace ReportOutput
