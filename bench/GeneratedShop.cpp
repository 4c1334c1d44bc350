/*
 * Adds the benchmark's command-line options, reads them back, and opens the shop a run measures,
 * generating it first when its database file is missing.
 */
#include "GeneratedShop.h"
#include "AppPaths.h"
#include "DataError.h"
#include "ShopGenerator.h"
#include "UDM.h"
#include <QCommandLineParser>
#include <QFile>
#include <algorithm>
#include <cstdio>

namespace GeneratedShop {

void addOptions(QCommandLineParser &cli)
{
    cli.addOption({QStringLiteral("data"), QStringLiteral("Folder with TARVELO.GDB (the large shop is generated there when absent)."),
                   QStringLiteral("dir"), QStringLiteral(TARVELO_BENCH_DATA)});
    cli.addOption({QStringLiteral("runs"), QStringLiteral("Runs per measurement (median taken)."), QStringLiteral("n"),
                   QStringLiteral("5")});
}

QString folder(const QCommandLineParser &cli)
{
    return cli.value(QStringLiteral("data"));
}

int runs(const QCommandLineParser &cli)
{
    // A missing, zero or non-numeric --runs gives toInt 0, which becomes 1 run.
    return std::max(1, cli.value(QStringLiteral("runs")).toInt());
}

void open(TDM &dm, const QString &folder)
{
    if (!QFile::exists(ShopGenerator::databasePath(folder))) {
        std::printf("No shop in %s: generating the large one first.\n", qPrintable(folder));
        // Each progress line is flushed at once, so it shows while the generation is still
        // running.
        ShopGenerator::generate(ShopSize::large(), folder, [](const QString &line) {
            std::printf("%s\n", qPrintable(line));
            std::fflush(stdout);
        });
    }
    AppPaths::setExeFolder(folder);
    connect(dm);
    std::printf("Shop: %s\n", qPrintable(ShopGenerator::databasePath(folder)));
}

void connect(TDM &dm)
{
    // A DataError is tolerated as long as the business connection opened; otherwise it is
    // rethrown.
    try {
        dm.connectDatabases();
    } catch (const DataError &) {
        if (!dm.SQLConnection1->isOpen())
            throw;
    }
}

} // namespace GeneratedShop
