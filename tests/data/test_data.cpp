#include "AppPaths.h"
#include "CacheView.h"
#include "Command.h"
#include "Connection.h"
#include "Provider.h"
#include "Transaction.h"
#include "ConfigFile.h"
#include "DataError.h"
#include "FilterExpression.h"
#include "SmallDisk.h"
#include "KeyedPages.h"
#include "Startup.h"
#include <QSqlQuery>
#include "TestDatabase.h"
#include "TestCoreMain.h"
#include "UDM.h"
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlError>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <unistd.h>

class TestData : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { m_reports.clear(); }

    void opensInDatabaseOrderAndCounts();
    void refreshSeesOtherWrites();
    void editLeftAndReadAgainToldOnce();
    void locateOptions();
    void filterExpressions_data();
    void filterExpressions();
    void badFilterIsRefused();
    void editingWritesByOldKey();
    void requiredColumnRefusedOnPost();
    void refusedApplyRollsBackAndReloads();
    void deleteOfVanishedRowIsReported();
    void settingsRowAddressedByAllColumns();
    void sortReusesIndexAndUsesBrazilianOrder();
    void accentsStoredAndUpperCased();
    void queryWithNamedParameters();
    void fieldsReachableByName();
    void twoCachesInOneTransaction();

    void changedElsewhereIsRefused_data();
    void changedElsewhereIsRefused();
    void counterColumnsAddUp();
    void reloadRowByKey();
    void transactionGuardNests();
    void countReadInWritingTransaction();
    void viewsHaveTheirOwnFilterAndOrder();
    void filterKeepsTheOrderThroughChanges();
    void filterSetWhileClosedAppliesOnOpen();
    void fetchErrorIsNotTheEnd();
    void failedApplyAndFailedReloadShowNothingUnsaved();
    void invalidDateIsStoredAsNull();
    void refusalDoesNotCrossSignals();
    void fullDiskGivesHonestMessages();
    void failedCommitLeavesConnectionUsable();
    void damagedDatabaseIsNotUsedAgain();
    void engineErrorsInPortuguese_data();
    void engineErrorsInPortuguese();
    void droppedWhileAttachingIsTold();
    void keyedPagesWalkTheWholeOrder();
    void cacheByPagesWalksTheWholeOrder();

    void startupConfigFile_data();
    void startupConfigFile();
    void settingsDatabaseAlwaysBesideProgram();
    void cacheOpenRetriesConnection();
    void databaseHeldByAnotherProgram();
    void normalUserAfterAnotherUser();

private:
    // What start-up reported, in order.
    Startup::Report reporter()
    {
        return [this](const QString &message) { m_reports << message; };
    }
    QStringList m_reports;
};

// Eleven products whose descriptions tie, are empty or differ only by an accent: codes
// 20 down to 11 and 1 (no description).
static void addOrderedProducts(TestDatabase &db)
{
    const QStringList texts = {"PREGO", "ÁGUA", "PREGO", "", "AGUA", "PREGO", "ZINCO", "PREGO", "BOLA", "PREGO"};
    int code = 20;
    for (const QString &t : texts)
        db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO) VALUES (?, ?)",
                {code--, t.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(t)});
    db.exec("INSERT INTO TPRODUTO (CODIGO) VALUES (1)"); // a second empty text
}

// Pages of three rows give every row once, in the engine's order of (text, code), across
// ties, empty texts and accents at page boundaries; a row is also found by its key.
void TestData::keyedPagesWalkTheWholeOrder()
{
    TestDatabase db;
    addOrderedProducts(db);
    QStringList expected;
    for (const QVariantList &r : db.rows("SELECT CODIGO, DESCRICAO FROM TPRODUTO ORDER BY DESCRICAO, CODIGO"))
        expected << r[0].toString() + "=" + r[1].toString();

    KeyedPages pages(DM->SQLConnection1, "TPRODUTO", "CODIGO", "DESCRICAO", 3);
    int fetches = 0;
    while (!pages.atEnd()) {
        pages.fetchMore();
        ++fetches;
    }
    QStringList got;
    for (int r = 0; r < pages.count(); ++r)
        got << pages.key(r).toString() + "=" + pages.text(r);
    QCOMPARE(got, expected);
    QCOMPARE(fetches, 4); // 11 rows: three full pages and a short one
    QCOMPARE(pages.find(14), int(expected.indexOf("14=ZINCO")));
    QCOMPARE(pages.textOf(11).value_or("-"), QString("PREGO"));
    QVERIFY(!pages.textOf(99));
    pages.reset();
    QCOMPARE(pages.count(), 0);
    QVERIFY(!pages.atEnd());
}

static QStringList column(TableCache *t, const char *name)
{
    QStringList out;
    for (t->first(); !t->eof(); t->next())
        out << t->fieldByName(name)->asString();
    return out;
}

// A cache read by pages of three rows gives every row once, in the order of the index
// it pages on, across ties, empty texts and accents at page edges: walked row by row, after an edit that moves a row past the rows read, and after a locate of a
// key not read yet. Switched off, the next open reads the rest.
void TestData::cacheByPagesWalksTheWholeOrder()
{
    TestDatabase db;
    addOrderedProducts(db);
    TableCache *t = DM->TBPRODUTOS;
    auto opened = [&](bool byPages) {
        t->close();
        if (byPages)
            t->setPages("DESCRICAO", "CODIGO", 3);
        else
            t->clearPages();
        t->open();
        DM->OrdenarDataSet(t, "DESCRICAO");
    };
    // The order of the index: equal texts by code, no text first.
    QStringList whole;
    for (const QVariantList &r : db.rows("SELECT CODIGO FROM TPRODUTO ORDER BY DESCRICAO, CODIGO"))
        whole << r[0].toString();

    opened(true);
    QCOMPARE(t->recordCount(), 3); // one page
    QVERIFY(t->canFetchMore());
    QCOMPARE(column(t, "CODIGO"), whole);
    QVERIFY(!t->canFetchMore());

    // The first row renamed to the end of the order: read again by a later page, it is
    // held once.
    opened(true);
    t->first();
    const QString moved = t->fieldByName("CODIGO")->asString();
    t->edit();
    t->fieldByName("DESCRICAO")->setAsString("ZZZ");
    t->post();
    t->applyUpdates();
    t->last(); // reads the rest
    QStringList after = column(t, "CODIGO");
    QCOMPARE(after.size(), 11);
    QCOMPARE(after.last(), moved);
    QCOMPARE(QSet<QString>(after.begin(), after.end()).size(), 11);

    // A key not read yet is found by reading pages up to it.
    opened(true);
    QVERIFY(t->locate("CODIGO", 18)); // the ninth row: three pages read
    QCOMPARE(t->fieldByName("DESCRICAO")->asString(), QString("PREGO"));
    QCOMPARE(t->recordCount(), 9);
    QVERIFY(!t->locate("CODIGO", 99));
    QCOMPARE(t->recordCount(), 11);

    // A filter picks from every row.
    opened(true);
    t->setFilter("DESCRICAO = 'ZINCO'");
    t->setFiltered(true);
    QCOMPARE(column(t, "CODIGO"), QStringList{"14"});
    t->setFiltered(false);
    QCOMPARE(t->recordCount(), 11);

    // Switched off, whoever opens the cache next sees every row.
    opened(true);
    t->clearPages();
    t->open();
    QCOMPARE(t->recordCount(), 11);
    t->close();
}

void TestData::opensInDatabaseOrderAndCounts()
{
    TestDatabase db;
    TableCache *t = DM->TBGRUPO;
    t->open();
    QVERIFY(t->isEmpty());
    QVERIFY(t->eof() && t->bof());
    t->close();

    for (auto [code, name] : {std::pair{3, "C"}, {1, "A"}, {2, "B"}})
        db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (?, ?)", {code, name});
    t->open();
    QCOMPARE(t->recordCount(), 3);
    QCOMPARE(t->fieldByName("CODIGO")->asInteger(), 3); // cursor on the first row, as stored
    t->open();                                          // opening an open cache does nothing
    QCOMPARE(t->recordCount(), 3);
    t->last();
    QVERIFY(t->eof());
    t->prior();
    t->prior();
    t->prior();
    QVERIFY(t->bof());
    QCOMPARE(t->recNo(), 0);

    t->setFilter("CODIGO = '2'"); // an integer column compared with quoted text
    t->setFiltered(true);
    QCOMPARE(t->recordCount(), 1);
    QCOMPARE(t->fieldByName("DESCRICAO")->asString(), QString("B"));
    t->setFiltered(false);
    QCOMPARE(t->recordCount(), 3);
}

void TestData::refreshSeesOtherWrites()
{
    TestDatabase db;
    db.exec("INSERT INTO TGRUPO VALUES (1, 'A')");
    db.exec("INSERT INTO TGRUPO VALUES (2, 'B')");
    TableCache *t = DM->TBGRUPO;
    t->open();
    QVERIFY(t->locate("CODIGO", 2));
    db.exec("INSERT INTO TGRUPO VALUES (3, 'C')");
    db.exec("UPDATE TGRUPO SET DESCRICAO = 'BB' WHERE CODIGO = 2");
    QStringList shown;
    const auto showing = QObject::connect(t, &TableCache::currentChanged, t, [&] {
        shown << t->fieldByName("DESCRICAO")->asString();
    });
    t->refresh();
    QObject::disconnect(showing);
    QCOMPARE(t->recordCount(), 3);
    QCOMPARE(t->fieldByName("DESCRICAO")->asString(), QString("BB")); // still on the same row
    QCOMPARE(shown, QStringList{"BB"}); // told once, where it ends, not the first row on the way
    t->close();
    QVERIFY(!t->isActive());
    QCOMPARE(t->recordCount(), 0);
}

// Leaving an edit and reading the row again reaches the controls once, with the row as it
// ends; work that fails still tells what it changed, and later changes are told at once.
void TestData::editLeftAndReadAgainToldOnce()
{
    TestDatabase db;
    db.exec("INSERT INTO TGRUPO VALUES (1, 'A')");
    TableCache *t = DM->TBGRUPO;
    t->open();
    QSignalSpy state(t, &TableCache::stateChanged);
    QStringList shown;
    const auto showing = QObject::connect(t, &TableCache::currentChanged, t, [&] {
        shown << t->fieldByName("DESCRICAO")->asString();
    });
    t->edit();
    t->fieldByName("DESCRICAO")->setValue("X");
    db.exec("UPDATE TGRUPO SET DESCRICAO = 'B' WHERE CODIGO = 1");
    state.clear();
    shown.clear();
    t->tellOnceAfter([&] {
        t->cancel();
        t->refresh();
    });
    QCOMPARE(state.count(), 1);
    QCOMPARE(shown, QStringList{"B"}); // never the row as it was before the edit

    t->edit();
    state.clear();
    shown.clear();
    QVERIFY_THROWS_EXCEPTION(DataError, t->tellOnceAfter([&] {
        t->cancel();
        throw DataError(QStringLiteral("lido de novo"));
    }));
    QCOMPARE(state.count(), 1);
    QCOMPARE(shown, QStringList{"B"});
    t->edit();
    t->cancel();
    QCOMPARE(state.count(), 3);
    QCOMPARE(shown.size(), 2);
    QObject::disconnect(showing);
}

void TestData::locateOptions()
{
    TestDatabase db;
    db.exec("INSERT INTO TUSUARIO VALUES ('ANA', 'x', 'USUARIO')");
    db.exec("INSERT INTO TUSUARIO VALUES ('MARIA', 'y', 'ADMINISTRADOR')");
    TableCache *t = DM->TBUSUARIO;
    t->open();
    t->last();
    QVERIFY(!t->locate("LOGIN", "maria"));                // exact and case-sensitive by default
    QCOMPARE(t->fieldByName("LOGIN")->asString(), QString("MARIA")); // cursor stays
    t->first();
    QVERIFY(t->locate("LOGIN", "maria", LocateOption::CaseInsensitive));
    QCOMPARE(t->recNo(), 2);
    QVERIFY(t->locate("LOGIN;TIPO", QVariantList{"ANA", "USUARIO"}));
    QVERIFY(!t->locate("LOGIN;TIPO", QVariantList{"ANA", "ADMINISTRADOR"}));
    QVERIFY(t->locate("LOGIN", "MAR", LocateOption::PartialKey));
    QVERIFY(!DM->TBUSUARIO->locate("LOGIN", "MAR"));
}

void TestData::filterExpressions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QStringList>("expected");
    const QString typed = "o'br"; // what a user typed into a search box
    QTest::newRow("type") << "TIPO_PESSOA = 'JURÍDICA'" << QStringList{"O'BRIEN LTDA"};
    QTest::newRow("type in parentheses") << "TIPO_PESSOA = ('FÍSICA')" << QStringList{"ANA", "JOÃO", "álvaro"};
    QTest::newRow("case-insensitive pattern") << "UPPER(NOME) LIKE UPPER('%ÃO%')" << QStringList{"JOÃO"};
    QTest::newRow("lower-case accented needle") << "UPPER(NOME) LIKE UPPER('%álv%')" << QStringList{"álvaro"};
    QTest::newRow("quote inside text")
        << "UPPER(NOME) LIKE UPPER(" + FilterExpression::quoted("%" + typed + "%") + ")" << QStringList{"O'BRIEN LTDA"};
    QTest::newRow("typed text cannot widen the filter")
        << "UPPER(NOME) LIKE UPPER(" + FilterExpression::quoted("%x') OR ('a' = 'a%") + ")" << QStringList{};
    QTest::newRow("underscore wildcard") << "NOME LIKE 'AN_'" << QStringList{"ANA"};
    QTest::newRow("and, or, parentheses")
        << "(NOME = 'ANA' OR NOME = 'JOÃO') AND TIPO_PESSOA = 'FÍSICA'" << QStringList{"ANA", "JOÃO"};
    QTest::newRow("sharp s upper-cases to SS") << "UPPER(NOME) LIKE UPPER('%SS%')" << QStringList{"straße"};
    QTest::newRow("accented letter, exact case") << "NOME LIKE '%ç%'" << QStringList{"maçã"};
    QTest::newRow("accented letter, any case") << "UPPER(NOME) LIKE UPPER('%Çã%')" << QStringList{"maçã"};
    QTest::newRow("null test") << "CIDADE IS NULL" << QStringList{"JOÃO", "álvaro", "O'BRIEN LTDA"};
    // Equality is the whole text, exact in case and accents.
    QTest::newRow("equal: not a prefix") << "NOME = 'AN'" << QStringList{};
    QTest::newRow("equal: not another case") << "NOME = 'ÁLVARO'" << QStringList{};
    QTest::newRow("equal: accented") << "NOME = ('JOÃO')" << QStringList{"JOÃO"};
    // A quoted number against a number column, as the products search asks for a code.
    QTest::newRow("code as quoted text") << "CODIGO = ('2')" << QStringList{"JOÃO"};
    QTest::newRow("code with spaces") << "CODIGO = ' 3 '" << QStringList{"álvaro"};
    QTest::newRow("code not a number") << "CODIGO = ('2A')" << QStringList{};
    QTest::newRow("code, not a number, unequal") << "CODIGO <> '2A'" << QStringList{};
    QTest::newRow("code greater than quoted") << "CODIGO > '4'" << QStringList{"straße", "maçã"};
    QTest::newRow("code not whole") << "CODIGO = 2.5" << QStringList{};
}

void TestData::filterExpressions()
{
    QFETCH(QString, expression);
    QFETCH(QStringList, expected);
    TestDatabase db;
    db.exec("INSERT INTO TCLIENTE (CODIGO, NOME, TIPO_PESSOA, CIDADE) VALUES (1, 'ANA', 'FÍSICA', 'RIO')");
    db.exec("INSERT INTO TCLIENTE (CODIGO, NOME, TIPO_PESSOA) VALUES (2, 'JOÃO', 'FÍSICA')");
    db.exec("INSERT INTO TCLIENTE (CODIGO, NOME, TIPO_PESSOA) VALUES (3, 'álvaro', 'FÍSICA')");
    db.exec("INSERT INTO TCLIENTE (CODIGO, NOME, TIPO_PESSOA) VALUES (4, 'O''BRIEN LTDA', 'JURÍDICA')");
    db.exec("INSERT INTO TCLIENTE (CODIGO, NOME, CIDADE) VALUES (5, 'straße', 'BERLIM')");
    db.exec("INSERT INTO TCLIENTE (CODIGO, NOME, CIDADE) VALUES (6, 'maçã', 'RIO')");
    TableCache *t = DM->TBCLIENTE;
    t->open();
    t->setFilter(expression);
    t->setFiltered(true);
    QCOMPARE(column(t, "NOME"), expected);
}

void TestData::badFilterIsRefused()
{
    TestDatabase db;
    TableCache *t = DM->TBCLIENTE;
    t->open();
    t->setFilter("NOME = 'ANA");
    try {
        t->setFiltered(true);
        QFAIL("an unterminated text was accepted");
    } catch (const DataError &e) {
        QVERIFY(e.message().startsWith("Filtro inválido"));
    }
    t->setFilter("NOMEX = 'A'");
    QVERIFY_THROWS_EXCEPTION(DataError, t->setFiltered(true));
}

void TestData::editingWritesByOldKey()
{
    TestDatabase db;
    db.exec("INSERT INTO TGRUPO VALUES (5, 'FERRAGENS')");
    db.exec("INSERT INTO TGRUPO VALUES (6, 'TINTAS')");
    TableCache *t = DM->TBGRUPO;
    t->open();

    t->insert();
    t->fieldByName("CODIGO")->setAsInteger(7);
    t->fieldByName("DESCRICAO")->setAsString("ELÉTRICA");
    t->post();
    QCOMPARE(t->changeCount(), 1);
    t->applyUpdates(0);
    QCOMPARE(t->changeCount(), 0);

    // Changing the key itself: the row is found by its old code.
    QVERIFY(t->locate("CODIGO", 5));
    t->edit();
    t->fieldByName("CODIGO")->setAsInteger(50);
    t->fieldByName("DESCRICAO")->setAsString("FERRAGEM");
    t->post();
    t->applyUpdates(0);

    QVERIFY(t->locate("CODIGO", 6));
    t->edit();
    t->fieldByName("DESCRICAO")->setAsString("NADA");
    t->cancel();
    QCOMPARE(t->fieldByName("DESCRICAO")->asString(), QString("TINTAS"));
    t->remove();
    t->applyUpdates(0);

    QCOMPARE(db.rows("SELECT CODIGO, DESCRICAO FROM TGRUPO ORDER BY CODIGO"),
             (QList<QVariantList>{{7, "ELÉTRICA"}, {50, "FERRAGEM"}}));
}

void TestData::requiredColumnRefusedOnPost()
{
    TestDatabase db;
    TableCache *t = DM->TBUSUARIO;
    t->open();
    t->insert();
    t->fieldByName("SENHA")->setAsString("X");
    try {
        t->post();
        QFAIL("a row without its key was posted");
    } catch (const DataError &e) {
        QCOMPARE(e.message(), QString("O campo 'LOGIN' precisa ser preenchido."));
    }
    QCOMPARE(t->state(), DataSetState::Insert); // still editing, nothing lost
    QCOMPARE(t->fieldByName("SENHA")->asString(), QString("X"));
    t->fieldByName("LOGIN")->setAsString("");   // an empty text is no value
    QVERIFY_THROWS_EXCEPTION(DataError, t->post());
}

void TestData::refusedApplyRollsBackAndReloads()
{
    TestDatabase db;
    TableCache *t = DM->TBGRUPO;
    t->open();
    db.exec("INSERT INTO TGRUPO VALUES (2, 'OUTRA ESTAÇÃO')"); // written meanwhile elsewhere
    for (auto [code, name] : {std::pair{1, "PRIMEIRO"}, {2, "SEGUNDO"}}) {
        t->insert();
        t->fieldByName("CODIGO")->setAsInteger(code);
        t->fieldByName("DESCRICAO")->setAsString(name);
        t->post();
    }
    try {
        t->applyUpdates(0);
        QFAIL("a duplicate key was accepted");
    } catch (const DataError &e) {
        QVERIFY2(e.message().contains("nada foi gravado"), qPrintable(e.message()));
    }
    // Nothing half-written, and the cache shows what the database holds.
    QCOMPARE(db.rows("SELECT CODIGO, DESCRICAO FROM TGRUPO"), (QList<QVariantList>{{2, "OUTRA ESTAÇÃO"}}));
    QCOMPARE(column(t, "DESCRICAO"), QStringList{"OUTRA ESTAÇÃO"});
    QCOMPARE(t->changeCount(), 0);
    QCOMPARE(t->state(), DataSetState::Browse);
}

void TestData::deleteOfVanishedRowIsReported()
{
    TestDatabase db;
    db.exec("INSERT INTO TGRUPO VALUES (1, 'A')");
    TableCache *t = DM->TBGRUPO;
    t->open();
    db.exec("DELETE FROM TGRUPO");
    t->edit();
    t->fieldByName("DESCRICAO")->setAsString("B");
    t->post();
    QVERIFY_THROWS_EXCEPTION(DataError, t->applyUpdates(0));
    QVERIFY(t->isEmpty());
}

void TestData::settingsRowAddressedByAllColumns()
{
    TestDatabase db;
    TableCache *t = DM->TBCONFIG;
    t->open();
    QCOMPARE(t->recordCount(), 1);
    t->edit();
    t->fieldByName("BACKUP_AUTOMATICO")->setAsString("SIM");
    t->fieldByName("INTERVALO_BACKUP")->setAsString("30");
    t->fieldByName("LOCAL_BACKUP_BANCO")->setAsString("/tmp/cópia.GDB");
    t->post();
    t->applyUpdates(0);
    t->close();
    t->open();
    QCOMPARE(t->fieldByName("BACKUP_AUTOMATICO")->asString(), QString("SIM"));
    QCOMPARE(t->fieldByName("INTERVALO_BACKUP")->asInteger(), 30);
    QCOMPARE(t->fieldByName("LOCAL_BACKUP_BANCO")->asString(), QString("/tmp/cópia.GDB"));
    // A second change is addressed by the values just written (NULL columns included).
    t->edit();
    t->fieldByName("INTERVALO_BACKUP")->setAsInteger(5);
    t->post();
    t->applyUpdates(0);
    t->refresh();
    QCOMPARE(t->fieldByName("INTERVALO_BACKUP")->asInteger(), 5);
}

void TestData::sortReusesIndexAndUsesBrazilianOrder()
{
    TestDatabase db;
    int code = 1;
    for (const char *name : {"ZINCO", "ÁGUA", "ARAME", "AGUA", "ÉTER", "ESCADA"})
        db.exec("INSERT INTO TGRUPO VALUES (?, ?)", {code++, QString::fromUtf8(name)});
    TableCache *t = DM->TBGRUPO;
    t->open();
    DM->OrdenarDataSet(t, "DESCRICAO");
    DM->OrdenarDataSet(t, "DESCRICAO");
    QCOMPARE(t->indexDefs().size(), 1);
    QCOMPARE(t->indexName(), QString("Index1"));
    QCOMPARE(column(t, "DESCRICAO"), (QStringList{"AGUA", "ÁGUA", "ARAME", "ESCADA", "ÉTER", "ZINCO"}));

    DM->OrdenarDataSet(t, "CODIGO");
    QCOMPARE(t->indexDefs().size(), 2);
    QCOMPARE(t->indexName(), QString("Index2"));
    QCOMPARE(t->fieldByName("CODIGO")->asInteger(), 1);
    DM->OrdenarDataSet(t, "DESCRICAO", IndexOption::Descending); // same list, other options
    QCOMPARE(t->indexName(), QString("Index3"));
    QCOMPARE(t->fieldByName("DESCRICAO")->asString(), QString("ZINCO"));

    // A posted row takes its place in the order.
    DM->OrdenarDataSet(t, "DESCRICAO");
    t->insert();
    t->fieldByName("CODIGO")->setAsInteger(9);
    t->fieldByName("DESCRICAO")->setAsString("BROCA");
    t->post();
    QCOMPARE(t->recNo(), 3);
    QCOMPARE(column(t, "DESCRICAO").at(3), QString("BROCA"));
}

void TestData::accentsStoredAndUpperCased()
{
    TestDatabase db;
    TableCache *t = DM->TBGRUPO;
    t->open();
    t->insert();
    t->fieldByName("CODIGO")->setAsInteger(1);
    t->fieldByName("DESCRICAO")->setAsString(QString("ação josé").toUpper());
    t->post();
    t->applyUpdates(0);
    QCOMPARE(db.scalar("SELECT DESCRICAO FROM TGRUPO").toString(), QString("AÇÃO JOSÉ"));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM TGRUPO WHERE DESCRICAO = UPPER('ação josé')").toInt(), 1);
    // Widths count characters: 50 accented letters fit a VARCHAR(50).
    t->edit();
    t->fieldByName("DESCRICAO")->setAsString(QString(50, QChar(0xC7)));
    t->post();
    t->applyUpdates(0);
    QCOMPARE(db.scalar("SELECT CHAR_LENGTH(DESCRICAO) FROM TGRUPO").toInt(), 50);
    t->edit();
    QVERIFY_THROWS_EXCEPTION(DataError, t->fieldByName("DESCRICAO")->setAsString(QString(51, 'A')));
    t->cancel();
}

void TestData::queryWithNamedParameters()
{
    TestDatabase db;
    db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, GRUPO, SUBGRUPO) VALUES (1, 'A', 3, 3)");
    db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, GRUPO, SUBGRUPO) VALUES (2, 'B', 3, 4)");
    Query q(DM->SQLConnection1, {"SELECT TPRODUTO.CODIGO, TPRODUTO.GRUPO FROM TPRODUTO",
                                 "WHERE TPRODUTO.GRUPO = :grupo AND TPRODUTO.SUBGRUPO = :grupo"});
    TableCache cache("TBProdutoGrupo");
    cache.setCommand(&q);
    q.setParam("grupo", 3);
    cache.open();
    QCOMPARE(cache.recordCount(), 1);
    cache.close();
    q.setParam("grupo", "3' OR '1' = '1"); // a parameter is a value, never SQL
    try {
        cache.open();
        QCOMPARE(cache.recordCount(), 0);
    } catch (const DataError &) {
        // refused as a number: just as good
    }
    Query max(DM->SQLConnection1, {"select max(codigo) from TPRODUTO"});
    QCOMPARE(max.scalar().toInt(), 2);
}

void TestData::fieldsReachableByName()
{
    TestDatabase db;
    DM->TBPRODUTOS->open();
    QCOMPARE(DM->fieldByName("TBPRODUTOSESTOQUEATUAL")->fieldName(), QString("ESTOQUEATUAL"));
    QCOMPARE(DM->fieldByName("TBPRODUTOSPRECO_VENDA")->displayFormat(), DisplayFormat::Currency);
    QVERIFY(!DM->TBPRODUTOS->findField("FOTO")); // pictures are not cached
    DM->TBMOVIMENTACAO->open();
    QCOMPARE(DM->fieldByName("TBMOVIMENTACAODATA")->editMask(), QString("!99/99/0000;1;_"));
    QCOMPARE(DM->fieldByName("TBMOVIMENTACAOHORARIO")->editMask(), QString("!90:00;1;_"));
    QVERIFY(DM->fieldByName("TBMOVIMENTACAOCODIGO")->isKey());
    QVERIFY_THROWS_EXCEPTION(DataError, DM->fieldByName("TBPRODUTOSNADA"));
}

void TestData::twoCachesInOneTransaction()
{
    TestDatabase db;
    db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL) VALUES (1, 'A', 10)");
    db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, QUANTIDADE, TIPO) VALUES (1, 1, 1, 'SAIDA')");
    DM->TBPRODUTOS->open();
    DM->TBMOVIMENTACAO->open();
    DM->TBPRODUTOS->edit();
    DM->TBPRODUTOS->fieldByName("ESTOQUEATUAL")->setAsFloat(7);
    DM->TBPRODUTOS->post();
    DM->TBMOVIMENTACAO->insert();
    DM->TBMOVIMENTACAO->fieldByName("CODIGO")->setAsInteger(1); // refused: the key exists
    DM->TBMOVIMENTACAO->fieldByName("QUANTIDADE")->setAsFloat(3);
    DM->TBMOVIMENTACAO->post();
    // The product is written first and succeeds; the refused movement must take it back.
    QVERIFY_THROWS_EXCEPTION(DataError, TableCache::applyUpdatesTogether({DM->TBPRODUTOS, DM->TBMOVIMENTACAO}));
    QCOMPARE(db.scalar("SELECT ESTOQUEATUAL FROM TPRODUTO").toDouble(), 10.0);
    QCOMPARE(DM->TBPRODUTOS->fieldByName("ESTOQUEATUAL")->asFloat(), 10.0);
}

// ---------------------------------------------------------------- writes that never overwrite

void TestData::changedElsewhereIsRefused_data()
{
    QTest::addColumn<QString>("mine");         // the column this station changes
    QTest::addColumn<QString>("otherStation"); // what another workstation commits meanwhile
    QTest::addColumn<bool>("refused");
    QTest::newRow("same column changed") << "NOME" << "UPDATE TCLIENTE SET NOME = 'BRUNO' WHERE CODIGO = 1" << true;
    QTest::newRow("same column, null when read") << "CIDADE" << "UPDATE TCLIENTE SET CIDADE = 'X' WHERE CODIGO = 1" << true;
    QTest::newRow("row deleted") << "NOME" << "DELETE FROM TCLIENTE WHERE CODIGO = 1" << true;
    QTest::newRow("another column changed") << "NOME" << "UPDATE TCLIENTE SET UF = 'SP' WHERE CODIGO = 1" << false;
}

void TestData::changedElsewhereIsRefused()
{
    QFETCH(QString, mine);
    QFETCH(QString, otherStation);
    QFETCH(bool, refused);
    TestDatabase db;
    db.exec("INSERT INTO TCLIENTE (CODIGO, NOME, CIDADE) VALUES (1, 'ANA', NULL)");
    TableCache *t = DM->TBCLIENTE;
    t->open();
    db.exec(otherStation);
    t->edit();
    t->fieldByName(mine)->setAsString("CARLA");
    if (!refused) {
        t->applyUpdates(0);
        QCOMPARE(db.rows("SELECT NOME, UF FROM TCLIENTE"), (QList<QVariantList>{{"CARLA", "SP"}}));
        return;
    }
    try {
        t->applyUpdates(0);
        QFAIL("the change of another workstation was overwritten");
    } catch (const DataError &e) {
        QVERIFY2(e.message().contains("alterado ou excluído em outra estação"), qPrintable(e.message()));
    }
    QCOMPARE(t->changeCount(), 0);
    const int rows = db.scalar("SELECT COUNT(*) FROM TCLIENTE").toInt();
    const QString stored = db.scalar("SELECT " + mine + " FROM TCLIENTE WHERE CODIGO = 1").toString();
    QVERIFY(stored != "CARLA");
    // The cache shows what the database holds, not the refused value.
    QCOMPARE(t->recordCount(), rows);
    if (rows > 0)
        QCOMPARE(t->fieldByName(mine)->asString(), stored);
}

void TestData::counterColumnsAddUp()
{
    TestDatabase db;
    db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL) VALUES (1, 'A', 10)");
    TableCache *t = DM->TBPRODUTOS;
    QVERIFY(DM->DSPPRODUTOS->isCounter("ESTOQUEATUAL"));
    t->open();
    db.exec("UPDATE TPRODUTO SET ESTOQUEATUAL = ESTOQUEATUAL - 2"); // another station posts an exit
    t->edit();
    t->fieldByName("ESTOQUEATUAL")->setAsFloat(13); // this station adds 3 to the 10 it read
    t->post();
    t->applyUpdates(0);
    QCOMPARE(db.scalar("SELECT ESTOQUEATUAL FROM TPRODUTO").toDouble(), 11.0);
    QCOMPARE(t->fieldByName("ESTOQUEATUAL")->asFloat(), 11.0); // what the database computed
}

void TestData::reloadRowByKey()
{
    TestDatabase db;
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (1, 'A')");
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (2, 'B')");
    TableCache *t = DM->TBGRUPO;
    t->open();
    t->locate("CODIGO", 2);
    db.exec("UPDATE TGRUPO SET DESCRICAO = 'B2' WHERE CODIGO = 2");
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (3, 'C')");
    db.exec("DELETE FROM TGRUPO WHERE CODIGO = 1");
    QVERIFY(t->reloadCurrentRow());
    QCOMPARE(t->fieldByName("DESCRICAO")->asString(), QString("B2"));
    QVERIFY(t->reloadRow({3}));
    QVERIFY(!t->reloadRow({1}));
    QCOMPARE(column(t, "DESCRICAO"), (QStringList{"B2", "C"}));
}

// A count read inside a writing transaction sees its writes; a read of no row gives
// nothing, and a second row is an error rather than a silent first value.
void TestData::countReadInWritingTransaction()
{
    TestDatabase db;
    db.exec("INSERT INTO TGRUPO VALUES (1, 'A')");
    db.exec("INSERT INTO TGRUPO VALUES (2, 'B')");
    Transaction t(DM->SQLConnection1, 5);
    t.write("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (3, 'C')");
    QCOMPARE(t.integer("SELECT COUNT(*) FROM TGRUPO"), 3);
    QCOMPARE(t.integer("SELECT CODIGO FROM TGRUPO WHERE CODIGO = :c", {{"c", 9}}), 0);
    QCOMPARE(t.integer("SELECT CODIGO FROM TGRUPO WHERE DESCRICAO = :d", {{"d", "C"}}), 3);
    QVERIFY_THROWS_EXCEPTION(DataError, t.integer("SELECT CODIGO FROM TGRUPO"));
}

void TestData::transactionGuardNests()
{
    TestDatabase db;
    db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL) VALUES (1, 'A', 10)");
    TableCache *mov = DM->TBMOVIMENTACAO;
    mov->open();
    auto newMovement = [&](int code) {
        mov->insert();
        mov->fieldByName("CODIGO")->setAsInteger(code);
        mov->fieldByName("PRODUTO")->setAsInteger(1);
        mov->fieldByName("QUANTIDADE")->setAsFloat(4);
        mov->post();
    };
    auto post = [&](Transaction &t) {
        t.apply(*mov);
        t.exec("UPDATE TPRODUTO SET ESTOQUEATUAL = ESTOQUEATUAL + :d WHERE CODIGO = :c", {{"d", 4}, {"c", 1}});
    };
    {
        // Committed: the outermost guard commits the movement and the stock together.
        newMovement(1);
        Transaction outer(DM->SQLConnection1);
        {
            Transaction inner(DM->SQLConnection1);
            QVERIFY(!inner.isOutermost());
            post(inner);
            inner.commit();
        }
        QCOMPARE(mov->changeCount(), 1); // kept until the outermost commit
        outer.commit();
    }
    QCOMPARE(mov->changeCount(), 0);
    QCOMPARE(db.scalar("SELECT ESTOQUEATUAL FROM TPRODUTO").toDouble(), 14.0);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM TMOVIMENTACAO").toInt(), 1);

    // An inner guard left without commit dooms the whole transaction.
    newMovement(2);
    {
        Transaction outer(DM->SQLConnection1);
        {
            Transaction inner(DM->SQLConnection1);
            post(inner);
        }
        QVERIFY_THROWS_EXCEPTION(DataError, outer.commit());
    }
    QCOMPARE(db.scalar("SELECT ESTOQUEATUAL FROM TPRODUTO").toDouble(), 14.0);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM TMOVIMENTACAO").toInt(), 1);
    QCOMPARE(mov->changeCount(), 0);
    QCOMPARE(mov->recordCount(), 1); // the refused row is gone from the cache

    // Everything in one transaction uses its connection.
    DM->TBCONFIG->open();
    DM->TBCONFIG->edit();
    DM->TBCONFIG->fieldByName("INTERVALO_BACKUP")->setAsInteger(77);
    newMovement(3);
    QVERIFY_THROWS_EXCEPTION(DataError, TableCache::applyUpdatesTogether({mov, DM->TBCONFIG}));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM TMOVIMENTACAO").toInt(), 1);

    // Extra statements run in the caches' transaction.
    newMovement(4);
    TableCache::applyUpdatesTogether({mov}, [&](Transaction &t) {
        t.execOneRow("UPDATE TPRODUTO SET ESTOQUEATUAL = ESTOQUEATUAL + :d WHERE CODIGO = :c", {{"d", 4}, {"c", 1}});
    });
    QCOMPARE(db.scalar("SELECT ESTOQUEATUAL FROM TPRODUTO").toDouble(), 18.0);
    newMovement(5);
    QVERIFY_THROWS_EXCEPTION(DataError, TableCache::applyUpdatesTogether({mov}, [&](Transaction &t) {
        t.execOneRow("UPDATE TPRODUTO SET ESTOQUEATUAL = ESTOQUEATUAL + 4 WHERE CODIGO = 99");
    }));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM TMOVIMENTACAO").toInt(), 2);
}

void TestData::viewsHaveTheirOwnFilterAndOrder()
{
    TestDatabase db;
    for (auto [code, name, group] : {std::tuple{1, "ZINCO", 1}, {2, "ÁGUA", 1}, {3, "BOLA", 2}, {4, "AGUA", 1}})
        db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (?, ?, ?)", {code, name, group});
    TableCache *t = DM->TBSUBGRUPO;
    CacheView list(t);
    list.setFilter("GRUPO = '1'"); // set while the cache is closed
    list.setFiltered(true);
    list.setOrder("DESCRICAO");
    QCOMPARE(list.count(), 0);
    t->open();
    t->locate("CODIGO", 3);
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.displayText(i, "DESCRICAO");
    QCOMPARE(names, (QStringList{"AGUA", "ÁGUA", "ZINCO"}));
    QCOMPARE(t->recordCount(), 4);                              // the cache is not filtered
    QCOMPARE(t->fieldByName("CODIGO")->asInteger(), 3);         // nor moved
    QCOMPARE(list.find("CODIGO", 1), 2);

    // The view follows posts and deletes of the cache.
    QSignalSpy changed(&list, &CacheView::changed);
    t->insert();
    t->fieldByName("CODIGO")->setAsInteger(5);
    t->fieldByName("DESCRICAO")->setAsString("BETA");
    t->fieldByName("GRUPO")->setAsInteger(1);
    t->post();
    QVERIFY(changed.count() > 0);
    QCOMPARE(list.count(), 4);
    QCOMPARE(list.displayText(2, "DESCRICAO"), QString("BETA"));
    QVERIFY(list.moveCacheTo(2));
    QCOMPARE(t->fieldByName("CODIGO")->asInteger(), 5);
    t->setFilter("GRUPO = '2'"); // the cache's own filter does not touch the view
    t->setFiltered(true);
    QCOMPARE(list.count(), 4);
    t->close();
    QCOMPARE(list.count(), 0);
}

// A new filter picks its rows from the order kept since the last sort: rows posted,
// deleted, reread or reloaded in between must still stand where the order puts them.
void TestData::filterKeepsTheOrderThroughChanges()
{
    TestDatabase db;
    int code = 1;
    for (const char *name : {"DADO", "BOLA", "ARAME", "CABO", "ESCADA"})
        db.exec("INSERT INTO TGRUPO VALUES (?, ?)", {code++, QString::fromUtf8(name)});
    TableCache *t = DM->TBGRUPO;
    t->open();
    DM->OrdenarDataSet(t, "DESCRICAO");
    const auto rename = [t](int code, const char *name) {
        QVERIFY(t->locate("CODIGO", code));
        t->edit();
        t->fieldByName("DESCRICAO")->setAsString(QString::fromUtf8(name));
        t->post();
    };
    const auto withFilter = [t](const char *expression) {
        t->setFilter(expression);
        t->setFiltered(true);
        const QStringList shown = column(t, "DESCRICAO");
        t->setFiltered(false);
        return shown;
    };
    QCOMPARE(withFilter("DESCRICAO LIKE '%O%'"), (QStringList{"BOLA", "CABO", "DADO"}));

    rename(2, "FARDO"); // while every row shows
    QCOMPARE(withFilter("DESCRICAO LIKE '%O%'"), (QStringList{"CABO", "DADO", "FARDO"}));
    QCOMPARE(column(t, "DESCRICAO"), (QStringList{"ARAME", "CABO", "DADO", "ESCADA", "FARDO"}));

    // While filtered: a row moving inside the filter, one leaving it, one added outside it.
    t->setFilter("DESCRICAO LIKE '%O%'");
    t->setFiltered(true);
    rename(1, "ALHO");
    rename(4, "ZETA");
    t->insert();
    t->fieldByName("CODIGO")->setAsInteger(9);
    t->fieldByName("DESCRICAO")->setAsString("BETA");
    t->post();
    QCOMPARE(column(t, "DESCRICAO"), (QStringList{"ALHO", "FARDO"}));
    t->setFilter("DESCRICAO LIKE '%E%'");
    QCOMPARE(column(t, "DESCRICAO"), (QStringList{"ARAME", "BETA", "ESCADA", "ZETA"}));
    t->setFiltered(false);
    QCOMPARE(column(t, "DESCRICAO"), (QStringList{"ALHO", "ARAME", "BETA", "ESCADA", "FARDO", "ZETA"}));

    // Deleted, reread and reloaded rows.
    QVERIFY(t->locate("CODIGO", 3));
    t->remove();
    t->applyUpdates(0);
    db.exec("UPDATE TGRUPO SET DESCRICAO = 'AREIA' WHERE CODIGO = 5");
    QVERIFY(t->reloadRow({5}));
    QCOMPARE(withFilter("DESCRICAO LIKE '%A%'"), (QStringList{"ALHO", "AREIA", "BETA", "FARDO", "ZETA"}));
    db.exec("UPDATE TGRUPO SET DESCRICAO = 'CAL' WHERE CODIGO = 4");
    t->refresh();
    QCOMPARE(withFilter("DESCRICAO LIKE '%A%'"), (QStringList{"ALHO", "AREIA", "BETA", "CAL", "FARDO"}));
    QCOMPARE(t->fieldByName("CODIGO")->asInteger(), 1); // the cursor on the first row again
}

// ---------------------------------------------------------------- faults mended

void TestData::filterSetWhileClosedAppliesOnOpen()
{
    TestDatabase db;
    for (auto [code, name] : {std::pair{1, "A"}, {2, "B"}})
        db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (?, ?)", {code, name});
    TableCache *t = DM->TBGRUPO;
    t->open();
    t->close();
    t->setFilter("DESCRICAO = 'B'");
    t->setFiltered(true);
    t->open();
    QVERIFY(t->filtered());
    QCOMPARE(t->recordCount(), 1);
    QCOMPARE(t->fieldByName("CODIGO")->asInteger(), 2);
}

void TestData::fetchErrorIsNotTheEnd()
{
    TestDatabase db;
    for (int code = 1; code <= 400; ++code)
        db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (?, 'G')", {code});
    // Rows before code 300 fetch fine; the one at 300 fails mid-read.
    Query q(DM->SQLConnection1, {"SELECT CODIGO, 1 / (CODIGO - 300) AS X FROM TGRUPO ORDER BY CODIGO"});
    TableCache cache("QTESTE");
    cache.setCommand(&q);
    QVERIFY_THROWS_EXCEPTION(DataError, cache.open());
    QVERIFY(!cache.isActive());
    Query scalar(DM->SQLConnection1, {"SELECT 1 / (CODIGO - 1) FROM TGRUPO WHERE CODIGO = 1"});
    QVERIFY_THROWS_EXCEPTION(DataError, scalar.scalar());
}

void TestData::failedApplyAndFailedReloadShowNothingUnsaved()
{
    TestDatabase db;
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (1, 'A')");
    Query q(DM->SQLConnection1, {"SELECT CODIGO, DESCRICAO FROM TGRUPO"});
    Provider p(DM->SQLConnection1, "TGRUPO");
    TableCache cache("QGRUPO");
    cache.setCommand(&q);
    cache.setProvider(&p);
    cache.open();
    cache.edit();
    cache.fieldByName("DESCRICAO")->setAsString("NÃO GRAVADO");
    cache.post();
    db.exec("DELETE FROM TGRUPO");        // the write will touch no row
    q.setSql({"SELECT NADA FROM TGRUPO"}); // and reading the rows again will fail
    QVERIFY_THROWS_EXCEPTION(DataError, cache.applyUpdates(0));
    QVERIFY(!cache.isActive()); // nothing is shown rather than a value the database does not hold
    QCOMPARE(cache.changeCount(), 0);
}

void TestData::invalidDateIsStoredAsNull()
{
    TestDatabase db;
    TableCache *t = DM->TBMOVIMENTACAO;
    t->open();
    t->insert();
    t->fieldByName("CODIGO")->setAsInteger(1);
    t->fieldByName("DATA")->setValue(QDate());
    t->fieldByName("HORARIO")->setValue(QTime());
    QVERIFY(t->fieldByName("DATA")->isNull());
    t->post();
    t->applyUpdates(0);
    QVERIFY(db.scalar("SELECT COUNT(*) FROM TMOVIMENTACAO WHERE DATA IS NULL AND HORARIO IS NULL").toInt() == 1);
}

void TestData::refusalDoesNotCrossSignals()
{
    TestDatabase db;
    TableCache *t = DM->TBGRUPO;
    t->open();
    QObject control;
    connect(t, &TableCache::updatingRecord, &control, [t] { t->refuseUpdate(DataError("VALOR INVÁLIDO")); });
    t->insert();
    t->fieldByName("CODIGO")->setAsInteger(1);
    try {
        t->post();
        QFAIL("the post went through");
    } catch (const DataError &e) {
        QCOMPARE(e.message(), QString("VALOR INVÁLIDO"));
    }
    QCOMPARE(t->state(), DataSetState::Insert); // the row stays in editing
}

void TestData::fullDiskGivesHonestMessages()
{
    SmallDisk disk;
    if (!disk.reason().isEmpty())
        QSKIP(qPrintable(disk.reason()));
    // The database in a small file system, a filler taking most of what is left.
    disk.fill(160 * 1024);
    const QString file = disk.database();

    Connection conn("full");
    conn.setParams(file, "SYSDBA", "x");
    TableCommand command(&conn, "TFORNECEDOR");
    Provider provider(&conn, "TFORNECEDOR");
    TableCache t("TBFORNECEDOR");
    t.setCommand(&command);
    t.setProvider(&provider);
    t.open();
    auto save = [&](int code) {
        t.insert();
        t.fieldByName("CODIGO")->setAsInteger(code);
        t.fieldByName("DESCRICAO")->setAsString(QString("FORNECEDOR %1").arg(code));
        t.fieldByName("OBSERVACAO")->setAsString(QString(340, QChar('A' + code % 26)));
        t.post();
        t.applyUpdates(0);
    };
    QList<int> reported;
    QStringList failures;
    int code = 1;
    for (; code <= 5000 && failures.size() < 5; ++code) {
        try {
            if (!t.isActive())
                t.open();
            save(code);
            reported << code;
        } catch (const DataError &e) {
            failures << e.message();
        }
    }
    QVERIFY2(!failures.isEmpty(), "the file system never filled");
    for (const QString &f : failures) {
        // The first error is the one told: the full disk, never what the driver said after it.
        QVERIFY2(f.contains("Não há espaço em disco"), qPrintable(f));
        QVERIFY2(!f.contains("transaction handle"), qPrintable(f));
        QVERIFY2(!f.contains("Já existe um registro"), qPrintable(f));
    }
    // Space again: the next action works without a restart.
    disk.free();
    if (!t.isActive())
        t.open();
    save(code);
    reported << code;
    // Every save reported as done is stored; nothing else is.
    QList<int> stored;
    t.close();
    t.open();
    for (t.first(); !t.eof(); t.next())
        stored << t.fieldByName("CODIGO")->asInteger();
    std::sort(stored.begin(), stored.end());
    QCOMPARE(stored, reported);
}

void TestData::failedCommitLeavesConnectionUsable()
{
    TestDatabase db;
    // The engine refuses the commit of any transaction that holds a group named FALHA.
    db.exec("CREATE EXCEPTION E_FALHA 'Gravação recusada pelo banco de dados.'");
    db.exec("CREATE TRIGGER T_FALHA ON TRANSACTION COMMIT AS BEGIN "
            "IF (EXISTS (SELECT 1 FROM TGRUPO WHERE DESCRICAO = 'FALHA')) THEN EXCEPTION E_FALHA; END");
    DM->SQLConnection1->close();
    TableCache *t = DM->TBGRUPO;
    t->open();
    auto save = [&](int code, const QString &name) {
        t->insert();
        t->fieldByName("CODIGO")->setAsInteger(code);
        t->fieldByName("DESCRICAO")->setAsString(name);
        t->post();
        t->applyUpdates(0);
    };
    for (int round = 0; round < 2; ++round) {
        try {
            save(1, "FALHA");
            QFAIL("the refused commit was reported as done");
        } catch (const DataError &e) {
            // The first error is the one told, not what the driver says afterwards.
            QVERIFY2(e.message().contains("Gravação recusada pelo banco de dados."), qPrintable(e.message()));
            QVERIFY2(!e.message().contains("transaction handle"), qPrintable(e.message()));
        }
    }
    // The connection and its transactions work again at once, and the refused transaction
    // left neither its row nor a lock behind.
    save(1, "PRIMEIRO");
    Query q(DM->SQLConnection1, {"INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (2, 'SEGUNDO')"});
    q.exec();
    QCOMPARE(db.rows("SELECT CODIGO, DESCRICAO FROM TGRUPO ORDER BY CODIGO"),
             (QList<QVariantList>{{1, "PRIMEIRO"}, {2, "SEGUNDO"}}));
    db.exec("UPDATE TGRUPO SET DESCRICAO = 'OUTRA' WHERE CODIGO = 1");
    // An autocommitted statement whose commit fails recovers the same way.
    try {
        Query(DM->SQLConnection1, {"INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (3, 'FALHA')"}).exec();
        QFAIL("the refused commit was reported as done");
    } catch (const DataError &e) {
        QVERIFY2(e.message().contains("Gravação recusada pelo banco de dados."), qPrintable(e.message()));
    }
    Query(DM->SQLConnection1, {"INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (4, 'QUARTO')"}).exec();
    QCOMPARE(db.scalar("SELECT LIST(CODIGO) FROM (SELECT CODIGO FROM TGRUPO ORDER BY CODIGO)").toString(),
             QString("1,2,4"));
}

// The engine finds the file damaged: the user is told it is damaged and how to restore
// the last backup, and the connection is never attached again to go on.
void TestData::damagedDatabaseIsNotUsedAgain()
{
    TestDatabase db(false);
    // The pointer pages of the products: a scan of the table must meet them, however the
    // template's other pages are laid out.
    QStringList pointerPages;
    {
        Connection probe("probe");
        probe.setParams(db.businessPath(), "SYSDBA", "x");
        pointerPages = Query(&probe, {"SELECT LIST(P.RDB$PAGE_NUMBER) FROM RDB$PAGES P JOIN RDB$RELATIONS R "
                                      "ON R.RDB$RELATION_ID = P.RDB$RELATION_ID "
                                      "WHERE R.RDB$RELATION_NAME = 'TPRODUTO' AND P.RDB$PAGE_TYPE = 4"})
                           .scalar()
                           .toString()
                           .split(',', Qt::SkipEmptyParts);
        probe.close();
    }
    QVERIFY(!pointerPages.isEmpty());
    {
        QFile f(db.businessPath());
        QVERIFY(f.open(QIODevice::ReadWrite));
        for (const QString &page : pointerPages) {
            f.seek(page.trimmed().toLongLong() * 8192);
            f.write(QByteArray(64, '\x07'));
        }
    }
    Connection c("damaged");
    c.setParams(db.businessPath(), "SYSDBA", "x");
    int attaches = 0;
    c.setAttachHook([&] { ++attaches; });
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            Query(&c, {"SELECT COUNT(*) FROM TPRODUTO"}).scalar();
            QFAIL("a damaged database was read without a word");
        } catch (const DataError &e) {
            QCOMPARE(e.nativeCode(), Connection::kDamagedCode);
            if (attempt == 0) {
                QVERIFY2(e.message().contains("está danificado") && e.message().contains("último backup"),
                         qPrintable(e.message()));
                // Even a file that reads well again is not taken up by this connection.
                QVERIFY(QFile::remove(db.businessPath()));
                QVERIFY(QFile::copy(TestDatabase::businessTemplate(), db.businessPath()));
                QFile::setPermissions(db.businessPath(), QFile::ReadOwner | QFile::WriteOwner);
            }
        }
        QVERIFY(!c.isOpen());
    }
    QCOMPARE(attaches, 1); // the second read was refused without attaching again
}

// A server that drops the attachment while it is being made (the attach hook meets it):
// open() says so, and nobody goes on as if attached.
void TestData::droppedWhileAttachingIsTold()
{
    TestDatabase db(false);
    Connection c("dropped");
    c.setParams(db.businessPath(), "SYSDBA", "x");
    c.setAttachHook([&] { c.close(); });
    try {
        c.open();
        QFAIL("open() returned on a dropped attachment");
    } catch (const DataError &e) {
        QCOMPARE(e.nativeCode(), Connection::kLostCode);
    }
    QVERIFY(!c.isOpen());
}

void TestData::engineErrorsInPortuguese_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("lead");
    QTest::newRow("read-only file") << "no permission for read-write access to database /x/TARVELO.GDB"
                                    << "Sem permissão para gravar no banco de dados";
    QTest::newRow("overflow") << "arithmetic exception, numeric overflow, or string truncation - "
                                 "Floating-point overflow.  The exponent of a floating-point operation is "
                                 "greater than the magnitude allowed."
                              << "Um valor numérico ficou grande demais";
    QTest::newRow("text too long") << "arithmetic exception, numeric overflow, or string truncation - string "
                                      "right truncation - expected length 50, actual 60"
                                   << "Um texto é longo demais para o seu campo";
    QTest::newRow("check") << "Operation violates CHECK constraint CK_TMOVIMENTACAO_VALORES on view or table "
                              "TMOVIMENTACAO - At trigger 'CHECK_3'"
                           << "Um valor está fora dos limites aceitos";
    QTest::newRow("own exception") << "exception 1 - E_ULTIMO_ADMINISTRADOR - Este é o último administrador do "
                                      "sistema. - At trigger 'TUSUARIO_ULTIMO_ADMINISTRADOR' line: 8, col: 7"
                                   << "Este é o último administrador do sistema.";
    QTest::newRow("bugcheck") << "internal Firebird consistency check (can't continue after bugcheck)"
                              << "O banco de dados \"/x/TARVELO.GDB\" está danificado";
    QTest::newRow("anything else") << "Dynamic SQL Error - SQL error code = -204 - Table unknown - TNADA"
                                   << "O banco de dados recusou a operação.";
}

// What the engine says in English is only the detail under a Portuguese lead.
void TestData::engineErrorsInPortuguese()
{
    QFETCH(QString, engine);
    QFETCH(QString, lead);
    const QString text = Connection::describe(QSqlError("Unable to execute query", engine), "/x/TARVELO.GDB");
    QVERIFY2(text.startsWith(lead), qPrintable(text));
    QVERIFY2(text.contains("Detalhes: " + engine), qPrintable(text));
}

// ---------------------------------------------------------------- start-up

void TestData::startupConfigFile_data()
{
    QTest::addColumn<QByteArray>("content"); // "@" stands for the program folder
    QTest::addColumn<bool>("rewritten");
    QTest::addColumn<bool>("connects");
    QTest::newRow("empty file") << QByteArray() << true << true;
    QTest::newRow("empty first line, more lines") << QByteArray("\n/elsewhere/X.GDB\n") << true << true;
    QTest::newRow("path and other lines") << QByteArray("@TARVELO.GDB\nignored\nlines") << false << true;
    QTest::newRow("windows line end") << QByteArray("@TARVELO.GDB\r\nignored") << false << true;
    QTest::newRow("first line of spaces") << QByteArray("   \n@TARVELO.GDB") << false << false;
    QTest::newRow("missing file") << QByteArray("<none>") << true << true;
}

void TestData::startupConfigFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, rewritten);
    QFETCH(bool, connects);
    TestDatabase db(false);
    const QString cfg = AppPaths::configFile();
    QFile::remove(cfg);
    if (content != "<none>") {
        QFile f(cfg);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(content).replace('@', db.folder().toUtf8()));
    }
    QObject owner;
    TDM *dm = Startup::run(&owner, reporter());
    QCOMPARE(DM, dm);
    if (rewritten) {
        QFile f(cfg);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), (db.folder() + "TARVELO.GDB").toUtf8()); // exactly one line, no terminator
    }
    QCOMPARE(dm->SQLConnection1->isOpen(), connects);
    if (connects) {
        QCOMPARE(dm->SQLConnection1->param("Database"), db.businessPath());
        QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join("|")));
    } else {
        QCOMPARE(dm->SQLConnection1->param("Database"), QString("   ")); // used unchanged
        QCOMPARE(m_reports.size(), 1);
    }
    QCOMPARE(dm->SQLConnection1->param("User_name"), QString("SYSDBA"));
    QCOMPARE(dm->SQLConnection1->param("Password"), QString("dbpass123"));
    QCOMPARE(dm->SQLConnection1->param("SQLDialect"), QString("3"));
}

void TestData::settingsDatabaseAlwaysBesideProgram()
{
    TestDatabase db(false);
    QTemporaryDir other;
    QFile::copy(TestDatabase::businessTemplate(), other.path() + "/LOJA.GDB");
    QFile cfg(AppPaths::configFile());
    cfg.open(QIODevice::WriteOnly);
    cfg.write((other.path() + "/LOJA.GDB").toUtf8());
    cfg.close();
    QObject owner;
    TDM *dm = Startup::run(&owner, reporter());
    QCOMPARE(dm->SQLConnection1->param("Database"), other.path() + "/LOJA.GDB");
    QCOMPARE(dm->SQLConnection2->param("Database"), db.folder() + "CONFIG.GDB");
    QVERIFY(dm->SQLConnection1->isOpen() && dm->SQLConnection2->isOpen());
}

void TestData::cacheOpenRetriesConnection()
{
    TestDatabase db(false);
    QFile::rename(db.businessPath(), db.folder() + "moved.GDB");
    QObject owner;
    TDM *dm = Startup::run(&owner, reporter());
    QCOMPARE(m_reports.size(), 1);
    QVERIFY2(m_reports.first().contains("não encontrado"), qPrintable(m_reports.first()));
    QVERIFY(!dm->SQLConnection1->isOpen());
    QVERIFY_THROWS_EXCEPTION(DataError, dm->TBGRUPO->open()); // still missing: its own failure
    QFile::rename(db.folder() + "moved.GDB", db.businessPath());
    dm->TBGRUPO->open();                                      // tries the connection again
    QVERIFY(dm->TBGRUPO->isActive());
    dm->TBCONFIG->open(); // the settings connection was set up although the first one failed
    QCOMPARE(dm->TBCONFIG->recordCount(), 1);
}

void TestData::databaseHeldByAnotherProgram()
{
    TestDatabase db(false);
    // Another program holds the file with the embedded engine.
    QProcess holder;
    holder.start("isql-fb", {"-q", db.businessPath(), "-user", "SYSDBA"});
    QVERIFY(holder.waitForStarted());
    holder.write("SELECT COUNT(*) FROM TGRUPO;\n");
    QVERIFY(holder.waitForReadyRead(10000));
    QObject owner;
    Startup::run(&owner, reporter());
    holder.write("QUIT;\n");
    holder.closeWriteChannel();
    holder.waitForFinished(10000);
    QCOMPARE(m_reports.size(), 1);
    QVERIFY2(m_reports.first().contains("já está aberto por outro programa"),
             qPrintable(m_reports.first()));
}

void TestData::normalUserAfterAnotherUser()
{
    if (::getuid() != 0)
        QSKIP("needs root to switch to another user");
    // This process (root) has already used the engine; now a normal user opens a copy.
    TestDatabase db;
    DM->TBUSUARIO->open();
    QTemporaryDir dir("/tmp/tarvelo-user-XXXXXX");
    const QString file = dir.path() + "/TARVELO.GDB";
    QVERIFY(QFile::copy(TestDatabase::businessTemplate(), file));
    QVERIFY(QProcess::execute("chown", {"-R", "nobody:nogroup", dir.path()}) == 0);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("FIREBIRD_LOCK");
    p.setProcessEnvironment(env);
    p.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", OPEN_AS_USER, file});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(p.readAll()).trimmed(), QString("OK"));
}

TARVELO_CORE_TEST_MAIN(TestData)
#include "test_data.moc"
