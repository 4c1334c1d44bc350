/*
 * Times DatabaseBackup::backup against a plain cp of the same database, alternating which of the
 * two goes first on each run. It then prints the median ratio with its spread and, separately, the
 * time of one validation of the last copy. The first backup failure stops the runs, and its reason
 * is printed instead of the figures.
 */
#include "BackupBench.h"
#include "BenchTools.h"
#include "DatabaseBackup.h"
#include "DatabaseCheck.h"
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <mutex>

using BenchTools::seconds;

void benchBackup(const QString &database, const QString &password, int runs)
{
    // The copies go beside the database, on the same disk, as a user's backup would.
    QTemporaryDir dir(QFileInfo(database).absolutePath() + QStringLiteral("/bench-backup-XXXXXX"));
    const QString ours = dir.filePath(QStringLiteral("BACKUP.GDB")), bare = dir.filePath(QStringLiteral("CP.GDB"));
    BenchTools::Pairs pairs;
    QString failure;
    // The loop stops after the first run whose backup reports a reason.
    for (int i = 0; i < runs && failure.isEmpty(); ++i) {
        double own = 0, ref = 0;
        BenchTools::alternate(
            i,
            [&] {
                own = seconds([&] {
                    // The lock is taken inside the timed block, so any wait for it counts toward
                    // our time.
                    std::lock_guard<std::mutex> one(DatabaseBackup::exclusive());
                    failure = DatabaseBackup::backup(database, ours, password).reason;
                });
            },
            [&] { ref = seconds([&] { QProcess::execute(QStringLiteral("cp"), {database, bare}); }); });
        // The cp copy is deleted so that each run's cp writes a new file instead of overwriting
        // one.
        QFile::remove(bare);
        pairs.add(own, ref);
    }
    if (!failure.isEmpty()) {
        std::printf("backup: failed: %s\n", qPrintable(failure));
        return;
    }
    const BenchTools::Summary s = pairs.summary();
    std::printf("backup %s (%.0f MB, %d pairs): ours %.2f s, cp %.2f s, ratio %.2f (spread %.2f-%.2f, target <= 1.5)%s\n",
                qPrintable(QFileInfo(database).fileName()), double(QFileInfo(database).size()) / 1e6, runs, s.ours,
                s.reference, s.ratio, s.lowest, s.highest, s.mark(1.5));
    // Where the time goes: the engine's full validation of the copy, measured alone.
    const double validation = seconds([&] { DatabaseCheck::validate(ours); });
    std::printf("info: of which the full validation of the copy takes about %.2f s\n", validation);
    std::fflush(stdout);
}
