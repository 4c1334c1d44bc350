#pragma once
#include "ScriptedDialogs.h"
#include "TarveloApplication.h"
#include <QByteArray>
#include <QString>

class QColor;
class QImage;
class QPixmap;
class QWidget;

// What the programs drawing the pictures for the documentation (tests/*/screenshots.cpp)
// have in common.
namespace Screenshots {

// What a picture program sets up before its first window: Firebird's lock folder (before
// anything opens a database), the program's application object, and scripted dialogs so
// that no box waits for a click.
class Program {
public:
    Program(int &argc, char **argv);
    ScriptedDialogs &dialogs() { return m_dialogs; }

private:
    QString m_lockFolder; // first: members are built in the order they are declared
    TarveloApplication m_app;
    ScriptedDialogs m_dialogs;
};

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
