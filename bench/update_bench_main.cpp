// Update benchmarks: downloading a 50 MB file from a local HTTP server with the download
// component against the curl program fetching the same file, and verifying a 50 MB
// program (signed manifest, size, SHA-256) against sha256sum of it. Ours and the
// reference alternate; each pair gives a ratio, and the median with its spread is
// printed. It reports; it does not judge.
#include "ProcessLocale.h"
#include "BenchTools.h"
#include "DownloadFile.h"
#include "LocalHttpServer.h"
#include "UpdateManifest.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sodium.h>

namespace {

using BenchTools::seconds;

// Runs ours and the reference in turn, each first every other time, and prints the
// median of the per-pair ratios with their spread.
void compare(const char *name, int runs, double target, const std::function<double()> &ours,
             const std::function<double()> &reference)
{
    // collectPairs times `runs` pairs of the two callables; the summary supplies both medians, the
    // median ratio with its lowest and highest, and the mark printed after the target.
    const BenchTools::Summary s = BenchTools::collectPairs(runs, ours, reference).summary();
    std::printf("%s: ours %.1f ms, reference %.1f ms (medians of %d), ratio %.2f [%.2f-%.2f] (target <= %g)%s\n",
                name, s.ours * 1e3, s.reference * 1e3, runs, s.ratio, s.lowest, s.highest, target, s.mark(target));
    // Flushed so each result shows as soon as it is measured, before the next, longer measurement
    // starts.
    std::fflush(stdout);
}

// True only when the program finishes within 120 s, exits normally and with code 0; a program that
// cannot start also gives false, because waitForFinished then returns false. Its standard output
// is sent to the null device so printing costs nothing.
bool runProgram(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ProcessLocale::keepCForLibraries();
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOption({QStringLiteral("runs"), QStringLiteral("Pairs per measurement."), QStringLiteral("n"),
                   QStringLiteral("9")});
    cli.addOption({QStringLiteral("mb"), QStringLiteral("File size in MB."), QStringLiteral("n"),
                   QStringLiteral("50")});
    cli.process(app);
    // A value that is not a number parses as 0 and is raised to 1, so at least one pair runs; --mb
    // 50 gives 52,428,800 bytes, multiplied as qsizetype so a large --mb does not overflow an int.
    const int runs = std::max(1, cli.value(QStringLiteral("runs")).toInt());
    const qsizetype size = qsizetype(std::max(1, cli.value(QStringLiteral("mb")).toInt())) * 1024 * 1024;
    // libsodium must be initialised before the key pair and the signing below.
    if (sodium_init() < 0)
        return 1;

    QTemporaryDir dir;
    QByteArray data(size, Qt::Uninitialized);
    // The fixed seed gives the same content on every run; fillRange writes size/4 32-bit words,
    // which covers every byte because size is a whole number of megabytes.
    QRandomGenerator rng(42);
    rng.fillRange(reinterpret_cast<quint32 *>(data.data()), size / 4);
    const QString program = dir.filePath(QStringLiteral("PTarvelo"));
    {
        QFile f(program);
        // A failed or short write ends the benchmark with exit code 1.
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != size)
            return 1;
    }

    // Download.
    LocalHttpServer server;
    server.setFile(QStringLiteral("/Tarvelo/PTarvelo"), data);
    const QString url = server.url(QStringLiteral("/Tarvelo/PTarvelo"));
    TDownloadFile download;
    // Each run has its own event loop waiting for OnFinish; the connection uses the loop as
    // context, so it is dropped when the loop is destroyed and handlers do not pile up on
    // `download` across runs.
    auto ours = [&] {
        const QString target = dir.filePath(QStringLiteral("ours.bin"));
        bool ok = false;
        const double t = seconds([&] {
            QEventLoop loop;
            QObject::connect(&download, &TDownloadFile::OnFinish, &loop, [&](QObject *, bool, const DownloadResult &r) {
                ok = r.ok();
                loop.quit();
            });
            download.UrlToDownload = url;
            download.FileName = target;
            download.StartDownload();
            loop.exec();
        });
        // A failed or short download is reported, but its time is still returned and counted.
        if (!ok || QFileInfo(target).size() != size)
            std::fprintf(stderr, "download failed\n");
        // Removed after every run so each download writes a new file.
        QFile::remove(target);
        return t;
    };
    auto curl = [&] {
        const QString target = dir.filePath(QStringLiteral("curl.bin"));
        const double t = seconds([&] {
            // -s hides progress, -f turns an HTTP error into a nonzero exit that runProgram
            // reports, and -o writes the body to the target.
            if (!runProgram(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"), target, url}))
                std::fprintf(stderr, "curl failed\n");
        });
        QFile::remove(target);
        return t;
    };
    // 1.2 is the target ratio printed beside the result; size >> 20 turns the byte count back into
    // megabytes for the title.
    compare(qPrintable(QStringLiteral("download %1 MB from a local server vs curl").arg(size >> 20)), runs, 1.2, ours,
            curl);

    // Verification: the checks the updater makes before it puts a program in place.
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    // A fresh key pair per benchmark run: the secret key signs the manifest once, and the public
    // key is what each timed check verifies against.
    crypto_sign_keypair(pk, sk);
    UpdateManifest m;
    m.program = QStringLiteral("PTarvelo");
    m.version = QStringLiteral("2.0.0");
    m.size = size;
    m.sha256 = fileSha256(program);
    // Expires a day ahead so the reads below, made with the current time, are within its lifetime.
    m.expires = QDateTime::currentDateTimeUtc().addDays(1);
    const QByteArray manifest = m.signedText(QByteArray(reinterpret_cast<char *>(sk), sizeof sk));
    const QByteArray key(reinterpret_cast<char *>(pk), sizeof pk);
    // Times the whole check (reading and verifying the signed manifest for "PTarvelo", comparing
    // the file size, and hashing the file again) against sha256sum hashing the same file.
    auto verify = [&] {
        return seconds([&] {
            UpdateManifest read;
            const bool ok = UpdateManifest::read(manifest, key, QStringLiteral("PTarvelo"),
                                                 QDateTime::currentDateTimeUtc(), &read)
                                == UpdateManifest::Valid
                            && QFileInfo(program).size() == read.size && fileSha256(program) == read.sha256;
            if (!ok)
                std::fprintf(stderr, "verification failed\n");
        });
    };
    // The reference runs as a separate process, so its time includes starting the program as well
    // as hashing.
    auto sha256sum = [&] {
        return seconds([&] {
            if (!runProgram(QStringLiteral("sha256sum"), {program}))
                std::fprintf(stderr, "sha256sum failed\n");
        });
    };
    compare(qPrintable(QStringLiteral("verify a %1 MB program vs sha256sum").arg(size >> 20)), runs, 1.2, verify,
            sha256sum);
    return 0;
}
