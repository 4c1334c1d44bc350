/*
 * Tests a download component against a local HTTP server. Each test builds the component, attaches
 * a Recorder, starts a transfer and waits with the QTRY macros for the finish report. It then
 * checks the order of the reports, the result and error codes, the bytes in the target file, and
 * any stray files left in the temporary folder. One further test checks that a program started
 * through ProgramStart does not receive this process's open descriptors. The Recorder's
 * connections use the component as context object, so they only work while that component exists.
 */
#include "DownloadFile.h"
#include "LocalHttpServer.h"
#include "ProgramStart.h"
#include "TestMain.h"
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Everything the component reported, in order.
struct Recorder {
    // One entry per OnProgress report, holding the bytes received so far and the announced total.
    struct Progress {
        quint32 received, total;
    };
    // Consecutive progress reports collapse into one entry, so a normal transfer records start,
    // progress, finish however many reports arrive.
    QStringList events;
    QList<Progress> progress;
    // Error codes are stored as int so the tests can compare them with plain integer pairs.
    QList<std::pair<int, QString>> errors;
    bool finished = false, canceled = false;
    DownloadResult result;
    // Both senders are kept so a test can check that start and finish come from the same object.
    QObject *startSender = nullptr, *finishSender = nullptr;

    explicit Recorder(TDownloadFile &d)
    {
        QObject::connect(&d, &TDownloadFile::OnStart, &d, [this](QObject *s) {
            events << "start";
            startSender = s;
        });
        QObject::connect(&d, &TDownloadFile::OnProgress, &d, [this](QObject *, quint32 r, quint32 t) {
            // Example: start, progress, progress, progress, finish gives events start, progress,
            // finish, while the progress list keeps all three pairs.
            if (events.isEmpty() || events.last() != "progress")
                events << "progress";
            progress.append({r, t});
        });
        QObject::connect(&d, &TDownloadFile::OnFinish, &d,
                         [this](QObject *s, bool c, const DownloadResult &r) {
                             events << "finish";
                             finished = true;
                             canceled = c;
                             result = r;
                             finishSender = s;
                         });
        QObject::connect(&d, &TDownloadFile::OnError, &d, [this](QObject *, TDownloadFile::ErrorCode c, const QString &m) {
            errors.append({int(c), m});
        });
    }
};

// Builds deterministic bytes that vary along the buffer, so a truncated, shifted or padded copy
// fails the comparison. Example: i = 7 gives (917 + 1) & 0xff = 150.
QByteArray pattern(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 131 + i / 7) & 0xff);
    return b;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file yields an empty array, which never equals a non-empty expected
    // body.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDownload : public QObject {
    Q_OBJECT
    LocalHttpServer server;
    // One folder serves every test; init empties it, so each test sees only its own files.
    QTemporaryDir dir;
    QString target() const { return dir.filePath("arquivo.bin"); }
    // Files in the folder apart from the target: temporary files left behind.
    QStringList leftovers() const
    {
        // Hidden is included so temporary files whose names start with a dot are also counted.
        QStringList l = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        l.removeAll("arquivo.bin");
        return l;
    }

private slots:

    // A started program must not hold this program's open files (an inherited database
    // file keeps the engine's lock on it while the child runs).
    void startedProgramInheritsNoOpenFiles()
    {
        const QString held = dir.filePath("banco.gdb");
        // The temporary QFile creates the empty file and closes it at once.
        QFile(held).open(QIODevice::WriteOnly);
        const int fd = ::open(QFile::encodeName(held).constData(), O_RDWR); // no O_CLOEXEC, as the engine opens
        QVERIFY(fd >= 0);
        // Moving the descriptor to the fixed number 57 lets the script test for exactly that entry
        // under /proc/$$/fd.
        const int high = ::dup2(fd, 57);
        QCOMPARE(high, 57);
        const QString script = dir.filePath("programa");
        QFile s(script);
        QVERIFY(s.open(QIODevice::WriteOnly));
        // The script writes its verdict to the relative path resultado, which the test expects in
        // the folder passed to startDetached.
        s.write("#!/bin/sh\nif [ -e /proc/$$/fd/57 ]; then echo herdou > resultado; else echo limpo > resultado; fi\n");
        s.close();
        s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(ProgramStart::startDetached(script, dir.path()));
        // The script waits for the file first, then for its content, because the shell may create
        // the file before the line is written.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath("resultado")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(readAll(dir.filePath("resultado")), QByteArray("limpo\n"), 5000);
        ::close(high);
        ::close(fd);
    }
    // Qt Test calls init before every test function, so each test starts without the target or any
    // leftovers.
    void init()
    {
        QFile::remove(target());
        for (const QString &f : leftovers())
            QFile::remove(dir.filePath(f));
    }

    // Cancelling with nothing running reports code 2. Starting without a file name, or without a
    // URL, reports code 3 and leaves the component idle. None of these emits start, progress or
    // finish.
    void misuseIsReportedWithItsCode()
    {
        TDownloadFile d;
        Recorder rec(d);
        d.CancelDownload();
        d.UrlToDownload = server.url("/x");
        d.StartDownload(); // no file name
        QVERIFY(!d.busy());
        d.FileName = target();
        d.UrlToDownload.clear();
        d.StartDownload(); // no URL
        QVERIFY(!d.busy());
        const QList<std::pair<int, QString>> expected = {
            {2, "Nenhum download está ativo!"},
            {3, "A URL de origem e/ou o local de destino não foi especificado."},
            {3, "A URL de origem e/ou o local de destino não foi especificado."}};
        QCOMPARE(rec.errors, expected);
        QVERIFY(rec.events.isEmpty());
    }

    void secondStartWhileBusyIsRefusedAndTheFirstGoesOn()
    {
        const QByteArray body = pattern(20000);
        // The slow route keeps the first transfer running while the second start is tried.
        server.setRoute("/lento", {body, LocalHttpServer::Slow, 20, 4000});
        TDownloadFile d;
        Recorder rec(d);
        d.UrlToDownload = server.url("/lento");
        d.FileName = target();
        d.StartDownload();
        QVERIFY(d.busy());
        // The start returns before any data is written, so the target does not exist yet.
        QVERIFY(!QFile::exists(target())); // nothing yet right after the start returns
        d.StartDownload();
        QCOMPARE(rec.errors.size(), 1);
        QCOMPARE(rec.errors[0], std::make_pair(1, QString("O aplicativo está ocupado!")));
        QTRY_VERIFY_WITH_TIMEOUT(rec.finished, 10000);
        QVERIFY(rec.result.ok());
        QCOMPARE(readAll(target()), body);
        QVERIFY(!d.busy());
    }

    void goodTransferReportsStartProgressAndFinish()
    {
        // The body is several megabytes, large enough to produce progress reports before the
        // finish.
        const QByteArray body = pattern(3 * 1024 * 1024 + 17);
        server.setFile("/arquivo", body);
        TDownloadFile d;
        Recorder rec(d);
        d.UrlToDownload = server.url("/arquivo");
        d.FileName = target();
        d.StartDownload();
        QTRY_VERIFY_WITH_TIMEOUT(rec.finished, 10000);
        QCOMPARE(rec.events.first(), "start");
        QCOMPARE(rec.events.last(), "finish");
        QVERIFY(rec.events.contains("progress"));
        // The last report must count exactly the body size, for both received and total.
        QCOMPARE(rec.progress.last().received, quint32(body.size()));
        QCOMPARE(rec.progress.last().total, quint32(body.size()));
        QVERIFY(!rec.canceled);
        QCOMPARE(rec.result.outcome, DownloadResult::Succeeded);
        // The sender must be non-null, the same object for start and finish, and not the component
        // itself.
        QVERIFY(rec.startSender && rec.startSender == rec.finishSender && rec.startSender != &d);
        QCOMPARE(readAll(target()), body);
        QVERIFY(leftovers().isEmpty());
        // A second transfer with the same component after the first one ended.
        rec.finished = false;
        d.StartDownload();
        QTRY_VERIFY_WITH_TIMEOUT(rec.finished, 10000);
        QVERIFY(rec.result.ok());
    }

    void totalIsZeroUntilTheSizeIsKnown()
    {
        const QByteArray body = pattern(50000);
        // Headers only after a pause: the first reports come before any size.
        server.setRoute("/pausa", {body, LocalHttpServer::Normal, 1500});
        server.setRoute("/semtamanho", {body, LocalHttpServer::Chunked, 0, 5000});
        TDownloadFile d;
        Recorder rec(d);
        d.UrlToDownload = server.url("/pausa");
        d.FileName = target();
        d.StartDownload();
        QTRY_VERIFY_WITH_TIMEOUT(rec.finished, 10000);
        QVERIFY(rec.result.ok());
        QCOMPARE(rec.progress.first().total, 0u);
        QCOMPARE(rec.progress.first().received, 0u);
        QCOMPARE(rec.progress.last().total, quint32(body.size()));

        // A second Recorder on the same component sees only the second transfer. The first
        // Recorder stays connected and also receives its reports.
        Recorder chunked(d);
        d.UrlToDownload = server.url("/semtamanho");
        d.StartDownload();
        QTRY_VERIFY_WITH_TIMEOUT(chunked.finished, 10000);
        QVERIFY(chunked.result.ok());
        // A chunked reply announces no size, so every report keeps total at 0.
        for (const auto &p : chunked.progress)
            QCOMPARE(p.total, 0u);
        QCOMPARE(chunked.progress.last().received, quint32(body.size()));
        QCOMPARE(readAll(target()), body);
    }

    // Each row gives the route, the expected failure kind, and the HTTP status the result should
    // carry, which is 0 when no HTTP error applies.
    void failedTransfersEndAndLeaveTheOldFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("status");
        QTest::newRow("404") << "/naoexiste" << int(DownloadResult::HttpStatus) << 404;
        QTest::newRow("500") << "/erro" << int(DownloadResult::HttpStatus) << 500;
        QTest::newRow("truncated") << "/truncado" << int(DownloadResult::Incomplete) << 0;
        QTest::newRow("closed midway") << "/cortado" << int(DownloadResult::Incomplete) << 0;
        QTest::newRow("too large") << "/grande" << int(DownloadResult::TooLarge) << 0;
        QTest::newRow("too large, size unknown") << "/grandesemtamanho" << int(DownloadResult::TooLarge) << 0;
        QTest::newRow("stalls") << "/mudo" << int(DownloadResult::Timeout) << 0;
        // An empty path selects the case of a port with no server behind it.
        QTest::newRow("no server") << "" << int(DownloadResult::NoConnection) << 0;
    }

    void failedTransfersEndAndLeaveTheOldFile()
    {
        QFETCH(QString, path);
        QFETCH(int, failure);
        QFETCH(int, status);
        // The body of 200000 bytes exceeds the 150000-byte limit set below, while the 120000-byte
        // body fits, so only the two large routes fail as TooLarge.
        const QByteArray body = pattern(200000);
        LocalHttpServer::Route error;
        error.mode = LocalHttpServer::Status;
        error.status = 500;
        server.setRoute("/erro", error);
        const QByteArray small = pattern(120000);
        server.setRoute("/truncado", {small, LocalHttpServer::Truncated});
        server.setRoute("/cortado", {small, LocalHttpServer::CloseMidway, 0, 8192});
        server.setFile("/grande", body);
        server.setRoute("/grandesemtamanho", {body, LocalHttpServer::Chunked, 0, 8192});
        server.setRoute("/mudo", {body, LocalHttpServer::Silent});
        {
            // The inner scope closes the file, so the old content is on disk before the transfer
            // starts.
            QFile old(target());
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("versão anterior");
        }
        TDownloadFile d;
        d.limits.maxBytes = 150000;
        // With a one-second stall limit, the silent route ends as Timeout well within the
        // 15-second wait.
        d.limits.stallSeconds = 1;
        Recorder rec(d);
        if (path.isEmpty()) {
            // The server is destroyed when this block ends, so the URL points at a port that no
            // longer answers.
            LocalHttpServer closed; // a port that answered once and is closed now
            d.UrlToDownload = closed.url("/x");
        } else {
            d.UrlToDownload = server.url(path);
        }
        d.FileName = target();
        d.StartDownload();
        QTRY_VERIFY_WITH_TIMEOUT(rec.finished, 15000);
        QVERIFY(!d.busy());
        QVERIFY(!rec.canceled);
        QCOMPARE(rec.result.outcome, DownloadResult::Failed);
        QCOMPARE(int(rec.result.failure), failure);
        QCOMPARE(rec.result.httpStatus, status);
        QVERIFY(!rec.result.message().isEmpty());
        // A failed transfer must leave the previous content of the target untouched.
        QCOMPARE(readAll(target()), QByteArray("versão anterior"));
        // On failure, the names of the leftover files are printed.
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(',')));
    }

    void transferThatFailsAtOnceStillFinishes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("failure");
        QTest::newRow("folder missing") << "/arquivo" << "naoexiste/arquivo.bin" << int(DownloadResult::WriteError);
        // A non-HTTP scheme fails at once as Other, without contacting the server.
        QTest::newRow("other scheme") << "file:///etc/hostname" << "arquivo.bin" << int(DownloadResult::Other);
    }

    void transferThatFailsAtOnceStillFinishes()
    {
        QFETCH(QString, url);
        QFETCH(QString, file);
        QFETCH(int, failure);
        server.setFile("/arquivo", "abc");
        TDownloadFile d;
        Recorder rec(d);
        // A leading slash means a route on the local server; anything else is used as the whole
        // URL.
        d.UrlToDownload = url.startsWith('/') ? server.url(url) : url;
        d.FileName = dir.filePath(file);
        d.StartDownload();
        QTRY_VERIFY_WITH_TIMEOUT(rec.finished, 10000);
        QCOMPARE(int(rec.result.failure), failure);
        QVERIFY(!d.busy());
        // Neither failure may create the target file.
        QVERIFY(!QFile::exists(d.FileName));
    }

    void cancelEndsWithCanceled()
    {
        server.setRoute("/lento", {pattern(100000), LocalHttpServer::Slow, 50, 1000});
        TDownloadFile d;
        Recorder rec(d);
        d.UrlToDownload = server.url("/lento");
        d.FileName = target();
        d.StartDownload();
        // The test waits until some bytes have arrived, so the cancel lands in the middle of the
        // transfer.
        QTRY_VERIFY_WITH_TIMEOUT(!rec.progress.isEmpty() && rec.progress.last().received > 0, 10000);
        d.CancelDownload();
        QTRY_VERIFY_WITH_TIMEOUT(rec.finished, 10000);
        QVERIFY(rec.canceled);
        QCOMPARE(rec.result.outcome, DownloadResult::Canceled);
        QVERIFY(!d.busy());
        // A cancel ends with the Canceled outcome and emits no error report.
        QVERIFY(rec.errors.isEmpty());
        // init removed the target, and a canceled transfer must not create it.
        QVERIFY(!QFile::exists(target()));
        QVERIFY(leftovers().isEmpty());
    }

    void destroyingWhileBusyStopsTheWorker()
    {
        server.setRoute("/lento", {pattern(100000), LocalHttpServer::Slow, 50, 1000});
        auto *d = new TDownloadFile;
        Recorder rec(*d);
        d->UrlToDownload = server.url("/lento");
        d->FileName = target();
        d->StartDownload();
        QTRY_VERIFY_WITH_TIMEOUT(!rec.progress.isEmpty(), 10000);
        // The component is deleted while its transfer is still running.
        delete d;
        // The worker sees the flag, discards its temporary file and ends on its own.
        QTRY_VERIFY_WITH_TIMEOUT(leftovers().isEmpty(), 10000);
        // A short wait gives any late finish report time to arrive before the test checks that
        // none came.
        QTest::qWait(200);
        QVERIFY(!rec.finished);
        QVERIFY(!QFile::exists(target()));
    }
};

TARVELO_TEST_MAIN(TestDownload)
#include "test_download.moc"
