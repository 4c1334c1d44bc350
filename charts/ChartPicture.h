#pragma once
#include <QImage>
#include <QString>

class QChartView;
class QIODevice;
class QPainter;
class QPrinter;
class QRectF;
class QWidget;

// Drawing a chart away from the screen: one paint routine serves the print preview, the
// printer, PDF files and the saved pictures, so all show what the screen shows.
namespace ChartPicture {

// Paints the chart, scaled to fit `target` with its proportions kept, on white.
void paint(QChartView *view, QPainter *painter, const QRectF &target);
void print(QChartView *view, QPrinter *printer);
// The chart at its current size on white.
QImage image(QChartView *view);

// The print preview window of the chart, shown modally through the dialogs interface.
void preview(QChartView *view, QWidget *parent);

// The formats a chart is saved in; PNG first, the default.
enum class Format { Png, Pdf, Bmp };
inline const QString kFilters = QStringLiteral("Imagem PNG (*.png);;Documento PDF (*.pdf);;Bitmap (*.bmp)");

// The file a chosen name stands for: a name ending in ".png", ".pdf" or ".bmp" (any case)
// keeps it and is saved in that format; any other name gets the extension of the chosen
// filter (PNG when none).
struct Target {
    QString path;
    Format format;
};
Target targetOf(const QString &chosen, const QString &selectedFilter);

// Writes the chart in `format` to `device`; false when it could not.
bool write(QChartView *view, Format format, QIODevice *device);
// Asks for a file name and writes the chart there. The old file stays as it was until the
// new one is complete. False when the user gave up; throws DataError when the file
// cannot be written.
bool save(QChartView *view, QWidget *parent, const QString &caption);

} // namespace ChartPicture
