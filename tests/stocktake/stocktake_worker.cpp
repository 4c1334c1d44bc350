// One workstation counting in the stock-take test: connects to the test's server, waits
// for the go file, then scans one product (adds 1) the given number of times, or types
// its count once, and prints how many writes the database confirmed.
//   stocktake_worker scan|type <database> <password> <stock-take> <product> <times|count> <go-file>
#include "Connection.h"
#include "DataError.h"
#include "StockTake.h"
#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 8) {
        std::printf("usage: stocktake_worker scan|type <database> <password> <stock-take> <product> <n> <go-file>\n");
        return 2;
    }
    Connection conn(QStringLiteral("W"));
    conn.setParams(a[2], QStringLiteral("SYSDBA"), a[3]);
    int confirmed = 0;
    try {
        conn.open();
        StockTake take(&conn);
        const int number = a[4].toInt(), product = a[5].toInt(), n = a[6].toInt();
        std::printf("READY\n");
        std::fflush(stdout);
        while (!QFile::exists(a[7]))
            QThread::msleep(2);
        if (a[1] == QLatin1String("scan")) {
            for (int i = 0; i < n; ++i)
                if (take.addCount(number, product, 1, QStringLiteral("ESTACAO")))
                    ++confirmed;
        } else if (take.setCount(number, product, n, QStringLiteral("ESTACAO"))) {
            ++confirmed;
        }
    } catch (const DataError &e) {
        std::printf("ERROR %s\n", e.message().toUtf8().constData());
    }
    std::printf("CONFIRMED %d\n", confirmed);
    return 0;
}
