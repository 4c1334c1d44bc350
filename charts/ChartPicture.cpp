/*
 * Draws a QChartView's scene away from the screen through one routine, paint, which fits the
 * view's proportions into a target rectangle on white. print, image and write open a painter on
 * their own device (printer, image, or an in-memory PDF) and call paint. save asks for a name,
 * picks path and format with targetOf, writes through a QSaveFile and throws DataError when any
 * step fails.
 */
#include "ChartPicture.h"
#include "DataError.h"
#include "Dialogs.h"
#include <QBuffer>
#include <QChartView>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace ChartPicture {

void paint(QChartView *view, QPainter *painter, const QRectF &target)
{
    const QSizeF size = view->size();
    QRectF fitted = target;
    // An empty view size uses the whole target as is; otherwise an 800×400 view in a 1000×1000
    // target becomes 1000×500, centred across and aligned to the top.
    if (size.width() > 0 && size.height() > 0) {
        const QSizeF scaled = size.scaled(target.size(), Qt::KeepAspectRatio);
        fitted = QRectF(target.topLeft(), scaled);
        fitted.moveCenter(QPointF(target.center().x(), target.top() + scaled.height() / 2));
    }
    // save and restore leave the caller's painter without the render hints set here.
    painter->save();
    painter->fillRect(fitted, Qt::white);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    view->scene()->render(painter, fitted, view->sceneRect(), Qt::KeepAspectRatio);
    painter->restore();
}

void print(QChartView *view, QPrinter *printer)
{
    QPainter painter(printer);
    // Nothing is drawn when the painter cannot start on the printer.
    if (!painter.isActive())
        return;
    // The painter's origin is the corner of the printable area.
    paint(view, &painter, QRectF(0, 0, printer->width(), printer->height()));
}

QImage image(QChartView *view)
{
    // RGB32 has no alpha, so the white fill gives the picture its background.
    QImage out(view->size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    paint(view, &painter, QRectF(QPointF(0, 0), QSizeF(view->size())));
    return out;
}

void preview(QChartView *view, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    auto *dialog = new QPrintPreviewDialog(&printer, parent);
    // Not deleted on close, because it is deleted here once showModal returns, while `printer`,
    // which it paints into, is still in scope.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [view](QPrinter *p) { print(view, p); });
    Dialogs::instance().showModal(dialog);
    delete dialog;
    view->viewport()->update();
}

Target targetOf(const QString &chosen, const QString &selectedFilter)
{
    // The name's own extension wins over the filter: "vendas.PDF" with the PNG filter stays a PDF,
    // "vendas" with the PDF filter becomes "vendas.pdf", and "vendas" with no matching filter
    // becomes "vendas.png".
    static const struct { const char *suffix; Format format; } known[] = {
        {".png", Format::Png}, {".pdf", Format::Pdf}, {".bmp", Format::Bmp}};
    for (const auto &k : known)
        if (chosen.endsWith(QLatin1String(k.suffix), Qt::CaseInsensitive))
            return {chosen, k.format};
    for (const auto &k : known)
        if (selectedFilter.contains(QLatin1Char('*') + QLatin1String(k.suffix), Qt::CaseInsensitive))
            return {chosen + QLatin1String(k.suffix), k.format};
    return {chosen + QStringLiteral(".png"), Format::Png};
}

bool write(QChartView *view, Format format, QIODevice *device)
{
    if (format == Format::Png)
        return image(view).save(device, "PNG");
    if (format == Format::Bmp)
        return image(view).save(device, "BMP");
    // A page of the chart's own proportions, at the screen's size in points, as vectors.
    // Made in memory: Qt's writer closes its device at the end, which a QSaveFile forbids.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setCreator(QStringLiteral("Tarvelo"));
    // At 72 dpi one point is one device unit, so an 800×400 view gives an 800×400-point page, and
    // paint fills it without scaling.
    pdf.setResolution(72);
    pdf.setPageMargins(QMarginsF());
    pdf.setPageSize(QPageSize(QSizeF(view->size()), QPageSize::Point, QString(), QPageSize::ExactMatch));
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    paint(view, &painter, QRectF(0, 0, pdf.width(), pdf.height()));
    if (!painter.end())
        return false;
    // True only when the whole PDF reached the device in one write.
    return device->write(buffer.data()) == buffer.size();
}

bool save(QChartView *view, QWidget *parent, const QString &caption)
{
    QString filter;
    const QString chosen = Dialogs::instance().saveFileName(parent, caption, kFilters, QString(), &filter);
    // An empty name means the dialog was closed without a choice; nothing is written.
    if (chosen.isEmpty())
        return false;
    const Target target = targetOf(chosen, filter);
    // Written beside the old file and put in its place only when complete.
    QSaveFile file(target.path);
    if (!file.open(QIODevice::WriteOnly) || !write(view, target.format, &file) || !file.commit()) {
        // Drops the partly written temporary file, so the file already at that path stays as it
        // was.
        file.cancelWriting();
        throw DataError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(target.path));
    }
    return true;
}

} // namespace ChartPicture
