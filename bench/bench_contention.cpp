// Postings at two workstations on one product, against the same postings at one
// workstation alone, through a private Firebird server (forced writes on, as installed).
// Each round runs both sides, alternating which goes first; a posting is New + Save as the
// window does it (placeholder, then movement and stock change), timed by the poster.
//
//   tarvelo_bench_contention [POSTER] [ROUNDS] [POSTINGS]
//
// Prints the medians of the per-round ratios of the contended to the uncontended posting
// time (median and 90th percentile of the postings), with their spread.
#include "BenchTools.h"
#include "FirebirdEnvironment.h"
#include "PrivateFirebirdServer.h"
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

// Returns one value per non-empty line of the poster's file; a file that cannot be opened gives an
// empty vector, and a line QByteArray cannot parse counts as 0.
std::vector<double> readTimes(const QString &path)
{
    std::vector<double> out;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.isEmpty())
                out.push_back(line.toDouble());
    return out;
}

// Nearest rank by truncated index, clamped to the last element: with 10 values p = 0.9 picks index
// 9, and p = 1.0 gives 10, clamped to 9, the maximum.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Runs `processes` posters at once on product 1; every posting's milliseconds.
std::vector<double> post(const QString &poster, const QString &remote, const QString &password, int processes,
                         int postings, const QTemporaryDir &dir, int round)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password reaches each poster through ISC_PASSWORD in its environment, not on its command
    // line.
    env.insert(QStringLiteral("ISC_PASSWORD"), password);
    std::vector<std::unique_ptr<QProcess>> running;
    QStringList files;
    for (int i = 0; i < processes; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The name carries the round, the process count and the index, so the contended and the
        // lone run of one round write different files: round 2 gives times-2-2-0 and times-2-2-1,
        // and times-2-1-0 alone.
        files << dir.filePath(QStringLiteral("times-%1-%2-%3").arg(round).arg(processes).arg(i));
        // Each poster gets half of POSTINGS (100 gives 50) and the number round * 10 + i + 1, so
        // round 3, process 1 passes 32.
        p->start(poster, {remote, QString::number(postings / 2), QString::number(round * 10 + i + 1),
                          QStringLiteral("1"), files.last()});
        running.push_back(std::move(p));
    }
    std::vector<double> all;
    for (size_t i = 0; i < running.size(); ++i) {
        // Every poster is started before any is waited on, so the two run at once; the wait has no
        // timeout, and a failed poster's times are still read.
        running[i]->waitForFinished(-1);
        if (running[i]->exitCode() != 0)
            std::fprintf(stderr, "poster failed (exit %d)\n", running[i]->exitCode());
        const auto t = readTimes(files[int(i)]);
        all.insert(all.end(), t.begin(), t.end());
    }
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FirebirdEnvironment::prepareLockFolder();
    const QString poster = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(POSTER_PATH);
    // A non-numeric argument turns into 0, which runs no rounds.
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    const int postings = argc > 3 ? QByteArray(argv[3]).toInt() : 100;

    PrivateFirebirdServer server;
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.error()));
        return 1;
    }
    const QString file = server.addDatabase(QStringLiteral(TARVELO_TEMPLATE_PATH), QStringLiteral("TARVELO.GDB"));
    const QString remote = server.remotePath(file);
    {
        QProcess isql;
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                               QStringLiteral("-password"), server.password(), remote});
        // Product 1 starts with 1000000 in stock for every poster to post against; isql's output
        // and exit code are not checked.
        isql.write("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL) VALUES (1, 'P', 1000000); COMMIT;\n");
        isql.closeWriteChannel();
        isql.waitForFinished(-1);
    }
    QTemporaryDir dir;
    BenchTools::Pairs medians, tails;
    double worst = 0, worstAlone = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> alone, together;
        // The round number decides whether the two-poster or the one-poster side goes first.
        BenchTools::alternate(
            round, [&] { together = post(poster, remote, server.password(), 2, postings, dir, round); },
            [&] { alone = post(poster, remote, server.password(), 1, postings, dir, round); });
        // Each round adds one pair, contended then alone, of posting medians in milliseconds;
        // tails adds the 90th percentiles the same way.
        medians.add(BenchTools::median(together), BenchTools::median(alone));
        tails.add(percentile(together, 0.9), percentile(alone, 0.9));
        // A percentile of 1.0 is the maximum, so these keep the slowest single posting over all
        // rounds.
        worst = std::max(worst, percentile(together, 1.0));
        worstAlone = std::max(worstAlone, percentile(alone, 1.0));
    }
    const BenchTools::Summary m = medians.summary(), t = tails.summary();
    std::printf("posting, two workstations on one product vs one alone (%d rounds of %d postings each):\n", rounds,
                postings);
    // mark(3) gives the marker for a ratio above 3.
    std::printf("  median posting %s ms vs %s ms: %sx [%s-%s]%s\n", qPrintable(BenchTools::figure(m.ours)),
                qPrintable(BenchTools::figure(m.reference)), qPrintable(BenchTools::figure(m.ratio)),
                qPrintable(BenchTools::figure(m.lowest)), qPrintable(BenchTools::figure(m.highest)), m.mark(3));
    std::printf("  90th percentile %s ms vs %s ms: %sx [%s-%s]%s\n", qPrintable(BenchTools::figure(t.ours)),
                qPrintable(BenchTools::figure(t.reference)), qPrintable(BenchTools::figure(t.ratio)),
                qPrintable(BenchTools::figure(t.lowest)), qPrintable(BenchTools::figure(t.highest)), t.mark(3));
    std::printf("  slowest posting %s ms (alone %s ms)\n", qPrintable(BenchTools::figure(worst)),
                qPrintable(BenchTools::figure(worstAlone)));
    server.stop();
    return 0;
}
