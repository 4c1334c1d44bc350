// movements_fault_probe [COUNT]: two workstations (posters in "user" mode) post on 20
// products through a private Firebird server while faults strike: one workstation is
// killed in the middle of its postings three times and started again, the database's
// disk fills up and is freed again, and the server is restarted during postings.
// Afterwards: every product's stock must equal its start plus its movements, every
// posting a workstation was told was saved must be there once, and the database must
// validate. Prints what the workstations were told. Needs root (a tmpfs of its own, the
// server running as the user firebird). Exit status 0 when everything held.
#include "Command.h"
#include "Connection.h"
#include "DataError.h"
#include "FirebirdEnvironment.h"
#include "Placeholders.h"
#include "PrivateFirebirdServer.h"
#include "ProcessLocale.h"
#include "TestDatabase.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>
#include <memory>

namespace {

// Number of products seeded with ids 1 to 20 and passed to each poster as its PRODUCTS argument,
// so the workstations post only on these rows.
constexpr int kProducts = 20;
// Every seeded product's ESTOQUEATUAL; the stock check at the end expects this value plus entries
// minus exits.
constexpr double kStartStock = 1000;

// Flushes after each line so a message is out before the next fault strikes, even when stdout is
// buffered.
void say(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Keeps the event loop turning in 50 ms slices with 20 ms sleeps in between, so the workstations'
// QProcess objects can update their state while the probe waits; a plain sleep would process no
// events.
void waitMs(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

// One poster in "user" mode. Its stdout and stderr both append to one log, so every run after a
// kill adds to the same file and the parse at the end sees the lines of all runs.
struct Workstation {
    QString name, log;
    std::unique_ptr<QProcess> process;
    // Counts starts and feeds the seed name.size() * 100 + runs: A gets 101, 102, 103 and 104 over
    // its four runs and BB gets 201, so each run draws a different random sequence.
    int runs = 0;

    void start(const QString &remote, const QString &password, int postings)
    {
        // A fresh QProcess for each start; assigning it destroys the one that was killed.
        process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The poster reads the SYSDBA password from ISC_PASSWORD.
        env.insert(QStringLiteral("ISC_PASSWORD"), password);
        process->setProcessEnvironment(env);
        // Append, not truncate, so a restart keeps what the earlier runs printed.
        process->setStandardOutputFile(log, QIODevice::Append);
        process->setStandardErrorFile(log, QIODevice::Append);
        ++runs;
        process->start(QStringLiteral(POSTER_PATH),
                       {remote, QString::number(postings), QString::number(name.size() * 100 + runs),
                        QString::number(kProducts), QStringLiteral("-"), QStringLiteral("user")});
        process->waitForStarted();
    }
    // QProcess::kill ends the poster without letting it commit or roll back. The wait of up to 10
    // s keeps the next start from overlapping the dying process.
    void kill()
    {
        process->kill();
        process->waitForFinished(10000);
    }
};

// Writes a filler until the disk has no byte left.
void fillDisk(const QString &folder)
{
    // The filler lives on the tmpfs beside the database; main removes it to free the disk.
    QFile filler(folder + QStringLiteral("/filler"));
    filler.open(QIODevice::WriteOnly);
    const QByteArray block(4096, 'x');
    // Flushing after each 4096-byte block makes a full disk show up as a short write or a failed
    // flush here. The loop stops at the first of these.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
}

} // namespace

int main(int argc, char **argv)
{
    // QProcess and the waits need the application object.
    QCoreApplication app(argc, argv);
    ProcessLocale::keepCForLibraries();
    FirebirdEnvironment::prepareLockFolder();
    // Entries and exits per workstation run: enough to go on past the last fault.
    const int postings = argc > 1 ? QByteArray(argv[1]).toInt() : 3000;

    // Setup failures return 2, so they are told apart from a failed check, which returns 1.
    PrivateFirebirdServer server;
    if (!server.start()) {
        say(server.error());
        return 2;
    }
    // The database on a small disk of its own: 6 MB beyond the template.
    const QString disk = server.databaseFolder() + QStringLiteral("disk");
    QDir().mkpath(disk);
    // Template size in whole MiB, rounded down, plus 6 MiB, back in bytes. A 13.4 MB template
    // gives 19 MiB, which is 19922944 bytes, leaving a little under 6 MiB of room to grow.
    const qint64 size = (QFileInfo(TestDatabase::businessTemplate()).size() / (1024 * 1024) + 6) * 1024 * 1024;
    // Mounting a tmpfs needs root; any nonzero status ends the probe with 2.
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                     QStringLiteral("size=%1").arg(size), QStringLiteral("tmpfs"), disk})
        != 0) {
        say(QStringLiteral("cannot mount a small file system (needs root)"));
        return 2;
    }
    // Unmounts on every return after this point, including the error return after a failed
    // restart; -l detaches even while the server still holds the file open.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), path}); }
    } unmount{disk};
    const QString file = disk + QStringLiteral("/TARVELO.GDB");
    // chown follows the copy so the server, running as firebird, can write the database file.
    QFile::copy(TestDatabase::businessTemplate(), file);
    QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("firebird:firebird"), disk});
    const QString remote = server.remotePath(file);

    // This attachment seeds the products and is closed before the faults. It is opened again only
    // for the checks after the server restart.
    Connection check(QStringLiteral("probe"));
    check.setParams(remote, QStringLiteral("SYSDBA"), server.password());
    for (int p = 1; p <= kProducts; ++p)
        Query(&check, {QStringLiteral("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL) VALUES (%1, 'P%1', %2)")
                           .arg(p)
                           .arg(kStartStock)})
            .exec();
    check.close();

    QTemporaryDir logs(QDir::tempPath() + QStringLiteral("/tarvelo-probe-XXXXXX"));
    logs.setAutoRemove(false); // what each workstation printed, for a closer look
    say(QStringLiteral("workstation logs in %1").arg(logs.path()));
    // Only the name's length matters for the seed; left(1) gives the letter in messages, so "BB"
    // prints as B.
    Workstation a{QStringLiteral("A"), logs.filePath(QStringLiteral("a.log")), nullptr, 0};
    Workstation b{QStringLiteral("BB"), logs.filePath(QStringLiteral("b.log")), nullptr, 0};
    a.start(remote, server.password(), postings);
    b.start(remote, server.password(), postings);
    QElapsedTimer clock;
    clock.start();
    // Seconds since the workstations started, with one decimal: 4523 ms prints as "4.5 s".
    auto when = [&] { return QStringLiteral("%1 s").arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1); };

    // A workstation killed mid-posting, three times, and started again each time.
    for (int kill = 0; kill < 3; ++kill) {
        // A random wait of 1500 to 2999 ms, so the three kills land at different points of a
        // posting.
        waitMs(1500 + int(QRandomGenerator::global()->bounded(1500)));
        say(QStringLiteral("%1: workstation A killed").arg(when()));
        a.kill();
        a.start(remote, server.password(), postings);
    }
    // The disk full for a few seconds.
    waitMs(1500);
    // Fills the disk while both workstations post. The database cannot grow until the filler is
    // removed; posters in "user" mode print the refusal and retry every 300 ms.
    fillDisk(disk);
    // Compared with the size printed 10 s later, this shows whether the file grew while the disk
    // was full.
    const qint64 sizeWhenFull = QFileInfo(file).size();
    say(QStringLiteral("%1: disk full (database %2 KB)").arg(when()).arg(sizeWhenFull / 1024));
    waitMs(10000);
    say(QStringLiteral("%1: database %2 KB; disk freed").arg(when()).arg(QFileInfo(file).size() / 1024));
    QFile::remove(disk + QStringLiteral("/filler"));

    // The server restarted while both post.
    waitMs(2000);
    say(QStringLiteral("%1: server stopped").arg(when()));
    // Stopping the server drops both workstations' attachments in mid-posting.
    server.stop();
    waitMs(1000);
    if (!server.start()) {
        say(server.error());
        return 2;
    }
    say(QStringLiteral("%1: server started again").arg(when()));
    bool good = true;
    for (Workstation *w : {&a, &b}) {
        // A workstation still running gets five minutes to finish. One that does not is killed and
        // fails the probe, and so does a nonzero exit status: the poster returns 1 on a refusal or
        // error it gave up on.
        if (w->process->state() != QProcess::NotRunning && !w->process->waitForFinished(300000)) {
            say(QStringLiteral("workstation %1 did not finish").arg(w->name.left(1)));
            w->kill();
            good = false;
        } else if (w->process->exitCode() != 0) {
            say(QStringLiteral("workstation %1 ended with status %2").arg(w->name.left(1)).arg(w->process->exitCode()));
            good = false;
        }
    }
    say(QStringLiteral("%1: both workstations done").arg(when()));

    // What the workstations were told, and the postings they were told went in.
    QList<int> posted;
    // "told: " messages are cut at "Detalhes:" so the same refusal with different details counts
    // as one key. Other non-empty lines, stderr included, are keyed with the workstation's letter.
    QMap<QString, int> told;
    for (Workstation *w : {&a, &b}) {
        QFile f(w->log);
        f.open(QIODevice::ReadOnly);
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.startsWith("posted "))
                posted << line.mid(7).toInt();
            else if (line.startsWith("told: "))
                ++told[QString::fromUtf8(line.mid(6)).section(QStringLiteral("Detalhes:"), 0, 0).trimmed()];
            else if (!line.trimmed().isEmpty())
                ++told[QStringLiteral("(%1) %2").arg(w->name.left(1), QString::fromUtf8(line))];
        }
    }
    // QMap iterates in key order, so the messages print sorted with their counts.
    for (auto it = told.cbegin(); it != told.cend(); ++it)
        say(QStringLiteral("told %1x: %2").arg(it.value()).arg(it.key()));

    check.open();
    auto scalar = [&](const QString &sql) { return Query(&check, {sql}).scalar(); };
    // COALESCE makes a product without movements compare with 1000 alone instead of with NULL,
    // which would drop it from the count.
    const int wrongStock = scalar(QStringLiteral(
                                      "SELECT COUNT(*) FROM TPRODUTO P WHERE P.ESTOQUEATUAL <> %1 + COALESCE((SELECT "
                                      "SUM(CASE M.TIPO WHEN 'ENTRADA' THEN M.QUANTIDADE ELSE -M.QUANTIDADE END) FROM "
                                      "TMOVIMENTACAO M WHERE M.PRODUTO = P.CODIGO), 0)")
                                      .arg(kStartStock))
                               .toInt();
    // Placeholders have a null PRODUTO, so only real movements are counted.
    const int stored = scalar(QStringLiteral("SELECT COUNT(*) FROM TMOVIMENTACAO WHERE PRODUTO IS NOT NULL")).toInt();
    int missing = 0;
    // A confirmed code counts as missing unless exactly one real movement carries it.
    for (int code : std::as_const(posted))
        if (scalar(QStringLiteral("SELECT COUNT(*) FROM TMOVIMENTACAO WHERE PRODUTO IS NOT NULL AND CODIGO = %1")
                       .arg(code))
                .toInt()
            != 1)
            ++missing;
    // List size minus distinct codes: [5, 7, 5] gives 3 - 2 = 1.
    const int doubled = int(posted.size() - QSet<int>(posted.cbegin(), posted.cend()).size());
    const int placeholders = scalar(QStringLiteral("SELECT COUNT(*) FROM TMOVIMENTACAO WHERE PRODUTO IS NULL")).toInt();
    {
        // For each placeholder left: its record version and its TRESERVA reservation, with the
        // number of MON$ATTACHMENTS rows matching the reserving attachment, which is 1 while it
        // lives and 0 once gone. The LEFT JOIN keeps placeholders that have no reservation.
        QSqlQuery left = Query(&check, {QStringLiteral(
                                           "SELECT M.CODIGO, M.RDB$RECORD_VERSION, R.CONEXAO, R.VERSAO, R.SESSAO, "
                                           "(SELECT COUNT(*) FROM MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID = "
                                           "R.CONEXAO) FROM TMOVIMENTACAO M LEFT JOIN TRESERVA R ON R.TABELA = "
                                           "'TMOVIMENTACAO' AND R.CODIGO = M.CODIGO WHERE M.PRODUTO IS NULL")})
                             .exec();
        while (left.next())
            say(QStringLiteral("placeholder %1 (version %2): reservation of attachment %3 (%4 living), version %5, "
                               "session %6")
                    .arg(left.value(0).toString(), left.value(1).toString(), left.value(2).toString(),
                         left.value(5).toString(), left.value(3).toString(), left.value(4).toString()));
    }
    // The killed workstations' placeholders: nobody can claim them any more.
    const int cleaned = PlaceholderReservations::cleanAbandoned(&check, 0);
    check.close();
    // Full validation without repair (-n), run after the probe's attachment is closed; exit status
    // 0 is read as valid.
    const int valid = QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"),
                                                                QStringLiteral("-n"), QStringLiteral("-user"),
                                                                QStringLiteral("SYSDBA"), QStringLiteral("-password"),
                                                                server.password(), remote});
    // Stored may exceed confirmed: a killed workstation's commit can land before it prints
    // "posted". So the pass test asks for stored >= posted, not equality.
    say(QStringLiteral("postings confirmed to the workstations: %1; movements stored: %2 (the rest: postings of a "
                       "killed workstation that went in before it heard)")
            .arg(posted.size())
            .arg(stored));
    say(QStringLiteral("products whose stock differs from their movements: %1 of %2").arg(wrongStock).arg(kProducts));
    say(QStringLiteral("confirmed postings missing: %1; confirmed twice: %2").arg(missing).arg(doubled));
    say(QStringLiteral("placeholders left by killed workstations: %1, removed by the start-up cleaning: %2")
            .arg(placeholders)
            .arg(cleaned));
    say(QStringLiteral("database validation: %1").arg(valid == 0 ? QStringLiteral("valid") : QStringLiteral("FAILED")));
    good = good && wrongStock == 0 && missing == 0 && doubled == 0 && stored >= posted.size() && valid == 0
           && cleaned == placeholders;
    say(good ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
    // The server stops before the tmpfs is unmounted by Unmount's destructor on return.
    server.stop();
    return good ? 0 : 1;
}
