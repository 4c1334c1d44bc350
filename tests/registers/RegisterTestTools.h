#pragma once
#include "DBGrid.h"
#include "RegisterWindow.h"
#include "TableCache.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// What the register tests do as a user: show a window, press keys where the focus is,
// type text, click; and what they read back.
namespace RegisterTestTools {

// Each test starts with no box shown, no answer or file name queued and no modal script.
inline void freshDialogs()
{
    scripted().clear();
    scripted().answers = {};
    scripted().fileNames = {};
    scripted().modalScripts.clear();
    scripted().modalWindows.clear();
}

inline void activate(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w);
}

// A key as the user presses it: to the focused control of the window.
inline void press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    if (!target || target->window() != window)
        target = window;
    QTest::keyClick(target, key, mods);
}

// Typed text, accented letters included.
inline void typeText(const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = QApplication::focusWidget();
        if (c.unicode() < 128)
            QTest::keyClick(target, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

inline void click(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

inline int rowCount(TestDatabase &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

inline int currentCode(RegisterWindow *w)
{
    return w->cache()->fieldByName("CODIGO")->asInteger();
}

inline bool browsing(RegisterWindow *w)
{
    return !w->editing() && w->btnNovo->isEnabled() && w->btnConsultar->isEnabled() && w->btnSair->isEnabled() &&
           !w->btnSalvar->isEnabled() && !w->btnCancelar->isEnabled();
}

inline bool editingState(RegisterWindow *w)
{
    return w->editing() && !w->btnNovo->isEnabled() && !w->btnAlterar->isEnabled() && !w->btnExcluir->isEnabled() &&
           !w->btnConsultar->isEnabled() && !w->btnSair->isEnabled() && w->btnSalvar->isEnabled() &&
           w->btnCancelar->isEnabled();
}

inline QString writeBitmap(const QTemporaryDir &dir, const QString &name, int width, int height,
                           QColor colour = QColor(200, 30, 30))
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = dir.filePath(name);
    img.save(path); // in the format of the name's extension: BMP, PNG or JPEG
    return path;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A double-click on a row of a grid, as the user makes it.
inline void doubleClickRow(DBGrid *grid, int row)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// The codes of the rows the cache shows, in their order.
inline QList<int> visibleCodes(TableCache *cache)
{
    QList<int> codes;
    const int column = cache->fieldByName("CODIGO")->index();
    for (int i = 0; i < cache->recordCount(); ++i)
        codes << cache->valueAt(i, column).toInt();
    return codes;
}

} // namespace RegisterTestTools
