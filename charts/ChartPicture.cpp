#include "ChartPicture.h"
#include "DataError.h"
#include "Dialogs.h"
#include <QChartView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace ChartPicture {

void paint(QChartView *view, QPainter *painter, const QRectF &target)
{
    const QSizeF size = view->size();
    QRectF fitted = target;
    if (size.width() > 0 && size.height() > 0) {
        const QSizeF scaled = size.scaled(target.size(), Qt::KeepAspectRatio);
        fitted = QRectF(target.topLeft(), scaled);
        fitted.moveCenter(QPointF(target.center().x(), target.top() + scaled.height() / 2));
    }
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
    if (!painter.isActive())
        return;
    // The painter's origin is the corner of the printable area.
    paint(view, &painter, QRectF(0, 0, printer->width(), printer->height()));
}

QImage image(QChartView *view)
{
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
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [view](QPrinter *p) { print(view, p); });
    Dialogs::instance().showModal(dialog);
    delete dialog;
    view->viewport()->update();
}

QString bitmapName(const QString &chosen)
{
    return chosen.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) ? chosen : chosen + QStringLiteral(".bmp");
}

bool saveBitmap(QChartView *view, QWidget *parent, const QString &caption)
{
    const QString chosen = Dialogs::instance().saveFileName(parent, caption, QStringLiteral("Bitmaps (*.bmp)"));
    if (chosen.isEmpty())
        return false;
    const QString name = bitmapName(chosen);
    if (!image(view).save(name, "BMP"))
        throw DataError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(name));
    return true;
}

} // namespace ChartPicture
