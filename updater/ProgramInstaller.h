#pragma once
#include <QString>

// Puts a verified program file in place of the installed one. The new file is made
// executable, the installed one stays beside it as "<name>.anterior", and the swap is a
// single rename, so the installed name always holds a whole program.
namespace ProgramInstaller {

// Returns an empty text on success, else the reason in Portuguese; on failure the
// installed program is untouched.
QString install(const QString &newFile, const QString &installed);

inline QString previousCopy(const QString &installed) { return installed + QStringLiteral(".anterior"); }

} // namespace ProgramInstaller
