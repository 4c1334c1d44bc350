#pragma once
#include <QObject>

class QSocketNotifier;

// The program's own answer to being ended from outside: SIGTERM (end task, system
// shutdown), SIGHUP (logout, terminal closed), SIGINT (Ctrl+C) and the display going
// away. Left to the embedded engine, a signal shuts the engine down under the running
// program, and a lost display ends the process inside the engine's own shutdown. Here
// each of them ends the program the same way: the windows drop the edit in progress as
// Cancelar does (a placeholder row is deleted), every open transaction is rolled back,
// every connection is closed and the process ends, within 2 seconds whatever hangs, so
// the database file is free at once.
class ProgramEnd : public QObject {
    Q_OBJECT
public:
    static ProgramEnd &instance();

    // Takes the signals over and watches for the display going away; call it once the
    // application object exists, before the first connection. Until the program's own
    // handlers are back (reclaimSignals()), a signal the engine catches is refused to the
    // engine and handed over here.
    void install();
    // The engine puts its own handlers in place when it first attaches a database: after
    // the first connection, the program takes the signals back.
    void reclaimSignals();
    bool installed() const { return m_notifier != nullptr; }

    // Ends the process now, after the steps above.
    [[noreturn]] void endNow(int exitCode);

signals:
    // The program is about to end: a window with an edit in progress cancels it.
    void ending();

private:
    ProgramEnd() = default;
    void signalArrived();
    QSocketNotifier *m_notifier = nullptr;
};
