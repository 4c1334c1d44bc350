/*
 * Keeps a map from class name to window factory, filled with four register windows on first use
 * and extended by setFactory. create builds a window by name on its second tab, and picked asks a
 * RegisterWindow whether a row was chosen.
 */
#include "PickWindows.h"
#include "UCentroCusto.h"
#include "UCliente.h"
#include "UFornecedor.h"
#include "UProdutos.h"
#include "RegisterWindow.h"
#include <QMap>
#include <QTabWidget>

namespace PickWindows {

namespace {

QMap<QString, Factory> &factories()
{
    // Built on the first call to any of these functions, so an early setFactory still finds the
    // four defaults.
    static QMap<QString, Factory> map = [] {
        QMap<QString, Factory> m;
        m.insert(QStringLiteral("TFCentroCusto"), [](QWidget *owner) -> QWidget * { return new TFCentroCusto(owner); });
        m.insert(QStringLiteral("TFProdutos"), [](QWidget *owner) -> QWidget * { return new TFProdutos(owner); });
        m.insert(QStringLiteral("TFFornecedor"), [](QWidget *owner) -> QWidget * { return new TFFornecedor(owner); });
        m.insert(QStringLiteral("TFCliente"), [](QWidget *owner) -> QWidget * { return new TFCliente(owner); });
        return m;
    }();
    return map;
}

} // namespace

// QMap::insert replaces an existing factory of the same name.
void setFactory(const QString &className, Factory factory) { factories().insert(className, std::move(factory)); }

bool has(const QString &className) { return factories().contains(className); }

QWidget *create(const QString &className, QWidget *owner)
{
    const auto it = factories().constFind(className);
    if (it == factories().constEnd())
        return nullptr;
    QWidget *w = (*it)(owner);
    // Only a child QTabWidget named PageControl1 is switched; index 1 is its second tab.
    if (auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("PageControl1")))
        tabs->setCurrentIndex(1); // the list, to pick from
    return w;
}

bool picked(const QWidget *window)
{
    // A null window, or one that is not a RegisterWindow, counts as not picked.
    const auto *w = qobject_cast<const RegisterWindow *>(window);
    return w && w->picked();
}

} // namespace PickWindows
