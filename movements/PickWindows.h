#pragma once
#include <QString>
#include <functional>

class QWidget;

// The register windows the movement windows open to pick a product, supplier, client or
// cost centre, by class name. A window not listed leaves its pick button disabled.
namespace PickWindows {
using Factory = std::function<QWidget *(QWidget *owner)>;
void setFactory(const QString &className, Factory factory);
bool has(const QString &className);
// A new window on its list tab, owned by `owner`; nullptr when the class is not listed.
QWidget *create(const QString &className, QWidget *owner);
// The window was closed by choosing a row, not by Sair or its close box.
bool picked(const QWidget *window);
} // namespace PickWindows
