#include "BackupBench.h"
#include "DatabaseBackup.h"
#include "DatabaseCheck.h"
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

void benchBackup(const QString &database, const QString &password, int runs)
{
    // The copies go beside the database, on the same disk, as a user's backup would.
    QTemporaryDir dir(QFileInfo(database).absolutePath() + QStringLiteral("/bench-backup-XXXXXX"));
    const QString ours = dir.filePath(QStringLiteral("BACKUP.GDB")), bare = dir.filePath(QStringLiteral("CP.GDB"));
    std::vector<double> ratios, ownTimes, cpTimes;
    QString failure;
    for (int i = 0; i < runs && failure.isEmpty(); ++i) {
        double own = 0, ref = 0;
        auto backup = [&] {
            own = timed([&] {
                std::lock_guard<std::mutex> one(DatabaseBackup::exclusive());
                failure = DatabaseBackup::backup(database, ours, password).reason;
            });
        };
        auto cp = [&] { ref = timed([&] { QProcess::execute(QStringLiteral("cp"), {database, bare}); }); };
        if (i % 2) {
            backup();
            cp();
        } else {
            cp();
            backup();
        }
        QFile::remove(bare);
        ratios.push_back(own / ref);
        ownTimes.push_back(own);
        cpTimes.push_back(ref);
    }
    if (!failure.isEmpty()) {
        std::printf("backup: failed: %s\n", qPrintable(failure));
        return;
    }
    const double median = medianOf(ratios);
    std::printf("backup %s (%.0f MB, %d pairs): ours %.2f s, cp %.2f s, ratio %.2f (spread %.2f-%.2f, target <= 1.5)%s\n",
                qPrintable(QFileInfo(database).fileName()), double(QFileInfo(database).size()) / 1e6, runs,
                medianOf(ownTimes), medianOf(cpTimes), median, *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), median > 1.5 ? "  MISSED" : "");
    // Where the time goes: the engine's full validation of the copy, measured alone.
    const double validation = timed([&] { DatabaseCheck::validate(ours); });
    std::printf("info: of which the full validation of the copy takes about %.2f s\n", validation);
    std::fflush(stdout);
}
