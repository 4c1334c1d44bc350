#pragma once
#include <QString>

namespace ProgramStart {

// Starts a program from its folder, without arguments and without waiting, as the two
// programs start each other. The child inherits none of this program's open files: an
// inherited database file would keep the embedded engine's lock on it for as long as
// the child runs, and the program started next could not open its database.
bool startDetached(const QString &program, const QString &folder);

} // namespace ProgramStart
