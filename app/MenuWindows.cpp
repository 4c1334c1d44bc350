#include "MenuWindows.h"
#include "UMenu.h"
#include "USobre.h"

namespace MenuWindows {

namespace {

template <class W>
void add(const char *className)
{
    const QString name = QString::fromLatin1(className);
    if (!TFMenu::hasWindowFactory(name))
        TFMenu::setWindowFactory(name, [](QWidget *owner) -> QWidget * { return new W(owner); });
}

} // namespace

void registerDefaults()
{
    add<TFSobre>("TFSobre");
}

} // namespace MenuWindows
