#include "TestMain.h"
class TestApp : public QObject {
    Q_OBJECT
private slots:
    void nothing() {}
};
TARVELO_TEST_MAIN(TestApp)
#include "test_app.moc"
