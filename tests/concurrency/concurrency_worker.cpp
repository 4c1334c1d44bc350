// One workstation of the concurrency test: connects to the test's server and writes
// through a table cache, printing one line per outcome so the test can add them up.
//   concurrency_worker stock <database> <password> <count> <seed> <go-file>
//   concurrency_worker name  <database> <password> <new name> <go-file>
#include "ProcessLocale.h"
#include "Command.h"
#include "Connection.h"
#include "DataError.h"
#include "FirebirdEnvironment.h"
#include "Provider.h"
#include "TableCache.h"
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

// Prints one line to standard output and flushes it at once, so the parent reading the pipe sees
// each outcome as it happens rather than when the buffer fills.
static void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Both workers read first, say so, then wait for the test's signal so their writes overlap.
static void waitForGo(const QString &goFile)
{
    say(QStringLiteral("READ"));
    // Polls every 2 ms until the test creates the go file; there is no time limit on the wait.
    while (!QFile::exists(goFile))
        QThread::msleep(2);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ProcessLocale::keepCForLibraries();
    const QStringList a = app.arguments();
    // Counting the program name, stock mode needs seven arguments (mode, database, password,
    // count, seed, go-file) and name mode needs six, since it has no seed.
    if (a.size() < 6 || (a[1] == QLatin1String("stock") && a.size() < 7)) {
        say("usage: concurrency_worker stock|name <database> <password> <count|name> [seed] <go-file>");
        return 2;
    }
    const QString mode = a[1];
    Connection conn(QStringLiteral("W"));
    // a[2] is the database path and a[3] the password; the user is always SYSDBA.
    conn.setParams(a[2], QStringLiteral("SYSDBA"), a[3]);
    try {
        conn.open();
        if (mode == QLatin1String("stock")) {
            TableCommand command(&conn, QStringLiteral("TPRODUTO"), {"CODIGO", "ESTOQUEATUAL"});
            Provider provider(&conn, QStringLiteral("TPRODUTO"));
            provider.addCounterColumn(QStringLiteral("ESTOQUEATUAL"));
            TableCache cache(QStringLiteral("TBPRODUTOS"));
            cache.setCommand(&command);
            cache.setProvider(&provider);
            cache.open();
            const int count = a[4].toInt();
            // A fixed seed per worker makes its sequence of deltas repeatable from run to run.
            QRandomGenerator random(a[5].toUInt());
            waitForGo(a[6]);
            Field *stock = cache.fieldByName(QStringLiteral("ESTOQUEATUAL"));
            for (int i = 0; i < count; ++i) {
                // bounded(1, 10) yields 1 to 9, and a coin flip negates half of them, so a delta
                // is -9..-1 or 1..9, never 0.
                int delta = random.bounded(1, 10);
                if (random.bounded(2) == 0)
                    delta = -delta;
                try {
                    // Reopens the cache if it is no longer active, so one failed posting does not
                    // stop the remaining ones.
                    if (!cache.isActive())
                        cache.open();
                    cache.locate(QStringLiteral("CODIGO"), 1);
                    stock->setAsFloat(stock->asFloat() + delta);
                    cache.post();
                    cache.applyUpdates(0);
                    say(QStringLiteral("APPLIED %1").arg(delta));
                } catch (const DataError &e) {
                    say(QStringLiteral("FAILED %1").arg(e.message().simplified()));
                }
            }
        } else {
            TableCommand command(&conn, QStringLiteral("TCLIENTE"));
            Provider provider(&conn, QStringLiteral("TCLIENTE"));
            TableCache cache(QStringLiteral("TBCLIENTE"));
            cache.setCommand(&command);
            cache.setProvider(&provider);
            cache.open();
            // Client 1 is located before READ is printed, so both workers hold the row as first
            // read when their writes start.
            cache.locate(QStringLiteral("CODIGO"), 1);
            waitForGo(a[5]);
            cache.fieldByName(QStringLiteral("NOME"))->setAsString(a[4]);
            cache.post();
            try {
                cache.applyUpdates(0);
                say(QStringLiteral("SAVED"));
            } catch (const DataError &e) {
                say(QStringLiteral("REFUSED %1").arg(e.message().simplified()));
            }
            // After a save or a refusal, client 1 is located again and the name the cache now
            // holds is printed.
            cache.locate(QStringLiteral("CODIGO"), 1);
            say(QStringLiteral("SHOWS %1").arg(cache.fieldByName(QStringLiteral("NOME"))->asString()));
        }
    } catch (const DataError &e) {
        say(QStringLiteral("FAILED %1").arg(e.message().simplified()));
        return 1;
    }
    return 0;
}
