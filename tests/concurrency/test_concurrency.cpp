// Several workstations on one database through a Firebird server of the test's own.
#include "ProcessLocale.h"
#include "Command.h"
#include "Connection.h"
#include "DataError.h"
#include "NativeRead.h"
#include "PrivateFirebirdServer.h"
#include "Provider.h"
#include "TableCache.h"
#include "TestDatabase.h"
#include "Transaction.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

#ifndef CONCURRENCY_WORKER
#error CONCURRENCY_WORKER must name the worker program
#endif

namespace {
// A connection of the test itself, outside any cache.
QVariant scalar(Connection &c, const QString &sql)
{
    QSqlQuery q(c.database());
    if (!q.exec(sql) || !q.next())
        throw DataError("consulta falhou: " + sql);
    return q.value(0);
}

bool finished(QProcess &p, int ms)
{
    return p.state() == QProcess::NotRunning || p.waitForFinished(ms);
}

// Waits until a worker says it has read its rows (its first line), so the writes of
// both overlap however slowly a busy machine starts them.
bool hasRead(QProcess &p, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    while (!p.peek(p.bytesAvailable()).contains("READ\n")) {
        if (p.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        p.waitForReadyRead(100);
    }
    return true;
}

// A worker's lines after the one saying it has read.
QStringList linesAfterRead(QProcess &p)
{
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    lines.removeAll(QStringLiteral("READ"));
    return lines;
}
} // namespace

class TestConcurrency : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_server.reset(); }

    void stockPostingsAddUp();
    void sameClientEditedTwice();
    void lostServerIsReportedAndRecovered();
    void standingReadsSeeWhatIsCommitted();

private:
    QString freshDatabase(const QString &name);
    std::unique_ptr<QProcess> worker(const QStringList &args);
    std::unique_ptr<PrivateFirebirdServer> m_server;
};

void TestConcurrency::initTestCase()
{
    m_server = std::make_unique<PrivateFirebirdServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
}

QString TestConcurrency::freshDatabase(const QString &name)
{
    return m_server->addDatabase(TestDatabase::businessTemplate(), name);
}

std::unique_ptr<QProcess> TestConcurrency::worker(const QStringList &args)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(CONCURRENCY_WORKER, args);
    return p;
}

void TestConcurrency::stockPostingsAddUp()
{
    const QString file = freshDatabase("STOCK.GDB");
    Connection admin("admin");
    admin.setParams(m_server->remotePath(file), "SYSDBA", m_server->password());
    admin.open();
    QSqlQuery(admin.database()).exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL) VALUES (1, 'A', 1000)");

    const QString go = m_server->databaseFolder() + "go-stock";
    const int count = 500;
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int seed : {11, 29})
        workers.push_back(worker({"stock", m_server->remotePath(file), m_server->password(), QString::number(count),
                                  QString::number(seed), go}));
    for (auto &w : workers)
        QVERIFY(hasRead(*w)); // both have read the product
    QFile(go).open(QIODevice::WriteOnly);

    double applied = 0;
    int outcomes = 0;
    QStringList failures;
    for (auto &w : workers) {
        QVERIFY(finished(*w, 240000));
        for (const QString &line : linesAfterRead(*w)) {
            if (line.startsWith("APPLIED ")) {
                applied += line.mid(8).toDouble();
                ++outcomes;
            } else if (line.startsWith("FAILED ")) {
                failures << line;
                ++outcomes;
            }
        }
        QCOMPARE(w->exitCode(), 0);
    }
    QCOMPARE(outcomes, 2 * count); // every posting reported, applied or refused
    QVERIFY2(failures.size() < count / 10, qPrintable(failures.join('\n')));
    QCOMPARE(scalar(admin, "SELECT ESTOQUEATUAL FROM TPRODUTO WHERE CODIGO = 1").toDouble(), 1000 + applied);
}

void TestConcurrency::sameClientEditedTwice()
{
    const QString file = freshDatabase("CLIENT.GDB");
    Connection admin("admin");
    admin.setParams(m_server->remotePath(file), "SYSDBA", m_server->password());
    admin.open();
    QSqlQuery(admin.database()).exec("INSERT INTO TCLIENTE (CODIGO, NOME) VALUES (1, 'ANA')");

    const QString go = m_server->databaseFolder() + "go-client";
    auto a = worker({"name", m_server->remotePath(file), m_server->password(), "BRUNO", go});
    auto b = worker({"name", m_server->remotePath(file), m_server->password(), "CARLA", go});
    QVERIFY(hasRead(*a) && hasRead(*b)); // both hold the client as it was
    QFile(go).open(QIODevice::WriteOnly);
    QVERIFY(finished(*a, 60000) && finished(*b, 60000));
    const QStringList outA = linesAfterRead(*a), outB = linesAfterRead(*b);
    QCOMPARE(outA.size(), 2);
    QCOMPARE(outB.size(), 2);
    const bool aWon = outA[0] == "SAVED";
    const QStringList &winner = aWon ? outA : outB, &loser = aWon ? outB : outA;
    const QString winnerName = aWon ? "BRUNO" : "CARLA";
    QCOMPARE(winner[0], QString("SAVED"));
    QVERIFY2(loser[0].startsWith("REFUSED") && loser[0].contains("outra estação"), qPrintable(loser[0]));
    QCOMPARE(scalar(admin, "SELECT NOME FROM TCLIENTE WHERE CODIGO = 1").toString(), winnerName);
    QCOMPARE(loser[1], "SHOWS " + winnerName); // the loser's screen shows what is stored
}

void TestConcurrency::lostServerIsReportedAndRecovered()
{
    const QString file = freshDatabase("LOST.GDB");
    Connection conn("station");
    conn.setParams(m_server->remotePath(file), "SYSDBA", m_server->password());
    conn.open();
    QSqlQuery(conn.database()).exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (1, 'A')");
    TableCommand command(&conn, "TGRUPO");
    Provider provider(&conn, "TGRUPO");
    TableCache cache("TBGRUPO");
    cache.setCommand(&command);
    cache.setProvider(&provider);
    cache.open();

    m_server->stop();
    QVERIFY(m_server->start());
    cache.edit();
    cache.fieldByName("DESCRICAO")->setAsString("B");
    cache.post();
    try {
        cache.applyUpdates(0);
        QFAIL("a save on a dropped connection was reported as done");
    } catch (const DataError &e) {
        QVERIFY2(e.message().contains("conexão com o banco de dados foi perdida"), qPrintable(e.message()));
        QVERIFY2(e.message().contains("nada foi gravado"), qPrintable(e.message()));
    }
    // The cache shows what the database holds, read on a fresh attachment.
    QVERIFY(cache.isActive());
    QCOMPARE(cache.fieldByName("DESCRICAO")->asString(), QString("A"));
    QCOMPARE(cache.changeCount(), 0);

    // The next action works: no echo of the last failure.
    cache.edit();
    cache.fieldByName("DESCRICAO")->setAsString("C");
    cache.applyUpdates(0);
    cache.close();
    cache.open();
    QCOMPARE(cache.fieldByName("DESCRICAO")->asString(), QString("C"));

    // A server that stays down: the failure is reported and nothing unsaved stays on screen.
    m_server->stop();
    cache.edit();
    cache.fieldByName("DESCRICAO")->setAsString("D");
    QVERIFY_THROWS_EXCEPTION(DataError, cache.applyUpdates(0));
    QVERIFY(!cache.isActive() || cache.fieldByName("DESCRICAO")->asString() == "C");
    QVERIFY(m_server->start());
    cache.open(); // attaches again
    cache.refresh();
    QCOMPARE(cache.fieldByName("DESCRICAO")->asString(), QString("C"));
}

// The reads a posting makes run in one read-only transaction each connection keeps open:
// it must see another workstation's commit at once, a guard's own writes inside the
// guard, and go on over a fresh attachment after the server restarted.
void TestConcurrency::standingReadsSeeWhatIsCommitted()
{
    const QString file = freshDatabase("READS.GDB");
    Connection station("station"), other("other");
    for (Connection *c : {&station, &other}) {
        c->setParams(m_server->remotePath(file), "SYSDBA", m_server->password());
        c->open();
    }
    QSqlQuery(other.database()).exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL) VALUES (1, 'A', 5)");
    const QString stock = "SELECT ESTOQUEATUAL FROM TPRODUTO WHERE CODIGO = :codigo";
    const QVariantMap one{{"codigo", 1}};
    QCOMPARE(NativeRead::scalar(&station, stock, one).toDouble(), 5.0);

    QVERIFY(QSqlQuery(other.database()).exec("UPDATE TPRODUTO SET ESTOQUEATUAL = 7 WHERE CODIGO = 1"));
    QCOMPARE(NativeRead::scalar(&station, stock, one).toDouble(), 7.0);

    {
        Transaction t(&station);
        t.exec("UPDATE TPRODUTO SET ESTOQUEATUAL = 9 WHERE CODIGO = 1");
        QCOMPARE(NativeRead::scalar(&station, stock, one).toDouble(), 9.0);
    } // rolled back
    QCOMPARE(NativeRead::scalar(&station, stock, one).toDouble(), 7.0);

    // Restarted while idle: the read is made again on a fresh attachment.
    m_server->stop();
    QVERIFY(m_server->start());
    QSqlQuery(other.database()).exec("SELECT 1 FROM RDB$DATABASE"); // finds its attachment gone
    other.close();
    other.open();
    QVERIFY(QSqlQuery(other.database()).exec("UPDATE TPRODUTO SET ESTOQUEATUAL = 8 WHERE CODIGO = 1"));
    QCOMPARE(NativeRead::scalar(&station, stock, one).toDouble(), 8.0);

    // A server that stays down is told in Portuguese; once back, reads go on.
    m_server->stop();
    try {
        NativeRead::scalar(&station, stock, one);
        QFAIL("a read on a stopped server answered");
    } catch (const DataError &e) {
        QVERIFY2(e.message().contains("conexão com o banco de dados foi perdida"), qPrintable(e.message()));
    }
    QVERIFY(m_server->start());
    QCOMPARE(NativeRead::scalar(&station, stock, one).toDouble(), 8.0);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ProcessLocale::keepCForLibraries();
    TestConcurrency tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_concurrency.moc"
