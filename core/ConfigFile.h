#pragma once
#include <QString>

// "ConfiguracoesTARVELO.txt": its first line names the business database.
namespace ConfigFile {

// The first line exactly as stored (only its line terminator removed); empty when the
// file is empty or absent. `exists` tells which.
QString firstLine(const QString &path, bool *exists = nullptr);

// First-run set-up: rewrites the file as the single line folder + "TARVELO.GDB", with no
// line terminator. Throws DataError when the file cannot be written.
void writeDefault(const QString &path, const QString &exeFolder);

} // namespace ConfigFile
