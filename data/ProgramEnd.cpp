#include "ProgramEnd.h"
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QThread>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <ibase.h>
#include <thread>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_ending = 0;

// Signal context: only write() is allowed, so the signal number goes through a pipe to
// the interface thread.
void forward(int signal)
{
    const char c = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &c, 1);
}

// The engine asks before it shuts itself down on a signal of its own catching: refused,
// the program ends in its own way.
int refuseEngineShutdown(const int reason, const int, void *)
{
    if (reason != fb_shutrsn_signal)
        return 0;
    forward(SIGTERM);
    return 1;
}

// Qt ends the process with exit() when the display connection breaks, just after it
// warns about it: the warning is the moment to end as for a signal, while everything is
// still in place.
QtMessageHandler g_previousHandler = nullptr;

void watchMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_previousHandler(type, context, text);
    if (g_ending || type != QtWarningMsg || !QCoreApplication::instance()
        || QThread::currentThread() != qApp->thread())
        return;
    if (text.startsWith(QLatin1String("The X11 connection broke"))
        || text.startsWith(QLatin1String("The Wayland connection broke")))
        ProgramEnd::instance().endNow(1);
}

// Any other exit() from inside the event loop: Qt is half torn down by now, so nothing
// can be undone here (an unsaved placeholder row is removed at the next start), but the
// engine's own exit handler, which can spin for minutes holding the database file, does
// not run. A normal end leaves the event loop first.
void atExit()
{
    if (g_ending || !QCoreApplication::instance() || QThread::currentThread() != qApp->thread()
        || QThread::currentThread()->loopLevel() == 0)
        return;
    ::_exit(1);
}

} // namespace

ProgramEnd &ProgramEnd::instance()
{
    static ProgramEnd one;
    return one;
}

void ProgramEnd::install()
{
    if (m_notifier || ::pipe(g_pipe) != 0)
        return;
    for (int fd : g_pipe)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ProgramEnd::signalArrived);

    ISC_STATUS_ARRAY status;
    fb_shutdown_callback(status, refuseEngineShutdown, fb_shut_confirmation, nullptr);
    reclaimSignals();
    g_previousHandler = qInstallMessageHandler(watchMessages);
    std::atexit(atExit);
}

void ProgramEnd::reclaimSignals()
{
    if (!m_notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = forward;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

void ProgramEnd::signalArrived()
{
    char c = 0;
    const ssize_t n = ::read(g_pipe[0], &c, 1);
    endNow(n == 1 ? 128 + c : 1);
}

void ProgramEnd::endNow(int exitCode)
{
    if (g_ending)
        ::_exit(exitCode); // a second request while ending: the first one is stuck
    g_ending = 1;
    // Whatever hangs below (a server that no longer answers, the engine taking its time
    // to let go of a file), the process ends within 2 s; a transaction not rolled back
    // by then is undone by the engine as after a crash.
    std::thread([exitCode] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1900));
        ::_exit(exitCode);
    }).detach();
    m_notifier->setEnabled(false);
    emit ending();
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString &name : names)
        if (QSqlDatabase db = QSqlDatabase::database(name, false); db.isValid() && db.isOpen())
            db.rollback();
    for (const QString &name : names)
        if (QSqlDatabase db = QSqlDatabase::database(name, false); db.isValid() && db.isOpen())
            db.close();
    // Nothing else runs: not the engine's exit handler, not the windows' destructors.
    ::_exit(exitCode);
}
