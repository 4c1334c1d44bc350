// movements_poster DATABASE COUNT SEED PRODUCTS [TIMES [user]]: posts COUNT entries and
// COUNT exits (in random order, on products 1..PRODUCTS) through the program's posting
// code, each as the window does it: a placeholder row under a new code, then the movement
// and its stock change in one transaction. Used by the concurrency and crash tests and the
// contention benchmark, for which it writes each posting's milliseconds, one a line, to
// TIMES ("-" for none).
//
// "user" makes it a workstation kept at work through faults, as a user would: the
// placeholder carries its reservation (claimed again after a reconnection), a refusal is
// printed ("told: ...") and the same step tried again a moment later, and each posting
// the database confirmed is printed ("posted CODE").
//
// movements_poster DATABASE upgrade: brings the database's schema up to date, as a
// workstation starting a newer program does.
#include "ProcessLocale.h"
#include "Command.h"
#include "Connection.h"
#include "DataError.h"
#include "FirebirdEnvironment.h"
#include "Placeholders.h"
#include "SchemaUpgrade.h"
#include "StockPosting.h"
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <QTime>
#include <cstdio>

namespace {

// Novo as the window makes it: the next code read in the placeholder's own transaction;
// a code taken meanwhile by the other process is refused by the key, and the next one is
// tried.
int reservePlaceholder(StockPosting &posting, const QString &type)
{
    for (int attempt = 0; attempt < 50; ++attempt)
        if (const auto code = posting.reserveNext(1, type))
            return *code;
    throw DataError(QStringLiteral("no free code"));
}

// The same step again after a refusal, as a user presses the key again; gives up after
// two minutes.
template <class Step> auto persist(Step step)
{
    QElapsedTimer trying;
    trying.start();
    for (;;) {
        try {
            return step();
        } catch (const DataError &e) {
            std::printf("told: %s\n", qPrintable(QString(e.message()).replace('\n', ' ')));
            std::fflush(stdout);
            if (trying.elapsed() > 120000)
                throw;
            QThread::msleep(300);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ProcessLocale::keepCForLibraries();
    if (argc == 3 && QByteArray(argv[2]) == "upgrade") {
        FirebirdEnvironment::prepareLockFolder();
        Connection c(QStringLiteral("upgrade"));
        c.setParams(QString::fromLocal8Bit(argv[1]), QStringLiteral("SYSDBA"),
                    qEnvironmentVariable("ISC_PASSWORD", "masterkey"));
        try {
            c.open();
            SchemaUpgrade::run(&c);
        } catch (const DataError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
        return 0;
    }
    if (argc < 5) {
        std::fprintf(stderr, "usage: movements_poster DATABASE COUNT SEED PRODUCTS\n");
        return 2;
    }
    FirebirdEnvironment::prepareLockFolder();
    const int count = QByteArray(argv[2]).toInt();
    QRandomGenerator random(QByteArray(argv[3]).toUInt());
    const int products = QByteArray(argv[4]).toInt();
    Connection c(QStringLiteral("poster"));
    c.setParams(QString::fromLocal8Bit(argv[1]), QStringLiteral("SYSDBA"), qEnvironmentVariable("ISC_PASSWORD", "masterkey"));
    try {
        const bool user = argc > 6 && QByteArray(argv[6]) == "user";
        if (user) // before the first attachment, as the program does
            PlaceholderReservations::claimOnAttach(&c, &app);
        c.open();
        StockPosting posting(&c);
        const bool timed = argc > 5 && QByteArray(argv[5]) != "-";
        QFile times(timed ? QString::fromLocal8Bit(argv[5]) : QString());
        if (timed && !times.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 2;
        int entries = count, exits = count;
        while (entries + exits > 0) {
            QElapsedTimer clock;
            clock.start();
            const bool entry = exits == 0 || (entries > 0 && random.bounded(2) == 0);
            (entry ? entries : exits)--;
            const QString type = entry ? QStringLiteral("ENTRADA") : QStringLiteral("SAIDA");
            int code = 0;
            if (user)
                code = persist([&] { return reservePlaceholder(posting, type); });
            else
                code = reservePlaceholder(posting, type);
            const int product = 1 + int(random.bounded(products));
            const double quantity = 1 + random.bounded(9);
            QVariantMap columns{{"CODIGO", code},           {"PRODUTO", product},       {"QUANTIDADE", quantity},
                                {"PRECO_UNITARIO", 2.5},    {"PRECO_TOTAL", 2.5 * quantity},
                                {"DATA", QDate::currentDate()}, {"HORARIO", QTime(12, 0)}};
            const MovementEffect before{QVariant(), QVariant(), type};
            const auto changes = StockPosting::changes(std::nullopt, MovementEffect{product, quantity, type});
            auto result = user ? persist([&] { return posting.save(columns, before, changes, true); })
                               : posting.save(columns, before, changes, true);
            // A commit whose answer was lost with the connection: the movement tells
            // whether it went in (then the next try found it changed and wrote nothing).
            if (user && result == StockPosting::Result::MovementChanged
                && persist([&] {
                       Query q(&c, {QStringLiteral("SELECT COUNT(*) FROM TMOVIMENTACAO WHERE CODIGO = :codigo "
                                                   "AND PRODUTO = :produto AND QUANTIDADE = :quantidade")});
                       q.setParam(QStringLiteral("codigo"), code);
                       q.setParam(QStringLiteral("produto"), product);
                       q.setParam(QStringLiteral("quantidade"), quantity);
                       return q.scalar().toInt();
                   }) == 1)
                result = StockPosting::Result::Written;
            while (user && result == StockPosting::Result::ProductBusy) {
                std::printf("told: O produto está sendo alterado em outra estação. Tente novamente.\n");
                QThread::msleep(300);
                result = persist([&] { return posting.save(columns, before, changes, true); });
            }
            if (result != StockPosting::Result::Written) {
                std::fprintf(stderr, "posting %d refused\n", code);
                return 1;
            }
            if (times.isOpen())
                times.write(QByteArray::number(double(clock.nsecsElapsed()) / 1e6, 'f', 3) + '\n');
            if (user) {
                std::printf("posted %d\n", code);
                std::fflush(stdout);
            }
        }
    } catch (const DataError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
