#pragma once
#include <QImage>
#include <QString>

class QChartView;
class QPainter;
class QPrinter;
class QRectF;
class QWidget;

// Drawing a chart away from the screen: one paint routine serves the print preview, the
// printer, PDF files and the saved bitmap, so all show what the screen shows.
namespace ChartPicture {

// Paints the chart, scaled to fit `target` with its proportions kept, on white.
void paint(QChartView *view, QPainter *painter, const QRectF &target);
void print(QChartView *view, QPrinter *printer);
// The chart at its current size on white.
QImage image(QChartView *view);

// The print preview window of the chart, shown modally through the dialogs interface.
void preview(QChartView *view, QWidget *parent);

// A chosen file name with ".bmp" added unless it ends in it already (any case).
QString bitmapName(const QString &chosen);
// Asks for a file name (caption, "Bitmaps (*.bmp)") and writes the chart as BMP. False
// when the user gave up; throws DataError when the file cannot be written.
bool saveBitmap(QChartView *view, QWidget *parent, const QString &caption);

} // namespace ChartPicture
