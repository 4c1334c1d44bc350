#pragma once
#include <QByteArray>
#include <QString>

class QColor;
class QImage;
class QPixmap;
class QWidget;

// What the programs drawing the pictures for the documentation (tests/*/screenshots.cpp)
// have in common.
namespace Screenshots {

// How long the event loop runs before a picture is taken, so that layouts, paints and
// timers are done: `rounds` passes, each followed by a wait of `waitMs` during which
// events keep flowing.
struct Settling {
    int rounds = 5;
    int waitMs = 0;
};
void settle(Settling settling = {});

// The folder named by the program's first argument, or the current folder; created when
// missing.
QString outputFolder(int argc, char **argv);

// Writes the picture to FOLDER/NAME.png, or says on stderr that it could not.
void savePicture(const QPixmap &picture, const QString &folder, const QString &name);

// Settles, then writes the widget as it draws itself (no window frame) to FOLDER/NAME.png.
void saveWidget(QWidget *w, const QString &folder, const QString &name, Settling settling = {});

// The image as the bytes of a BMP file, the form pictures are stored in.
QByteArray bitmapBytes(const QImage &image);

// A made-up shop logo: a blue disc beside the word LOJA in the given colour.
QByteArray shopLogo(const QColor &wordColour);

} // namespace Screenshots
