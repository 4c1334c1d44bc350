#pragma once

class QObject;
class TDM;

// What the login window's creation does before it is shown: remembers the executable's
// folder, runs the first-run set-up when the configuration file names no database,
// creates the data module and connects both databases. A failing step is shown in the
// general error box and start-up goes on. Passwords still stored as plain text are
// hashed right after connecting.
namespace Startup {
TDM *run(QObject *owner);
}
