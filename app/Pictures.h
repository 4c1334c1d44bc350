#pragma once
#include <QIcon>
#include <QPixmap>
#include <QString>

// The pictures compiled into the program (app/resources), by file name: "produtos.png",
// "menu/sair.png".
namespace Pictures {
QPixmap pixmap(const QString &name);
QIcon icon(const QString &name);
} // namespace Pictures
