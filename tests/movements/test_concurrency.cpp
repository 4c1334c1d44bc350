// Two workstations post 500 entries and 500 exits each on one product at the same time,
// through a Firebird server and the program's own posting code: the stock must end
// exact and every movement must be there.
#include "ProcessLocale.h"
#include "Connection.h"
#include "Command.h"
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
        PrivateFirebirdServer server(TARVELO_MOVEMENTS_PORT);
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
        c.close();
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
