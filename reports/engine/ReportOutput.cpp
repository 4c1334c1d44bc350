/*
 * Sends laid-out pages to a printer or to a PDF file. Pages is a function that feeds each page to
 * a sink: runOf wraps a fresh run of the report, while a caller such as the preview can pass pages
 * it already holds. A PDF is first written with the own writer; when the canvas reports missing
 * glyphs, the whole file is written again with Qt's writer. Each attempt goes through a QSaveFile,
 * so only a complete file replaces the one at the path.
 */
#include "ReportOutput.h"
#include "Dialogs.h"
#include "Report.h"
#include "PdfCanvas.h"
#include "PdfDocument.h"
#include "QPainterCanvas.h"
#include "ReportPainter.h"
#include "ReportPreview.h"
#include <QFile>
#include <QSaveFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace ReportOutput {

namespace {

QPageLayout pageLayoutOf(const Report &report)
{
    // No margins, because item rectangles are measured from the paper's top-left corner and the
    // report's margins are already part of the layout.
    return QPageLayout(QPageSize(report.paper, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

Pages runOf(Report &report, const Progress &progress)
{
    // The report is captured by reference, so the returned Pages must not outlive it. Each call
    // lays the report out again from the start.
    return [&report, progress](const PageSink &sink) { return report.run(sink, progress); };
}

// Paints each page as it is handed over.
template <class Device> int paintAll(const Pages &pages, Device &device, QPainter &painter)
{
    bool first = true;
    // A single ReportPainter serves the whole run, keeping its font state across pages.
    ReportPainter painterOfRun;
    QPainterCanvas canvas(painter);
    return pages([&](const ReportPage &page) {
        // The first page is open once QPainter::begin succeeds, so newPage comes only before the
        // second and later pages.
        if (!first)
            device.newPage();
        first = false;
        painterOfRun.paintPage(page, canvas);
    });
}

enum class PdfResult { Written, Failed, NeedsQt };

// Our own writer: whole texts in embedded subsets of the report's fonts.
PdfResult writeOwnPdf(const Report &report, const Pages &pages, QIODevice &out, const QString &title)
{
    PdfDocument document(out, report.paper);
    if (!document.open())
        return PdfResult::Failed;
    PdfCanvas canvas(document, report.paper);
    ReportPainter painterOfRun;
    struct MissedGlyphs {};
    try {
        pages([&](const ReportPage &page) {
            canvas.beginPage();
            painterOfRun.paintPage(page, canvas);
            if (canvas.missedGlyphs())
                throw MissedGlyphs{}; // stop at once: the whole report goes to Qt's writer
            canvas.endPage();
        });
    } catch (const MissedGlyphs &) {
        return PdfResult::NeedsQt;
    }
    // The canvas finishes its output before the document writes its closing parts and title.
    canvas.finish();
    return document.finish(title) ? PdfResult::Written : PdfResult::Failed;
}

// Qt's writer, for the rare report with characters our fonts lack: it finds them in
// other fonts, at the price of placing every glyph by itself.
bool writeQtPdf(const Report &report, const Pages &pages, QIODevice &out, const QString &title)
{
    QPdfWriter writer(&out);
    writer.setPageLayout(pageLayoutOf(report));
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tarvelo"));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    paintAll(pages, writer, painter);
    return painter.end();
}

} // namespace

void print(Report &report, QPrinter &printer, const Progress &progress)
{
    print(report, runOf(report, progress), printer);
}

void print(const Report &report, const Pages &pages, QPrinter &printer)
{
    // Full-page mode puts the painter's origin at the paper's corner, matching the zero-margin
    // layout.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(report));
    QPainter painter;
    // When the painter cannot start on the printer, nothing is printed and no error is reported.
    if (!painter.begin(&printer))
        return;
    paintAll(pages, printer, painter);
    painter.end();
}

bool writePdf(Report &report, const QString &path, const QString &title, const Progress &progress, QString *why)
{
    return writePdf(report, runOf(report, progress), path, title, why);
}

bool writePdf(const Report &report, const Pages &pages, const QString &path, const QString &title, QString *why)
{
    // Each attempt writes a file of its own beside `path`, put in its place only when
    // complete: a failure, or a writer giving up half-way, leaves the old file as it was.
    auto attempt = [&](auto writer) -> bool {
        // QSaveFile writes beside the path and renames over it only on commit.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            if (why)
                *why = file.errorString();
            return false;
        }
        if (!writer(file)) {
            // Cancelling makes commit fail, so a writer that stopped part-way leaves no trace.
            file.cancelWriting();
            return false;
        }
        if (!file.commit()) {
            if (why)
                *why = file.errorString();
            return false;
        }
        return true;
    };
    // The result is recorded inside the lambda so the code can tell a fallback request from an I/O
    // failure. Only NeedsQt earns a second attempt, which calls pages again from the beginning.
    PdfResult result = PdfResult::Failed;
    if (attempt([&](QSaveFile &file) { return (result = writeOwnPdf(report, pages, file, title)) == PdfResult::Written; }))
        return true;
    if (result == PdfResult::NeedsQt
        && attempt([&](QSaveFile &file) { return writeQtPdf(report, pages, file, title); }))
        return true;
    // Writer failures set no text, so this generic message fills in only when nothing else
    // explained the failure.
    if (why && why->isEmpty())
        *why = QStringLiteral("erro ao escrever o arquivo");
    return false;
}

void preview(Report &report, QWidget *parent, const QString &title)
{
    auto *dialog = new ReportPreview(report, parent, title);
    Dialogs::instance().showModal(dialog);
    // showModal returns when the window closes; the dialog is then deleted at once rather than
    // left to its parent.
    delete dialog;
}

bool printOnDefaultPrinter(Report &report, QWidget *parent, const QString &title)
{
    return printOnDefaultPrinter(report, runOf(report, {}), parent, title);
}

bool printOnDefaultPrinter(const Report &report, const Pages &pages, QWidget *parent, const QString &title)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // A missing default printer shows the message and returns false without printing.
    if (info.isNull()) {
        Dialogs::instance().information(parent, kNoPrinterMessage);
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setCopyCount(1);
    print(report, pages, printer);
    return true;
}

} // namespace ReportOutput
