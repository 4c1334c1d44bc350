// backup_crash_helper DATABASE TARGET: adds rows to DATABASE and backs it up to TARGET,
// over and over, until it is killed. The crash test kills it at random moments.
#include "ProcessLocale.h"
#include "DatabaseBackup.h"
#include "FirebirdEnvironment.h"
#include "PrivateConnection.h"
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ProcessLocale::keepCForLibraries();
    if (argc != 3) {
        std::fprintf(stderr, "usage: backup_crash_helper DATABASE TARGET\n");
        return 2;
    }
    FirebirdEnvironment::prepareLockFolder();
    const QString database = QString::fromLocal8Bit(argv[1]), target = QString::fromLocal8Bit(argv[2]);
    const QString password = QStringLiteral("dbpass123");
    PrivateConnection writer(database, password);
    if (!writer.open().isEmpty())
        return 1;
    for (;;) {
        // A little history between backups, so each one differs from the last.
        const QString failed = writer.exec(QStringLiteral(
            "INSERT INTO TGRUPO (CODIGO, DESCRICAO) SELECT COALESCE(MAX(CODIGO), 0) + 1, 'GRUPO' FROM TGRUPO"));
        if (!failed.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(failed));
            return 1;
        }
        std::lock_guard<std::mutex> one(DatabaseBackup::exclusive());
        const DatabaseBackup::Outcome outcome = DatabaseBackup::backup(database, target, password);
        std::printf("%s\n", outcome.ok() ? "ok" : qPrintable(outcome.reason));
        std::fflush(stdout);
    }
}
