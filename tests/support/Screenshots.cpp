/*
 * Helpers shared by the programs that draw pictures for the documentation: Program prepares
 * Firebird's lock folder, builds the application object and installs scripted dialogs; settle()
 * lets pending events finish; saveWidget() and savePicture() write PNG files; shopLogo() draws a
 * made-up logo and bitmapBytes() turns it into BMP bytes.
 */
#include "Screenshots.h"
#include "FirebirdEnvironment.h"
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <cstdio>

namespace Screenshots {

Program::Program(int &argc, char **argv)
    : m_lockFolder(FirebirdEnvironment::prepareLockFolder()), m_app(argc, argv)
{
    // The address of a member is installed, so the dialogs stay valid only while this Program
    // lives.
    Dialogs::setInstance(&m_dialogs);
}

void settle(Settling settling)
{
    // With the defaults this is five processEvents() calls and no waiting; qWait keeps events
    // flowing while it waits.
    for (int i = 0; i < settling.rounds; ++i) {
        QApplication::processEvents();
        if (settling.waitMs > 0)
            QTest::qWait(settling.waitMs);
    }
}

QString outputFolder(int argc, char **argv)
{
    // The first argument is read in the local 8-bit encoding.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    return folder;
}

void savePicture(const QPixmap &picture, const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name + ".png");
    if (!picture.save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

void saveWidget(QWidget *w, const QString &folder, const QString &name, Settling settling)
{
    settle(settling);
    savePicture(w->grab(), folder, name);
}

QByteArray bitmapBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Writes into the byte array through the buffer; the bytes stay empty if the image cannot be
    // saved.
    image.save(&buffer, "BMP");
    return bytes;
}

QByteArray shopLogo(const QColor &wordColour)
{
    QImage img(240, 120, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 90, 160));
    p.setPen(Qt::NoPen);
    // A disc 80 pixels wide at the left; the word takes the area from x 100 to the right edge.
    p.drawEllipse(QRect(10, 20, 80, 80));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    p.setPen(wordColour);
    p.drawText(QRect(100, 20, 140, 80), Qt::AlignVCenter, QStringLiteral("LOJA"));
    p.end();
    return bitmapBytes(img);
}

} // namespace Screenshots
