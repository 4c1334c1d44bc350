#pragma once
#include <QIcon>
#include <QPixmap>
#include <QString>

// The pictures compiled into the program (app/resources), by file name: "produtos.png",
// "menu/sair.png".
namespace Pictures {
QPixmap pixmap(const QString &name);
QIcon icon(const QString &name);

// The program's emblem, drawn rather than stored so it stays sharp at any size: a stack
// of cardboard boxes in a square of `side` pixels.
QPixmap emblem(int side);
} // namespace Pictures
