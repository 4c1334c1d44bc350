#pragma once
#include <QString>

// The executable's folder (ending in a separator) and the files kept in it.
namespace AppPaths {

QString exeFolder();
void setExeFolder(const QString &folder); // tests run the program "from" a temporary folder

inline QString configFile() { return exeFolder() + QStringLiteral("ConfiguracoesTARVELO.txt"); }
inline QString defaultBusinessDatabase() { return exeFolder() + QStringLiteral("TARVELO.GDB"); }
inline QString settingsDatabase() { return exeFolder() + QStringLiteral("CONFIG.GDB"); }
inline QString settingsFile() { return exeFolder() + QStringLiteral("Tarvelo.ini"); }

} // namespace AppPaths
