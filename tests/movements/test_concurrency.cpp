// Two workstations post 500 entries and 500 exits each on one product at the same time,
// through a Firebird server and the program's own posting code: the stock must end
// exact and every movement must be there.
#include "ProcessLocale.h"
#include "Connection.h"
#include "Command.h"
#include "DataError.h"
#include "Placeholders.h"
#include "StockPosting.h"
#include "Transaction.h"
#include <QElapsedTimer>
#include "FirebirdEnvironment.h"
#include "PrivateFirebirdServer.h"
#include "TestDatabase.h"
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

class TestConcurrency : public QObject {
    Q_OBJECT
private slots:
    void twoWorkstationsOnOneProduct()
    {
        PrivateFirebirdServer server;
        if (!server.start())
            QFAIL(qPrintable(server.error()));
        const QString file = server.addDatabase(TestDatabase::businessTemplate(), QStringLiteral("TARVELO.GDB"));
        const QString remote = server.remotePath(file);
        // What is tested is who waits for whom, not the disk: commits need not wait for it.
        QCOMPARE(QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("async"),
                                                            QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                                            QStringLiteral("-password"), server.password(), remote}),
                 0);
        Connection c(QStringLiteral("concurrency-check"));
        c.setParams(remote, QStringLiteral("SYSDBA"), server.password());
        c.open();
        Query(&c, {QStringLiteral("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL) VALUES (1, 'P', 1000)")}).exec();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ISC_PASSWORD"), server.password());
        QProcess a, b;
        for (auto [p, seed] : {std::pair{&a, "11"}, std::pair{&b, "22"}}) {
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedChannels);
            p->start(QStringLiteral(POSTER_PATH), {remote, QStringLiteral("500"), QString::fromLatin1(seed), QStringLiteral("1")});
        }
        for (QProcess *p : {&a, &b}) {
            QVERIFY(p->waitForFinished(240000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        QCOMPARE(Query(&c, {QStringLiteral("SELECT COUNT(*) FROM TMOVIMENTACAO WHERE QUANTIDADE IS NOT NULL")})
                     .scalar()
                     .toInt(),
                 2000);
        const double moved = Query(&c, {QStringLiteral("SELECT SUM(CASE TIPO WHEN 'ENTRADA' THEN QUANTIDADE "
                                                       "ELSE -QUANTIDADE END) FROM TMOVIMENTACAO")})
                                 .scalar()
                                 .toDouble();
        const double stock =
            Query(&c, {QStringLiteral("SELECT ESTOQUEATUAL FROM TPRODUTO WHERE CODIGO = 1")}).scalar().toDouble();
        QCOMPARE(stock, 1000 + moved);
        // Every placeholder became its movement.
        QCOMPARE(Query(&c, {QStringLiteral("SELECT COUNT(*) FROM TRESERVA")}).scalar().toInt(), 0);
        c.close();
        server.stop();
    }

    // Postings keep their statements prepared on the attachment. After a server restart
    // the workstation attaches anew, and its next posting prepares them again instead of
    // using handles of the attachment that is gone.
    void postingAfterRestartPreparesAgain()
    {
        PrivateFirebirdServer server;
        if (!server.start())
            QFAIL(qPrintable(server.error()));
        const QString remote =
            server.remotePath(server.addDatabase(TestDatabase::businessTemplate(), QStringLiteral("PREPARED.GDB")));
        Connection a(QStringLiteral("station-a"));
        a.setParams(remote, QStringLiteral("SYSDBA"), server.password());
        Query(&a, {QStringLiteral("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL) VALUES (1, 'P', 10)")}).exec();
        StockPosting posting(&a);
        const MovementEffect before{QVariant(), QVariant(), QStringLiteral("ENTRADA")};
        const auto changes = StockPosting::changes(std::nullopt, MovementEffect{1, 2.0, QStringLiteral("ENTRADA")});
        auto post = [&] {
            const std::optional<int> code = posting.reserveNext(1, QStringLiteral("ENTRADA"));
            QVERIFY(code);
            const QVariantMap columns{{QStringLiteral("CODIGO"), *code}, {QStringLiteral("PRODUTO"), 1},
                                      {QStringLiteral("QUANTIDADE"), 2.0}, {QStringLiteral("TIPO"), QStringLiteral("ENTRADA")}};
            QCOMPARE(int(posting.save(columns, before, changes, true)), int(StockPosting::Result::Written));
        };
        try {
            post();
            post(); // the statements prepared by the first one
            server.stop();
            QVERIFY(server.start());
            try {
                post();
            } catch (const DataError &e) {
                // The first action after the restart may meet the dropped attachment.
                QCOMPARE(e.nativeCode(), Connection::kLostCode);
                post();
            }
            post();
        } catch (const DataError &e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(Query(&a, {QStringLiteral("SELECT ESTOQUEATUAL FROM TPRODUTO WHERE CODIGO = 1")}).scalar().toDouble(),
                 18.0);
        QCOMPARE(Query(&a, {QStringLiteral("SELECT COUNT(*) FROM TMOVIMENTACAO WHERE QUANTIDADE = 2")}).scalar().toInt(),
                 4);
        a.close();
        server.stop();
    }

    // A workstation keeps its posting's statements prepared and its reads' transaction
    // open between postings. Another one starting a newer program meanwhile brings the
    // schema up to date: indexes, checks, columns and triggers on the very tables the
    // first one reads and writes must go in without waiting for it.
    void schemaUpgradeBesideAWorkingStation()
    {
        PrivateFirebirdServer server;
        if (!server.start())
            QFAIL(qPrintable(server.error()));
        const QString remote =
            server.remotePath(server.addDatabase(TestDatabase::businessTemplate(), QStringLiteral("OLDER.GDB")));
        Connection a(QStringLiteral("station-a"));
        a.setParams(remote, QStringLiteral("SYSDBA"), server.password());
        for (const char *older : {"DROP TRIGGER TPRODUTO_ABAIXO_MINIMO_AIUD", "DROP INDEX IX_MOV_PRECO_TOTAL",
                                  "ALTER TABLE TMOVIMENTACAO DROP CONSTRAINT CK_TMOVIMENTACAO_VALORES",
                                  "ALTER TABLE TRESERVA DROP SUSPEITA"})
            Query(&a, {QString::fromLatin1(older)}).exec();
        Query(&a, {QStringLiteral("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL, ESTOQUE_MINIMO) "
                                  "VALUES (1, 'P', 10, 5)")})
            .exec();
        a.close(); // the changes above leave nothing of this attachment behind

        StockPosting posting(&a);
        auto post = [&](double quantity) {
            const std::optional<int> code = posting.reserveNext(1, QStringLiteral("SAIDA"));
            QVERIFY(code);
            const QVariantMap columns{{QStringLiteral("CODIGO"), *code}, {QStringLiteral("PRODUTO"), 1},
                                      {QStringLiteral("QUANTIDADE"), quantity},
                                      {QStringLiteral("TIPO"), QStringLiteral("SAIDA")}};
            const auto changes =
                StockPosting::changes(std::nullopt, MovementEffect{1, quantity, QStringLiteral("SAIDA")});
            QCOMPARE(int(posting.save(columns, MovementEffect{QVariant(), QVariant(), QStringLiteral("SAIDA")},
                                      changes, true)),
                     int(StockPosting::Result::Written));
        };
        try {
            post(1);
            post(1);
            QCOMPARE(posting.product(1)->stock, 8.0); // the standing read transaction
        } catch (const DataError &e) {
            QFAIL(qPrintable(e.message()));
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ISC_PASSWORD"), server.password());
        QProcess upgrade;
        upgrade.setProcessEnvironment(env);
        upgrade.setProcessChannelMode(QProcess::ForwardedChannels);
        upgrade.start(QStringLiteral(POSTER_PATH), {remote, QStringLiteral("upgrade")});
        if (!upgrade.waitForFinished(60000)) {
            upgrade.kill();
            upgrade.waitForFinished();
            QFAIL("the schema upgrade waited for the working station");
        }
        QCOMPARE(upgrade.exitCode(), 0);

        try {
            post(4); // 8 -> 4, below the minimum of 5: the trigger put in meanwhile counts it
        } catch (const DataError &e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(Query(&a, {QStringLiteral("SELECT COUNT(*) FROM TPRODUTO_ABAIXO_MINIMO")}).scalar().toInt(), 1);
        QCOMPARE(Query(&a, {QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_MOV_PRECO_TOTAL'")})
                     .scalar()
                     .toInt(),
                 1);

        // Another workstation's administrator changes what the trigger does: the station's
        // next posting runs the new body.
        Connection b(QStringLiteral("station-b"));
        b.setParams(remote, QStringLiteral("SYSDBA"), server.password());
        Query(&b, {QStringLiteral("CREATE OR ALTER TRIGGER TPRODUTO_ABAIXO_MINIMO_AIUD FOR TPRODUTO AFTER INSERT OR "
                                  "UPDATE OR DELETE AS BEGIN UPDATE OR INSERT INTO TPRODUTO_ABAIXO_MINIMO (CODIGO) "
                                  "VALUES (-1) MATCHING (CODIGO); END")})
            .exec();
        b.close();
        try {
            post(1);
        } catch (const DataError &e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(Query(&a, {QStringLiteral("SELECT COUNT(*) FROM TPRODUTO_ABAIXO_MINIMO WHERE CODIGO = -1")})
                     .scalar()
                     .toInt(),
                 1);
        a.close();
        server.stop();
    }

    // Workstation A is typing a movement when the server restarts; workstation B starts
    // before A does anything. B's cleaning leaves A's placeholder; A attaches again, claims
    // it and saves. Then B holds the product's row: A's posting gives up after the lock
    // timeout, writes nothing, and goes in once B is done.
    void restartAndHeldProductAtTwoWorkstations()
    {
        try {
            restartAndHeld();
        } catch (const DataError &e) {
            QFAIL(qPrintable(e.message())); // told, not an abort of the whole program
        }
    }

private:
    void restartAndHeld()
    {
        PrivateFirebirdServer server;
        if (!server.start())
            QFAIL(qPrintable(server.error()));
        const QString remote =
            server.remotePath(server.addDatabase(TestDatabase::businessTemplate(), QStringLiteral("RESTART.GDB")));
        QObject owner;
        Connection a(QStringLiteral("station-a")), b(QStringLiteral("station-b"));
        for (Connection *c : {&a, &b})
            c->setParams(remote, QStringLiteral("SYSDBA"), server.password());
        PlaceholderReservations::claimOnAttach(&a, &owner);
        PlaceholderReservations::claimOnAttach(&b, &owner);
        Query(&a, {QStringLiteral("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL) VALUES (1, 'P', 10)")}).exec();
        StockPosting posting(&a);
        QVERIFY(posting.reserve(1, QStringLiteral("ENTRADA")));

        server.stop();
        QVERIFY(server.start());
        QCOMPARE(PlaceholderReservations::cleanAbandoned(&b), 0);
        QCOMPARE(Query(&b, {QStringLiteral("SELECT COUNT(*) FROM TMOVIMENTACAO")}).scalar().toInt(), 1);

        const QVariantMap columns{{QStringLiteral("CODIGO"), 1}, {QStringLiteral("PRODUTO"), 1},
                                  {QStringLiteral("QUANTIDADE"), 3.0}, {QStringLiteral("TIPO"), QStringLiteral("ENTRADA")}};
        const MovementEffect before{QVariant(), QVariant(), QStringLiteral("ENTRADA")};
        const auto changes = StockPosting::changes(std::nullopt, MovementEffect{1, 3.0, QStringLiteral("ENTRADA")});
        auto save = [&] {
            for (int attempt = 0;; ++attempt) {
                try {
                    return posting.save(columns, before, changes, true);
                } catch (const DataError &e) {
                    // The first action after the restart meets the dropped attachment.
                    if (attempt > 0 || e.nativeCode() != Connection::kLostCode)
                        throw;
                }
            }
        };
        QCOMPARE(int(save()), int(StockPosting::Result::Written));
        auto stock = [&] {
            return Query(&b, {QStringLiteral("SELECT ESTOQUEATUAL FROM TPRODUTO WHERE CODIGO = 1")}).scalar().toDouble();
        };
        QCOMPARE(stock(), 13.0);
        QCOMPARE(Query(&b, {QStringLiteral("SELECT COUNT(*) FROM TRESERVA")}).scalar().toInt(), 0);

        QVERIFY(posting.reserve(2, QStringLiteral("ENTRADA")));
        QVariantMap second = columns;
        second.insert(QStringLiteral("CODIGO"), 2);
        {
            Transaction hold(&b);
            hold.exec(QStringLiteral("UPDATE TPRODUTO SET DESCRICAO = 'OUTRA' WHERE CODIGO = 1"));
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(int(posting.save(second, before, changes, true)), int(StockPosting::Result::ProductBusy));
            QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
            hold.commit();
        }
        QCOMPARE(stock(), 13.0);
        QCOMPARE(int(posting.save(second, before, changes, true)), int(StockPosting::Result::Written));
        QCOMPARE(stock(), 16.0);
        a.close();
        b.close();
        server.stop();
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ProcessLocale::keepCForLibraries();
    FirebirdEnvironment::prepareLockFolder();
    TestConcurrency tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "test_concurrency.moc"
