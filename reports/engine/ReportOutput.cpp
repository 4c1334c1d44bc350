#include "ReportOutput.h"
#include "Dialogs.h"
#include "Report.h"
#include "ReportFiles.h"
#include <QDir>
#include "PdfCanvas.h"
#include "PdfDocument.h"
#include "QPainterCanvas.h"
#include "ReportPainter.h"
#include <QAction>
#include <QFile>
#include <QSaveFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>

namespace ReportOutput {

namespace {

QPageLayout pageLayoutOf(const Report &report)
{
    return QPageLayout(QPageSize(report.paper, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

// Paints each page as the report hands it over.
template <class Device> int paintAll(Report &report, Device &device, QPainter &painter, const Progress &progress)
{
    bool first = true;
    ReportPainter painterOfRun;
    QPainterCanvas canvas(painter);
    return report.run(
        [&](const ReportPage &page) {
            if (!first)
                device.newPage();
            first = false;
            painterOfRun.paintPage(page, canvas);
        },
        progress);
}

enum class PdfResult { Written, Failed, NeedsQt };

// Our own writer: whole texts in embedded subsets of the report's fonts.
PdfResult writeOwnPdf(Report &report, QIODevice &out, const QString &title, const Progress &progress)
{
    PdfDocument document(out, report.paper);
    if (!document.open())
        return PdfResult::Failed;
    PdfCanvas canvas(document, report.paper);
    ReportPainter painterOfRun;
    struct MissedGlyphs {};
    try {
        report.run(
            [&](const ReportPage &page) {
                canvas.beginPage();
                painterOfRun.paintPage(page, canvas);
                if (canvas.missedGlyphs())
                    throw MissedGlyphs{}; // stop at once: the whole report goes to Qt's writer
                canvas.endPage();
            },
            progress);
    } catch (const MissedGlyphs &) {
        return PdfResult::NeedsQt;
    }
    canvas.finish();
    return document.finish(title) ? PdfResult::Written : PdfResult::Failed;
}

// Qt's writer, for the rare report with characters our fonts lack: it finds them in
// other fonts, at the price of placing every glyph by itself.
bool writeQtPdf(Report &report, QIODevice &out, const QString &title, const Progress &progress)
{
    QPdfWriter writer(&out);
    writer.setPageLayout(pageLayoutOf(report));
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tarvelo"));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    paintAll(report, writer, painter, progress);
    return painter.end();
}

} // namespace

void print(Report &report, QPrinter &printer, const Progress &progress)
{
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(report));
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    paintAll(report, printer, painter, progress);
    painter.end();
}

bool writePdf(Report &report, const QString &path, const QString &title, const Progress &progress, QString *why)
{
    // Each attempt writes a file of its own beside `path`, put in its place only when
    // complete: a failure, or a writer giving up half-way, leaves the old file as it was.
    auto attempt = [&](auto writer) -> bool {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            if (why)
                *why = file.errorString();
            return false;
        }
        if (!writer(file)) {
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
    PdfResult result = PdfResult::Failed;
    if (attempt([&](QSaveFile &file) { return (result = writeOwnPdf(report, file, title, progress)) == PdfResult::Written; }))
        return true;
    if (result == PdfResult::NeedsQt
        && attempt([&](QSaveFile &file) { return writeQtPdf(report, file, title, progress); }))
        return true;
    if (why && why->isEmpty())
        *why = QStringLiteral("erro ao escrever o arquivo");
    return false;
}

void preview(Report &report, QWidget *parent, const QString &title)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setPageLayout(pageLayoutOf(report));
    auto *dialog = new QPrintPreviewDialog(&printer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowTitle(title);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [&report](QPrinter *p) { print(report, *p); });
    if (auto *bar = dialog->findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *save = bar->addAction(QStringLiteral("Salvar PDF"));
        save->setObjectName(QStringLiteral("actSalvarPdf"));
        QObject::connect(save, &QAction::triggered, dialog, [&report, dialog, title] {
            QDir().mkpath(ReportFiles::folder());
            QString path = Dialogs::instance().saveFileName(dialog, QStringLiteral("Salvar relatório em PDF"),
                                                            QStringLiteral("PDF (*.pdf)"),
                                                            ReportFiles::newFilePath(title, QStringLiteral(".pdf")));
            if (path.isEmpty())
                return;
            if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                path += QLatin1String(".pdf");
            QString why;
            if (!writePdf(report, path, title, {}, &why))
                Dialogs::instance().error(
                    dialog, QStringLiteral("Não foi possível gravar o arquivo %1 (%2). Nenhum arquivo foi alterado.")
                                .arg(path, why));
        });
    }
    Dialogs::instance().showModal(dialog);
    delete dialog;
}

bool printOnDefaultPrinter(Report &report, QWidget *parent, const QString &title)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        Dialogs::instance().information(parent, kNoPrinterMessage);
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setCopyCount(1);
    print(report, printer);
    return true;
}

} // namespace ReportOutput
