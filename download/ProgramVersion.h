#pragma once
#include <QString>

// The version compiled into a program. It is also stored in the program file as the text
// "TARVELO_VERSAO=<version>" followed by a zero byte, so the updater and the publishing
// tool can read the version of a program file without running it.
#define TARVELO_VERSION_MARKER(version) "TARVELO_VERSAO=" version

namespace ProgramVersion {

// The version of the running program.
QString current();
// The version stored in the program file at `path`; empty when the file is missing or
// holds no version.
QString ofFile(const QString &path);

} // namespace ProgramVersion
