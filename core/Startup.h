#pragma once
#include <QString>
#include <functional>

class QObject;
class TDM;

// What the login window's creation does before it is shown: remembers the executable's
// folder, runs the first-run set-up when the configuration file names no database,
// creates the data module and connects both databases. A failing step is handed to
// `report` (the program shows it in the general error box) and start-up goes on.
// Passwords still stored as plain text are hashed right after connecting.
namespace Startup {
using Report = std::function<void(const QString &message)>;
TDM *run(QObject *owner, const Report &report);
}
