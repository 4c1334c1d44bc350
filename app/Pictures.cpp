#include "Pictures.h"

// Outside any namespace, as Q_INIT_RESOURCE requires; the resources live in a static
// library, so nothing else would pull them into the program.
static void initResources() { Q_INIT_RESOURCE(tarvelo_app); }

namespace Pictures {

static QString path(const QString &name)
{
    static const bool ready = (initResources(), true);
    Q_UNUSED(ready)
    return QStringLiteral(":/tarvelo/") + name;
}

QPixmap pixmap(const QString &name) { return QPixmap(path(name)); }
QIcon icon(const QString &name) { return QIcon(path(name)); }

} // namespace Pictures
