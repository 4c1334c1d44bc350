/*
 * Holds the executable folder, cleaned and ending in '/', that every path in AppPaths is built on.
 */
#include "AppPaths.h"
#include <QCoreApplication>
#include <QDir>

namespace AppPaths {

static QString g_folder;

QString exeFolder()
{
    // Empty means not set yet, so the first call takes the application's folder.
    if (g_folder.isEmpty())
        setExeFolder(QCoreApplication::applicationDirPath());
    return g_folder;
}

void setExeFolder(const QString &folder)
{
    g_folder = QDir::cleanPath(folder);
    if (!g_folder.endsWith('/'))
        g_folder += '/';
}

} // namespace AppPaths
