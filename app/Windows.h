#pragma once
#include "PasswordHash.h"
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

// Small helpers the windows of the application core share.
namespace Windows {

// Centres a window on the screen it will appear on (its size must be final).
inline void centreOnScreen(QWidget *w)
{
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

// White client area, as the login, password and About windows have.
inline void whiteBackground(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// A title bar with the system menu and, when asked, the minimise button only.
inline Qt::WindowFlags fixedWindowFlags(bool minimise)
{
    Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                        | Qt::WindowCloseButtonHint;
    if (minimise)
        f |= Qt::WindowMinimizeButtonHint;
    return f;
}

// A password box: the platform's mask character. It cuts nothing: a box that stopped at
// the limit would take a longer password as its first characters without a word, so a
// password too long is refused with a message where it is saved.
inline void passwordBox(QLineEdit *e) { e->setEchoMode(QLineEdit::Password); }

} // namespace Windows
