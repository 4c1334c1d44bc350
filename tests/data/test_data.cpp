#include "TestDatabase.h"
#include "TestMain.h"
#include "UDM.h"

class TestData : public QObject {
    Q_OBJECT
private slots:
    void opensTablesInDatabaseOrder();
};

void TestData::opensTablesInDatabaseOrder()
{
    TestDatabase db;
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (2, 'ZINCO')");
    db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (1, 'ÁGUA')");
    DM->TBGRUPO->open();
    QCOMPARE(DM->TBGRUPO->recordCount(), 2);
    QCOMPARE(DM->TBGRUPO->fieldByName("CODIGO")->asInteger(), 2);
}

TARVELO_TEST_MAIN(TestData)
#include "test_data.moc"
