#pragma once
#include <QString>
#include <functional>

class QObject;
class TDM;

// What the login window's creation does before it is shown: remembers the executable's
// folder, runs the first-run set-up when the configuration file names no database,
// creates the data module and connects both databases. A failing step is handed to
// `report` (the program shows it in the general error box, saying where to fix it) and
// start-up goes on.
namespace Startup {
using Report = std::function<void(const QString &message)>;
TDM *run(QObject *owner, const Report &report);

// Connects both databases of `dm` and prepares the business database: brings its
// definitions up to date, hashes passwords still stored as plain text and removes
// placeholder rows left by a program that crashed. Reports a failure once and returns
// false.
bool connect(TDM *dm, const Report &report);
bool connected(const TDM *dm);
}
