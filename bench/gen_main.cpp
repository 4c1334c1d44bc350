// tarvelo_gen --size small|large [--out DIR]: makes a shop database for benchmarks.
#include "ProcessLocale.h"
#include "DataError.h"
#include "FirebirdEnvironment.h"
#include "ShopGenerator.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Called right after the application object exists, before the options are read and the shop
    // is generated.
    ProcessLocale::keepCForLibraries();
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Generates a shop database (TARVELO.GDB) for benchmarks."));
    cli.addHelpOption();
    cli.addOption({QStringLiteral("size"), QStringLiteral("small (2,000 products) or large (100,000 products)."),
                   QStringLiteral("size"), QStringLiteral("small")});
    cli.addOption({QStringLiteral("out"), QStringLiteral("Folder for TARVELO.GDB and CONFIG.GDB."), QStringLiteral("dir"),
                   QStringLiteral(TARVELO_BENCH_DATA)});
    cli.process(app);

    ShopSize size;
    // An unknown size ends the program with exit code 2 before any file is touched; a DataError
    // while generating gives exit code 1.
    if (!ShopSize::byName(cli.value(QStringLiteral("size")), &size)) {
        std::fprintf(stderr, "--size must be small or large\n");
        return 2;
    }
    const QString out = cli.value(QStringLiteral("out"));
    // Prepared before the timer starts, so its cost is not counted in the reported time.
    FirebirdEnvironment::prepareLockFolder();
    QElapsedTimer t;
    t.start();
    try {
        std::printf("Generating the %s shop in %s\n", qPrintable(size.name), qPrintable(out));
        // Each progress line is flushed at once so it appears while generation runs, even when
        // standard output is a pipe or a file.
        ShopGenerator::generate(size, out, [](const QString &line) {
            std::printf("%s\n", qPrintable(line));
            std::fflush(stdout);
        });
    } catch (const DataError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    // t.elapsed() is in milliseconds; dividing by 1000.0 prints, for example, 12345 ms as "12.3
    // s".
    std::printf("Done in %.1f s: %s\n", t.elapsed() / 1000.0, qPrintable(ShopGenerator::databasePath(out)));
    return 0;
}
