/*
 * Tests that the database keeps a history of stock movements and corrections, and that the history
 * window and its report read it back. A `Workstation` is one attachment logged in as one user, and
 * it posts, changes and deletes movements the way the entry window does. `historico` uses two
 * workstations to build a shared fixture of five history rows, and most window tests search that
 * fixture. Each test opens its own `TestDatabase`. `init` clears the recorded messages and the
 * session between rows, and `scripted().texts()` is checked to see which messages were shown.
 */
#include "Command.h"
#include "Connection.h"
#include "DataError.h"
#include "DatabaseLogin.h"
#include "HistoryFields.h"
#include "PrivateFirebirdServer.h"
#include "SchemaUpgrade.h"
#include "Session.h"
#include "SpreadsheetExport.h"
#include "StockCheck.h"
#include "StockCorrection.h"
#include "StockPosting.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UDM.h"
#include "UHistoricoMovimentacoes.h"
#include "URelatorioHistorico.h"
#include "MaskEdit.h"
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QSqlRecord>
#include <QThread>
#include <memory>

namespace {

const QVariant kNoInt(QMetaType::fromType<int>());
const QVariant kNoDouble(QMetaType::fromType<double>());

// One workstation: its own attachment, logged in as `login` (none: a tool such as isql).
struct Workstation {
    // Each workstation has its own named connection, so two workstations are two attachments to
    // the same file, as two PCs would be.
    Connection connection;
    Workstation(const QString &name, const QString &path, const QString &password, const QString &login)
        : connection(name)
    {
        connection.setParams(path, QStringLiteral("SYSDBA"), password);
        connection.open();
        if (!login.isEmpty())
            DatabaseLogin::set(&connection, login);
    }
    // The attachment closes with the object, so the workstations in `historico` are gone once it
    // returns.
    ~Workstation() { connection.close(); }

    void exec(const QString &sql) { Query(&connection, {sql}).exec(); }

    // New and Save, as the entry window writes them.
    void post(int code, int product, double quantity)
    {
        StockPosting posting(&connection);
        QVERIFY(posting.reserve(code, QStringLiteral("ENTRADA")));
        const MovementEffect after{product, quantity, QStringLiteral("ENTRADA")};
        QCOMPARE(posting.save({{"CODIGO", code}, {"PRODUTO", product}, {"QUANTIDADE", quantity},
                               {"PRECO_UNITARIO", 2.5}, {"PRECO_TOTAL", 2.5 * quantity}, {"TIPO", "ENTRADA"}},
                              {kNoInt, kNoDouble, QStringLiteral("ENTRADA")},
                              StockPosting::changes(std::nullopt, after), true),
                 StockPosting::Result::Written);
    }
    void change(int code, int product, double from, double to)
    {
        const MovementEffect before{product, from, QStringLiteral("ENTRADA")}, after{product, to, QStringLiteral("ENTRADA")};
        QCOMPARE(StockPosting(&connection)
                     .save({{"CODIGO", code}, {"QUANTIDADE", to}, {"PRECO_TOTAL", 2.5 * to}}, before,
                           StockPosting::changes(before, after)),
                 StockPosting::Result::Written);
    }
    void remove(int code, int product, double quantity)
    {
        // The product and quantity the movement has now are passed, so that its stock can be taken
        // back.
        QCOMPARE(StockPosting(&connection).remove(code, {product, quantity, QStringLiteral("ENTRADA")}),
                 StockPosting::Result::Written);
    }
};

// Expects every cell of the column to hold an item, since it reads `text()` from each one without
// checking.
QStringList column(QTableWidget *grid, int col)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->item(r, col)->text();
    return out;
}

// A filled history, from two workstations: movements 1 (product 1) and 2 (product 2)
// posted by ANA, 3 (product 1) by BETO; ANA changes 1 (note 'A1'), BETO changes 2 (note
// 'B2') and deletes 3, ANA deletes 2 and corrects product 1's stock from 99 to 90. The
// change of 1 is then moved 40 days back. Steps a few milliseconds apart, so the newest
// first order is the order above, reversed.
void historico(TestDatabase &db)
{
    db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEINICIAL, ESTOQUEATUAL) VALUES (1, 'PARAFUSO', 0, 0)");
    db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEINICIAL, ESTOQUEATUAL) VALUES (2, 'PORCA', 0, 0)");
    Workstation ana("hist-ana", db.businessPath(), QStringLiteral("masterkey"), "ana");
    Workstation beto("hist-beto", db.businessPath(), QStringLiteral("masterkey"), "beto");
    ana.post(1, 1, 10);
    ana.post(2, 2, 5);
    beto.post(3, 1, 7);
    // Postings leave no history row, so only the steps that do leave one are spaced apart. The gap
    // gives each row its own DATAHORA.
    const auto pause = [] { QThread::msleep(3); };
    ana.exec("UPDATE TMOVIMENTACAO SET NOTA_COMPRA = 'A1' WHERE CODIGO = 1");
    pause();
    beto.exec("UPDATE TMOVIMENTACAO SET NOTA_COMPRA = 'B2' WHERE CODIGO = 2");
    pause();
    beto.remove(3, 1, 7);
    pause();
    ana.remove(2, 2, 5);
    pause();
    // The sum of movements for product 1 is now 80 + 10 = 90, because movement 3 was deleted.
    // Setting ESTOQUEATUAL to 99 makes it differ from that sum. Product 2 is consistent (0 + 5 − 5
    // = 0), so exactly one product is found.
    ana.exec("UPDATE TPRODUTO SET ESTOQUEATUAL = 99, ESTOQUEINICIAL = 80 WHERE CODIGO = 1");
    const StockCheckResult r = StockCheck(&ana.connection).run();
    QCOMPARE(int(r.differing.size()), 1);
    QCOMPARE(StockCorrection(&ana.connection).apply(r.differing).corrected, std::vector<int>{1});
    // Only the database can write the history: moving a row back in time needs its guard
    // switched off for a moment.
    ana.exec("ALTER TRIGGER TMOVIMENTACAO_HIST_BUD INACTIVE");
    // A change's history row keeps the old values next to the new ones. The row with an empty old
    // note and 'A1' as the new note is therefore the change of movement 1. Forty days back puts it
    // outside a 30-day filter but inside a 60-day one.
    ana.exec("UPDATE TMOVIMENTACAO_HIST SET DATAHORA = DATEADD(-40 DAY TO DATAHORA) WHERE NOTA_COMPRA IS NULL AND NOVO_NOTA_COMPRA = 'A1'");
    ana.exec("ALTER TRIGGER TMOVIMENTACAO_HIST_BUD ACTIVE");
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and data row, so one row's messages and session login never
    // carry into the next.
    void init()
    {
        scripted().reset();
        Session::instance().reset();
    }

    // Two workstations logged in as different users: each posting, change and deletion
    // records who did it; a change and a deletion each leave exactly one history row with
    // the values the movement had before; New followed by Cancel and an update that
    // changes nothing leave none; a tool without a login records the database user.
    void triggersRecordWhoDidWhat_data()
    {
        // The same checks run on an embedded file and on a private server, so the triggers are
        // tested on both kinds of attachment.
        QTest::addColumn<bool>("server");
        QTest::newRow("embedded") << false;
        QTest::newRow("server") << true;
    }

    void triggersRecordWhoDidWhat()
    {
        QFETCH(bool, server);
        std::unique_ptr<PrivateFirebirdServer> fb;
        TestDatabase db(false);
        QString path = db.businessPath(), password = QStringLiteral("masterkey");
        if (server) {
            fb = std::make_unique<PrivateFirebirdServer>();
            if (!fb->start())
                QFAIL(qPrintable(fb->error()));
            // In the server case the business template is copied into the server, and all three
            // workstations attach through its remote path.
            path = fb->remotePath(fb->addDatabase(TestDatabase::businessTemplate(), QStringLiteral("TARVELO.GDB")));
            password = fb->password();
        }
        // BETO is logged in as "Beto", and the history expects "BETO", so the mixed-case login is
        // expected in upper case.
        Workstation ana("ws-ana", path, password, "ana"), beto("ws-beto", path, password, "Beto");
        Workstation isql("ws-isql", path, password, QString());
        isql.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL) VALUES (1, 'PARAFUSO', 0)");
        // Reads every row of a query through the login-less attachment, as a list of column
        // values, so whole rows can be compared at once.
        auto rows = [&](const QString &sql) {
            QList<QVariantList> out;
            QSqlQuery q = Query(&isql.connection, {sql}).execute();
            while (q.next()) {
                QVariantList r;
                for (int c = 0; c < q.record().count(); ++c)
                    r << q.value(c);
                out << r;
            }
            return out;
        };
        const QString who = "SELECT USUARIO_CRIACAO, USUARIO_ALTERACAO, DATAHORA_CRIACAO IS NOT NULL, "
                            "DATAHORA_ALTERACAO IS NOT NULL FROM TMOVIMENTACAO WHERE CODIGO = 1";
        // Ordered by ID, so the rows come out in the order the triggers wrote them.
        const QString history = "SELECT OPERACAO, USUARIO, CODIGO, PRODUTO, QUANTIDADE, PRECO_TOTAL, USUARIO_CRIACAO, "
                                "USUARIO_ALTERACAO, NOVO_QUANTIDADE, NOVO_PRECO_TOTAL FROM TMOVIMENTACAO_HIST ORDER BY ID";

        // New and Cancel: a placeholder comes and goes without a trace.
        StockPosting cancelled(&beto.connection);
        QVERIFY(cancelled.reserve(1, QStringLiteral("ENTRADA")));
        beto.exec("DELETE FROM TRESERVA");
        beto.exec("DELETE FROM TMOVIMENTACAO WHERE CODIGO = 1");

        ana.post(1, 1, 10);
        // Creation sets the creator and its time. Changer and change time stay empty until the
        // first change.
        QCOMPARE(rows(who), (QList<QVariantList>{{"ANA", QString(), true, false}}));
        // This rewrites a column with its own value, and the check that follows shows an update
        // that changes nothing writes no history.
        isql.exec("UPDATE TMOVIMENTACAO SET TIPO = TIPO WHERE CODIGO = 1"); // a lock, no change
        QCOMPARE(rows(history), QList<QVariantList>());

        beto.change(1, 1, 10, 7);
        QCOMPARE(rows(who), (QList<QVariantList>{{"ANA", "BETO", true, true}}));
        // The history row holds the movement as it was: quantity 10, total 25.0, and no changer
        // yet. The NOVO_ columns hold 7 and 17.5, and USUARIO is the one who made the change.
        QCOMPARE(rows(history), (QList<QVariantList>{{"ALTERACAO", "BETO", 1, 1, 10.0, 25.0, "ANA", QString(), 7.0, 17.5}}));
        QCOMPARE(rows("SELECT ESTOQUEATUAL FROM TPRODUTO"), (QList<QVariantList>{{7.0}}));

        // Someone in isql changes the price: the database user is recorded, and no client
        // can say who created or changed the row.
        isql.exec("UPDATE TMOVIMENTACAO SET PRECO_UNITARIO = 3, USUARIO_CRIACAO = 'X', USUARIO_ALTERACAO = 'X' "
                  "WHERE CODIGO = 1");
        QCOMPARE(rows(who), (QList<QVariantList>{{"ANA", "SYSDBA", true, true}}));

        ana.remove(1, 1, 7);
        const QList<QVariantList> all = rows(history);
        QCOMPARE(all.size(), 3);
        // Row 1 is the price change made from isql, recorded under SYSDBA.
        QCOMPARE(all[1].mid(0, 3), (QVariantList{"ALTERACAO", "SYSDBA", 1}));
        // The deletion keeps the last values: quantity 7, and total 17.5, because only the unit
        // price changed. It also keeps both users, and its NOVO_ columns are null.
        QCOMPARE(all[2], (QVariantList{"EXCLUSAO", "ANA", 1, 1, 7.0, 17.5, "ANA", "SYSDBA", kNoDouble, kNoDouble}));
        QCOMPARE(rows("SELECT COUNT(*) FROM TMOVIMENTACAO_HIST WHERE DATAHORA IS NULL"), (QList<QVariantList>{{0}}));
    }

    // The login follows the connection: set again on a new attachment (after a lost
    // connection), and replaced by the next login.
    void loginSurvivesReconnection()
    {
        TestDatabase db;
        // Inserted with no login set, this movement gives the first recorded update something to
        // change.
        db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, QUANTIDADE, TIPO) VALUES (1, 1, 1, 'ENTRADA')");
        Connection *c = DM->SQLConnection1;
        DatabaseLogin::set(c, "ana");
        auto context = [&] {
            // Reads the LOGIN variable of the attachment's user session, which is where the login
            // is expected to appear.
            return Query(c, {QStringLiteral("SELECT RDB$GET_CONTEXT('USER_SESSION', 'LOGIN') FROM RDB$DATABASE")})
                .scalar();
        };
        QCOMPARE(context(), QVariant("ANA"));
        // A lost connection is closed and attached anew at the next action.
        auto attachment = [&] {
            return Query(c, {QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")}).scalar().toLongLong();
        };
        const qint64 first = attachment();
        c->close();
        c->ensureOpen();
        // A new CURRENT_CONNECTION shows that this is really a new attachment. The context value
        // after it shows the login was set again on it.
        QVERIFY(attachment() != first);
        QCOMPARE(context(), QVariant("ANA"));
        Query(c, {QStringLiteral("UPDATE TMOVIMENTACAO SET QUANTIDADE = 2")}).exec();
        DatabaseLogin::clear(c); // Trocar Usuário: nobody until the next login
        Query(c, {QStringLiteral("UPDATE TMOVIMENTACAO SET QUANTIDADE = 3")}).exec();
        DatabaseLogin::set(c, "Beto");
        Query(c, {QStringLiteral("UPDATE TMOVIMENTACAO SET QUANTIDADE = 4")}).exec();
        // Each history row holds the quantity from before its update: ANA's update recorded 1. The
        // update after `clear` recorded 2 under SYSDBA, and the update after "Beto" recorded 3
        // under BETO.
        QCOMPARE(db.rows("SELECT USUARIO, QUANTIDADE FROM TMOVIMENTACAO_HIST ORDER BY ID"),
                 (QList<QVariantList>{{"ANA", 1.0}, {"SYSDBA", 2.0}, {"BETO", 3.0}}));
    }

    // The program never changes the history, and the database refuses it to everyone.
    void historyCannotBeChanged_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("change a movement's history") << "UPDATE TMOVIMENTACAO_HIST SET USUARIO = 'X'";
        QTest::newRow("delete a movement's history") << "DELETE FROM TMOVIMENTACAO_HIST";
        QTest::newRow("change a correction") << "UPDATE TESTOQUE_AJUSTE SET ESTOQUE_DEPOIS = 0";
        QTest::newRow("delete a correction") << "DELETE FROM TESTOQUE_AJUSTE";
    }

    void historyCannotBeChanged()
    {
        QFETCH(QString, sql);
        TestDatabase db;
        historico(db);
        // Count plus sum of IDs across both tables: a deleted or changed row ID would alter it, so
        // comparing it afterwards shows the statement left nothing behind.
        const QVariant before = db.scalar("SELECT COUNT(*) + SUM(ID) FROM (SELECT ID FROM TMOVIMENTACAO_HIST "
                                          "UNION ALL SELECT ID FROM TESTOQUE_AJUSTE)");
        try {
            Query(DM->SQLConnection1, {sql}).exec();
            // Reached only if the statement ran without a `DataError`.
            QFAIL("the database accepted it");
        } catch (const DataError &e) {
            QVERIFY2(e.message().contains("O histórico não pode ser alterado nem excluído."), qPrintable(e.message()));
        }
        QCOMPARE(db.scalar("SELECT COUNT(*) + SUM(ID) FROM (SELECT ID FROM TMOVIMENTACAO_HIST "
                           "UNION ALL SELECT ID FROM TESTOQUE_AJUSTE)"),
                 before);
    }

    // "Corrigir" in "Verificar Estoque" records the product, its stock before and after,
    // who and when.
    void correctionIsRecorded()
    {
        TestDatabase db;
        historico(db);
        // The stock after is the sum of movements, 80 + 10 = 90.
        QCOMPARE(db.rows("SELECT PRODUTO, ESTOQUE_ANTES, ESTOQUE_DEPOIS, USUARIO, DATAHORA IS NOT NULL "
                         "FROM TESTOQUE_AJUSTE"),
                 (QList<QVariantList>{{1, 99.0, 99.0 - 9.0, "ANA", true}}));
    }

    // A database made before the history gets it at start-up, once, and it works.
    void upgradeAddsHistory()
    {
        TestDatabase db;
        // Removes every history object. The triggers go first because they use the tables and the
        // function, and the new columns go last.
        for (const char *sql :
             {"DROP TRIGGER TMOVIMENTACAO_BI", "DROP TRIGGER TMOVIMENTACAO_BU", "DROP TRIGGER TMOVIMENTACAO_AD",
              "DROP TABLE TMOVIMENTACAO_HIST", "DROP TABLE TESTOQUE_AJUSTE", "DROP FUNCTION TARVELO_USUARIO",
              "DROP SEQUENCE SEQ_TMOVIMENTACAO_HIST",
              "DROP SEQUENCE SEQ_TESTOQUE_AJUSTE", "DROP EXCEPTION E_HISTORICO_IMUTAVEL",
              "ALTER TABLE TMOVIMENTACAO DROP USUARIO_CRIACAO", "ALTER TABLE TMOVIMENTACAO DROP DATAHORA_CRIACAO",
              "ALTER TABLE TMOVIMENTACAO DROP USUARIO_ALTERACAO", "ALTER TABLE TMOVIMENTACAO DROP DATAHORA_ALTERACAO"})
            db.exec(QString::fromLatin1(sql));
        // Written before any trigger exists, so this movement has no creator, and its deletion
        // history shows an empty USUARIO_CRIACAO.
        db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, QUANTIDADE, TIPO) VALUES (1, 1, 4, 'SAIDA')");
        DM->SQLConnection1->close(); // the program starts afresh on the old file
        SchemaUpgrade::run(DM->SQLConnection1);
        // Running the upgrade a second time must find everything already in place and not fail.
        SchemaUpgrade::run(DM->SQLConnection1); // the second start finds everything there
        DatabaseLogin::set(DM->SQLConnection1, "ana");
        Query(DM->SQLConnection1, {QStringLiteral("DELETE FROM TMOVIMENTACAO")}).exec();
        QCOMPARE(db.rows("SELECT OPERACAO, USUARIO, CODIGO, QUANTIDADE, USUARIO_CRIACAO FROM TMOVIMENTACAO_HIST"),
                 (QList<QVariantList>{{"EXCLUSAO", "ANA", 1, 4.0, QString()}}));
    }

    void scriptStatements()
    {
        // The script has a comment line, COMMIT lines and a SET TERM switch to ^. Only the two
        // real statements should come out, each without its terminator. The trigger body must keep
        // its inner semicolons.
        const QStringList s = SchemaUpgrade::statements("-- comment\nCREATE TABLE T (A INTEGER);\nCOMMIT;\n"
                                                        "SET TERM ^ ;\nCREATE TRIGGER X FOR T BEFORE INSERT AS\n"
                                                        "BEGIN\n  NEW.A = 1;\nEND^\nSET TERM ; ^\nCOMMIT;\n");
        QCOMPARE(s, (QStringList{"CREATE TABLE T (A INTEGER)", "CREATE TRIGGER X FOR T BEFORE INSERT AS\n"
                                                               "BEGIN\n  NEW.A = 1;\nEND"}));
    }

    // The window's filters, each alone and together, newest first. Rows are named by
    // operation and movement ("A1": change of 1, "E3": deletion of 3, "C1": correction of
    // product 1's stock).
    void filterTable_data()
    {
        // Negative numbers go back from today. For example, -30 is the start date 30 days ago.
        QTest::addColumn<int>("inicio"); // days from today
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("movimentacao");
        // Index into the operation box. The rows show that 0 is all operations, 1 changes, 2
        // deletions and 3 corrections.
        QTest::addColumn<int>("operacao");
        QTest::addColumn<QStringList>("esperado");
        // A1 was moved 40 days back, so it is the only row missing from a 30-day period and from
        // today.
        QTest::newRow("last 30 days") << -30 << "" << "" << "" << 0 << QStringList{"C1", "E2", "E3", "A2"};
        QTest::newRow("last 60 days") << -60 << "" << "" << "" << 0 << QStringList{"C1", "E2", "E3", "A2", "A1"};
        QTest::newRow("today only") << 0 << "" << "" << "" << 0 << QStringList{"C1", "E2", "E3", "A2"};
        QTest::newRow("login ANA, typed in lower case") << -60 << "ana" << "" << "" << 0 << QStringList{"C1", "E2", "A1"};
        QTest::newRow("login BETO") << -60 << "BETO" << "" << "" << 0 << QStringList{"E3", "A2"};
        QTest::newRow("login nobody used") << -60 << "CARLA" << "" << "" << 0 << QStringList{};
        QTest::newRow("product 1") << -60 << "" << "1" << "" << 0 << QStringList{"C1", "E3", "A1"};
        QTest::newRow("product 2") << -60 << "" << "2" << "" << 0 << QStringList{"E2", "A2"};
        QTest::newRow("movement 2") << -60 << "" << "" << "2" << 0 << QStringList{"E2", "A2"};
        QTest::newRow("changes") << -60 << "" << "" << "" << 1 << QStringList{"A2", "A1"};
        QTest::newRow("deletions") << -60 << "" << "" << "" << 2 << QStringList{"E2", "E3"};
        QTest::newRow("corrections") << -60 << "" << "" << "" << 3 << QStringList{"C1"};
        // Corrections belong to a product and not to a movement, so a movement code leaves none.
        QTest::newRow("corrections of a movement") << -60 << "" << "" << "1" << 3 << QStringList{};
        QTest::newRow("BETO's deletions of product 1") << -60 << "BETO" << "1" << "" << 2 << QStringList{"E3"};
        // Empty because ANA's only change, A1, is older than 30 days.
        QTest::newRow("ANA's changes in the last 30 days") << -30 << "ANA" << "" << "" << 1 << QStringList{};
    }

    void filterTable()
    {
        QFETCH(int, inicio);
        QFETCH(QString, usuario);
        QFETCH(QString, produto);
        QFETCH(QString, movimentacao);
        QFETCH(int, operacao);
        QFETCH(QStringList, esperado);
        TestDatabase db;
        historico(db);
        Session::instance().currentLogin = "master";
        TFHistoricoMovimentacoes w;
        w.show();
        w.txtDataInicial->setText(QDate::currentDate().addDays(inicio).toString("dd/MM/yyyy"));
        w.CBUsuario->setCurrentText(usuario);
        w.txtProduto->setText(produto);
        w.txtMovimentacao->setText(movimentacao);
        w.CBOperacao->setCurrentIndex(operacao);
        // The filters take effect only when Pesquisar is clicked.
        QTest::mouseClick(w.btnPesquisar, Qt::LeftButton);
        QStringList got;
        for (int r = 0; r < w.linhas().rowCount(); ++r) {
            const QString op = w.linhas().text(r, "OPERACAO");
            const QString letra = op == "ALTERACAO" ? "A" : op == "EXCLUSAO" ? "E" : "C";
            // A correction has no movement code, so it is named by the product it corrected.
            got << letra + w.linhas().text(r, op == "CORRECAO" ? "PRODUTO" : "CODIGO");
        }
        QCOMPARE(got, esperado);
        QCOMPARE(w.gridHistorico->rowCount(), esperado.size());
        // A search with valid filters must show no message.
        QCOMPARE(scripted().texts(), QStringList());
    }

    // Bad filter values are said, with the focus on their box, and nothing is read.
    void badFilterValues_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("date") << "txtDataInicial" << "31/02/2026" << "'31/02/2026' não é uma data válida.";
        // A start date far in the future is later than the final date.
        QTest::newRow("period reversed") << "txtDataInicial" << "01/01/2999"
                                         << "A data inicial é posterior à data final.";
        QTest::newRow("product") << "txtProduto" << "12a" << "Informe o código do produto só com algarismos.";
        QTest::newRow("movement") << "txtMovimentacao" << "-4" << "Informe o código da movimentação só com algarismos.";
    }

    void badFilterValues()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TestDatabase db;
        historico(db);
        Session::instance().currentLogin = "master";
        TFHistoricoMovimentacoes w;
        w.show();
        // The row count from opening. It must be the same after a refused search.
        const int antes = w.gridHistorico->rowCount();
        // A filter change is made, so that a search that did run could change the rows shown.
        w.CBOperacao->setCurrentIndex(2);
        auto *edit = w.findChild<QLineEdit *>(box);
        // `QLineEdit::setText` is not virtual, so the cast makes sure the mask box's own `setText`
        // runs.
        if (auto *mask = qobject_cast<MaskEdit *>(edit))
            mask->setText(text);
        else
            edit->setText(text);
        QTest::mouseClick(w.btnPesquisar, Qt::LeftButton);
        QCOMPARE(scripted().texts(), QStringList{message});
        QCOMPARE(w.gridHistorico->rowCount(), antes);
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(edit));
    }

    // The chosen row's values before and after side by side, the changed ones marked;
    // a deletion has nothing after it.
    void beforeAndAfter()
    {
        TestDatabase db;
        historico(db);
        Session::instance().currentLogin = "master";
        TFHistoricoMovimentacoes w;
        w.show();
        // Movement 2 has two history rows: its deletion, which is newer, and BETO's change, which
        // comes after it in the list.
        w.txtMovimentacao->setText("2");
        QTest::mouseClick(w.btnPesquisar, Qt::LeftButton);
        QCOMPARE(column(w.gridHistorico, 2), (QStringList{"Exclusão", "Alteração"}));
        // Row 1 is the change. Its note was empty before and 'B2' after, so only the note is
        // marked in bold.
        w.gridHistorico->selectRow(1);
        QCOMPARE(column(w.gridComparacao, 0).mid(0, 3), (QStringList{"Produto", "Tipo", "Quantidade"}));
        const int nota = int(column(w.gridComparacao, 0).indexOf("Número da Nota"));
        QCOMPARE(w.gridComparacao->item(nota, 1)->text(), QString());
        QCOMPARE(w.gridComparacao->item(nota, 2)->text(), QString("B2"));
        QVERIFY(w.gridComparacao->item(nota, 2)->font().bold());
        QCOMPARE(w.gridComparacao->item(0, 1)->text(), QString("2 - PORCA"));
        QCOMPARE(w.gridComparacao->item(0, 2)->text(), QString("2 - PORCA"));
        QVERIFY(!w.gridComparacao->item(0, 2)->font().bold());
        QVERIFY2(w.txtCriacao->text().startsWith("Movimentação 2 lançada por ANA em "), qPrintable(w.txtCriacao->text()));

        w.gridHistorico->selectRow(0);
        QCOMPARE(w.gridComparacao->item(nota, 1)->text(), QString("B2"));
        // A deletion has no after column: every cell of column 2 holds an empty string.
        QCOMPARE(column(w.gridComparacao, 2), QStringList(QList<QString>(w.gridComparacao->rowCount())));
        QVERIFY(w.txtCriacao->text().startsWith("Movimentação excluída. "));
    }

    // The database sends one page at a time; "Mais antigos" fetches the next one after
    // the last row shown, without repeating or skipping one.
    void pages()
    {
        TestDatabase db;
        db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, QUANTIDADE, TIPO) VALUES (1, 1, 0, 'ENTRADA')");
        const int n = TFHistoricoMovimentacoes::kPagina + 5;
        // Each of the n updates adds one to the quantity and writes a history row with the
        // quantity from before, 0 to n−1.
        db.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                               "UPDATE TMOVIMENTACAO SET QUANTIDADE = QUANTIDADE + 1; I = I + 1; END END")
                    .arg(n));
        Session::instance().currentLogin = "master";
        TFHistoricoMovimentacoes w;
        w.show();
        // Only the first page is read on opening, and there are 5 rows left for the button.
        QCOMPARE(w.linhas().rowCount(), TFHistoricoMovimentacoes::kPagina);
        QVERIFY(w.btnMais->isEnabled());
        QTest::mouseClick(w.btnMais, Qt::LeftButton);
        QCOMPARE(w.linhas().rowCount(), n);
        QCOMPARE(w.gridHistorico->rowCount(), n);
        QVERIFY(!w.btnMais->isEnabled());
        // Newest first: row 0 is the last change, made from n−1 to n, and row n−1 is the first
        // change, from 0.
        for (int r = 0; r < n; ++r) // newest first: the quantity before each change
            QCOMPARE(w.linhas().value(r, "QUANTIDADE").toDouble(), double(n - 1 - r));
    }

    // Printed and exported: every row of the filter, before and after, with who and when.
    void printAndExport()
    {
        TestDatabase db;
        historico(db);
        Session::instance().currentLogin = "master";
        TFHistoricoMovimentacoes w;
        w.show();
        // 60 days back brings in A1, so all five history rows are shown.
        w.txtDataInicial->setText(QDate::currentDate().addDays(-60).toString("dd/MM/yyyy"));
        QTest::mouseClick(w.btnPesquisar, Qt::LeftButton);

        TFRelatorioHistorico relatorio;
        // The report uses a copy of the window's current filter.
        HistoryFilter f = *w.filtro();
        relatorio.montar(f);
        relatorio.abrir();
        ReportRows rows;
        rows.load(relatorio.TBRelatorio);
        QCOMPARE(rows.rowCount(), 5);
        QStringList texts;
        // Collects the text of every item on every page, so the checks below do not depend on
        // where a value is printed.
        for (const ReportPage &page : relatorio.QuickRep1.layout())
            for (const PlacedBand &band : page.bands)
                for (const ReportItem &i : band.items)
                    texts << i.text;
        for (const char *t : {"Histórico de Movimentações", "Antes", "Depois", "Depois: excluída", "B2", "A1",
                              "1 - PARAFUSO", "2 - PORCA", "ESTOQUE", "99", "90", "Registros no histórico: 5"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
        QVERIFY(texts.filter("Período: ").size() == 1);
        // The report prints one line for each row, with date and time, user, operation and
        // movement. This checks BETO's deletion of movement 3.
        QVERIFY(texts.filter(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d   BETO   Exclusão   Movimentação 3")).size() == 1);

        const SpreadsheetExport::Variant v = TFRelatorioHistorico::planilha();
        QCOMPARE(v.columns.mid(0, 8), (QStringList{"DATAHORA", "USUARIO", "OPERACAO", "CODIGO", "PRODUTO", "DESCRICAO",
                                                    "NOVO_PRODUTO", "NOVO_DESCRICAO"}));
        // Each new value comes right after its old one in the spreadsheet.
        QVERIFY(v.columns.indexOf("NOVO_QUANTIDADE") == v.columns.indexOf("QUANTIDADE") + 1);
        QTemporaryDir out;
        QStringList opened;
        SpreadsheetExport::setFolder(out.path());
        // The opener is replaced so that the exported file is captured and not opened. It is reset
        // right after the click.
        SpreadsheetExport::setOpener([&](const QString &path) {
            opened << path;
            return true;
        });
        QTest::mouseClick(w.btnExcel, Qt::LeftButton);
        SpreadsheetExport::setOpener({});
        QCOMPARE(opened.size(), 1);
        // The exported file is named after the window and is not empty.
        QVERIFY(QFileInfo(opened[0]).fileName().startsWith("Histórico de Movimentações "));
        QVERIFY(QFileInfo(opened[0]).size() > 0);
    }
};

TARVELO_TEST_MAIN(TestHistory)
#include "test_history.moc"
