// movements_poster DATABASE COUNT SEED PRODUCTS: posts COUNT entries and COUNT exits (in
// random order, on products 1..PRODUCTS) through the program's posting code, each as
// the window does it: a placeholder row under a new code, then the movement and its stock
// change in one transaction. Used by the concurrency and crash tests.
#include "ProcessLocale.h"
#include "Command.h"
#include "Connection.h"
#include "DataError.h"
#include "FirebirdEnvironment.h"
#include "StockPosting.h"
#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QTime>
#include <cstdio>

namespace {

// Highest code + 1; a code taken meanwhile by the other process is refused by the key,
// and the next one is tried.
int reservePlaceholder(Connection &c, const QString &type)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        Query max(&c, {QStringLiteral("select max(codigo) from TMOVIMENTACAO")});
        const int code = max.scalar().toInt() + 1;
        Query insert(&c, {QStringLiteral("INSERT INTO TMOVIMENTACAO (CODIGO, TIPO) VALUES (:codigo, :tipo)")});
        insert.setParam(QStringLiteral("codigo"), code);
        insert.setParam(QStringLiteral("tipo"), type);
        try {
            insert.exec();
            return code;
        } catch (const DataError &) {
        }
    }
    throw DataError(QStringLiteral("no free code"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ProcessLocale::keepCForLibraries();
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
        c.open();
        StockPosting posting(&c);
        int entries = count, exits = count;
        while (entries + exits > 0) {
            const bool entry = exits == 0 || (entries > 0 && random.bounded(2) == 0);
            (entry ? entries : exits)--;
            const QString type = entry ? QStringLiteral("ENTRADA") : QStringLiteral("SAIDA");
            const int code = reservePlaceholder(c, type);
            const int product = 1 + int(random.bounded(products));
            const double quantity = 1 + random.bounded(9);
            QVariantMap columns{{"CODIGO", code},           {"PRODUTO", product},       {"QUANTIDADE", quantity},
                                {"PRECO_UNITARIO", 2.5},    {"PRECO_TOTAL", 2.5 * quantity},
                                {"DATA", QDate::currentDate()}, {"HORARIO", QTime(12, 0)}};
            const MovementEffect before{QVariant(), QVariant(), type};
            const auto result = posting.save(columns, before,
                                             StockPosting::changes(std::nullopt, MovementEffect{product, quantity, type}));
            if (result != StockPosting::Result::Written) {
                std::fprintf(stderr, "posting %d refused\n", code);
                return 1;
            }
        }
    } catch (const DataError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
