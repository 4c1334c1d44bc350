#pragma once
#include <QString>

// Checks that a database file can be trusted as a copy of this system's database. Each
// answers an empty text when the file passes, else the reason in Portuguese.
namespace DatabaseCheck {

// The engine's full validation, read-only (`gfix -v -full -n`), in a process of its own.
QString validate(const QString &path);

// The business tables this program works on are all present.
QString businessTables(const QString &path, const QString &password);

} // namespace DatabaseCheck
