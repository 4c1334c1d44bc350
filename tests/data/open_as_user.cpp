// Opens the database named on the command line with the embedded engine, as the user
// who runs it; prints OK or the error. Used by the test that runs it as another user.
#include "ProcessLocale.h"
#include "Connection.h"
#include "DataError.h"
#include "FirebirdEnvironment.h"
#include <QCoreApplication>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char **argv)
{
    FirebirdEnvironment::prepareLockFolder();
    QCoreApplication app(argc, argv);
    ProcessLocale::keepCForLibraries();
    int rc = 0;
    {
        Connection c(QStringLiteral("check"));
        c.setParams(QString::fromLocal8Bit(argv[1]), QStringLiteral("SYSDBA"), QStringLiteral("dbpass123"));
        try {
            c.open();
            QSqlQuery q(c.database());
            q.exec(QStringLiteral("SELECT COUNT(*) FROM TUSUARIO"));
            std::printf(q.next() ? "OK\n" : "NO ROWS\n");
        } catch (const DataError &e) {
            std::printf("%s\n", e.message().toUtf8().constData());
            rc = 1;
        }
    }
    return rc;
}
