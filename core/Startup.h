#pragma once
#include <QString>

class QObject;
class TDM;

// What the login window's creation does before it is shown: remembers the executable's
// folder, runs the first-run set-up when the configuration file names no database,
// creates the data module and connects both databases. A failing step is shown in the
// general error box (saying where to fix it) and start-up goes on.
namespace Startup {
TDM *run(QObject *owner);

// Connects both databases of `dm` and prepares the business database: brings its
// definitions up to date, hashes passwords still stored as plain text and removes
// placeholder rows left by a program that crashed. Reports a failure once and returns
// false.
bool connect(TDM *dm);
bool connected(const TDM *dm);
}
