/*
 * Drives the login, password change, main menu and user accounts windows through QTest, each test
 * against its own TestDatabase, and checks both what the windows show and what ends up in TUSUARIO
 * and the other tables. Message boxes and modal windows go through scripted(), which records each
 * text and each modal window's class name. A test can also run code inside a modal window by
 * putting a function in modalScripts under that window's class name. init clears scripted(), the
 * session and the login throttle before each test, and cleanup unregisters the window factories
 * tests install on TFMenu, so no test inherits another's state. Data-driven tests pair a _data
 * method that builds rows with a test of the same name that fetches them with QFETCH.
 */
#include "Accounts.h"
#include "AppSettings.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBRadioGroup.h"
#include "Connection.h"
#include "DataError.h"
#include "Formats.h"
#include "LinkLabel.h"
#include "LoginThrottle.h"
#include "AppPaths.h"
#include "Startup.h"
#include "PasswordHash.h"
#include "Session.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UDM.h"
#include "UGrupo.h"
#include "ULogin.h"
#include "UMenu.h"
#include "USobre.h"
#include "UTrocarSenha.h"
#include "UUsuarios.h"
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QFile>
#include <QFileDialog>
#include <QSqlQuery>
#include <QThread>
#include <memory>
#include <thread>

// Stand-ins for windows other parts of the program provide; each has its own class name
// so the scripted dialogs can tell them apart.
class FakeFiltro : public QDialog {
    Q_OBJECT
public:
    // The two named children carry an itemIndex property that listReportsPreset reads back by
    // object name once a menu entry has opened this dialog; their starting values, 2 and 7, are
    // the ones the movement report row expects.
    explicit FakeFiltro(QWidget *owner) : QDialog(owner)
    {
        // Plain QObjects rather than widgets: only their object name and the itemIndex property
        // are ever looked at.
        auto *relatorio = new QObject(this);
        relatorio->setObjectName(QStringLiteral("RGRelatorio"));
        relatorio->setProperty("itemIndex", 2);
        auto *filtro = new QObject(this);
        filtro->setObjectName(QStringLiteral("RGFiltro"));
        filtro->setProperty("itemIndex", 7);
    }
};

// Registered for TFGraficos in shiftMBelongsToMovementReport, so a Shift+M press that reached the
// charts entry would show up in modalWindows under this class name rather than as FakeFiltro.
class FakeGraficos : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
};

// Registered for the products, entry and exit windows; scripts keyed "FakeMovimento" use its
// opening to look at session flags or cache state at that moment.
class FakeMovimento : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
};

// Holds every test slot; the private static helpers work on the TestDatabase passed in or on the
// global DM.
class TestApp : public QObject {
    Q_OBJECT

private:
    // 64 characters as typed, 65 once upper-cased ("ß" becomes "SS").
    inline static const QString kLongest = QStringLiteral("straße") + QString(58, u'a');

    // Reads SENHA straight from the database rather than through DM's caches, so a test sees
    // exactly what a window wrote and can hand it to PasswordHash::verify.
    static QString senhaDe(TestDatabase &db, const QString &login)
    {
        return db.scalar("SELECT SENHA FROM TUSUARIO WHERE LOGIN = ?", {login}).toString();
    }
    // A result of 0 or 1 tells whether a rename or an insert reached the database.
    static int contaUsuarios(TestDatabase &db, const QString &login)
    {
        return db.scalar("SELECT COUNT(*) FROM TUSUARIO WHERE LOGIN = ?", {login}).toInt();
    }
    // Stores the hash of senha exactly as given, with no upper-casing, which is why callers pass
    // upper-case passwords that the windows then match against typed text in any case.
    static void addUser(TestDatabase &db, const QString &login, const QString &senha, const QVariant &tipo)
    {
        // A null tipo is turned into a null QString variant so the TIPO column is written as NULL;
        // this is the "type never chosen" account used by the administrator checks.
        db.exec("INSERT INTO TUSUARIO (LOGIN, SENHA, TIPO) VALUES (?, ?, ?)",
                {login, PasswordHash::hash(senha), tipo.isNull() ? QVariant(QMetaType::fromType<QString>()) : tipo});
    }
    // Key clicks and focus checks need an active window; if the window never becomes active,
    // QVERIFY fails the test but returns only from this helper.
    static void activate(QWidget *w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    // Writes the two backup columns of the configuration row through DM->TBCONFIG, so TFMenu reads
    // them the way it would after a user edit.
    static void setBackup(const QVariant &automatico, const QVariant &intervalo)
    {
        TableCache *cfg = DM->TBCONFIG;
        cfg->open();
        cfg->edit();
        cfg->fieldByName("BACKUP_AUTOMATICO")->setValue(automatico);
        cfg->fieldByName("INTERVALO_BACKUP")->setValue(intervalo);
        // Posting only ends the edit in the cache; the next line is what writes the change to the
        // database.
        cfg->post();
        cfg->applyUpdates(0);
        // Closing the cache after the write means whatever TFMenu finds in the configuration comes
        // from the database.
        cfg->close();
    }

private slots:
    // Runs before every test slot; the singletons reset here would otherwise carry counts, logins
    // and scripted answers from one test to the next.
    void init()
    {
        scripted().reset();
        Session::instance().reset();
        LoginThrottle::instance().reset();
        // Passing an empty clock function undoes the fake clock the two throttle tests install.
        LoginThrottle::instance().setClock({});
    }

    // Runs after every test slot.
    void cleanup()
    {
        // Registering nullptr for every name a test overrides, so the next test's TFMenu does not
        // open a FakeFiltro, FakeGraficos or FakeMovimento.
        for (const char *name : {"TFProdutos", "TFEntrada", "TFSaida", "TFFiltroMovimentacoes", "TFGraficos"})
            TFMenu::setWindowFactory(QString::fromLatin1(name), nullptr);
    }

    // ------------------------------------------------------------ passwords at rest

    void startHashesEveryPlainPassword()
    {
        // A fresh database made from the template: MASTER is its only account.
        TestDatabase db;
        // The delivered database never holds the initial password as text.
        QVERIFY2(PasswordHash::isHash(senhaDe(db, "MASTER")), qPrintable(senhaDe(db, "MASTER")));
        // The template's initial password, upper-case as the windows store it.
        QVERIFY(PasswordHash::verify("KOVBRN", senhaDe(db, "MASTER")));
        // An old database: accounts written before hashing, one without any password.
        db.exec("UPDATE TUSUARIO SET SENHA = 'KOVBRN' WHERE LOGIN = 'MASTER'");
        // One row with a plain password and one with NULL, written after the database was opened,
        // so only the start-up pass can have hashed them.
        db.exec("INSERT INTO TUSUARIO (LOGIN, SENHA, TIPO) VALUES ('ANA', 'SEGREDO', 'USUARIO')");
        db.exec("INSERT INTO TUSUARIO (LOGIN, SENHA, TIPO) VALUES ('BETO', NULL, 'USUARIO')");

        // From here on the three rows must have been rewritten by the TFLogin constructor alone.
        TFLogin login; // its creation runs the start-up

        const auto rows = db.rows("SELECT LOGIN, SENHA FROM TUSUARIO");
        // MASTER, ANA and BETO: start-up rewrites passwords without adding or dropping rows.
        QCOMPARE(rows.size(), 3);
        for (const QVariantList &r : rows) {
            // An Argon2id string in its usual encoded form: version 19, memory of 19456 KiB, two
            // passes, one lane. Any plain row left over would fail this prefix check.
            QVERIFY2(r[1].toString().startsWith("$argon2id$v=19$m=19456,t=2,p=1$"), qPrintable(r[1].toString()));
        }
        QVERIFY(PasswordHash::verify("KOVBRN", senhaDe(db, "MASTER")));
        QVERIFY(PasswordHash::verify("SEGREDO", senhaDe(db, "ANA")));
        // The NULL password becomes the hash of the empty string, so BETO still logs in with an
        // empty password box.
        QVERIFY(PasswordHash::verify("", senhaDe(db, "BETO")));
        // verify compares case-sensitively; the windows upper-case what is typed before they check
        // it.
        QVERIFY(!PasswordHash::verify("kovbrn", senhaDe(db, "MASTER")));
        // The start-up pass reports no error while rewriting old rows.
        QVERIFY(scripted().errors().isEmpty());
    }

    void hashesAreSaltedAndNeverPlain()
    {
        // Two hashes of the same text must differ, which shows each hash gets its own random salt.
        const QString a = PasswordHash::hash("ABC"), b = PasswordHash::hash("ABC");
        QVERIFY(a != b);
        QVERIFY(PasswordHash::isHash(a) && !PasswordHash::isHash("ABC"));
        // The password text must not appear inside its own hash.
        QVERIFY(!a.contains("ABC"));
        // Plain text that happens to look like nothing special is never taken as a hash.
        QVERIFY(!PasswordHash::verify("ABC", "ABC"));
    }

    // ------------------------------------------------------------ login window

    // The hint only while MASTER's password is still the initial one: once changed it
    // would fill in a password that is refused.
    void loginHintFollowsMaster_data()
    {
        // True moves MASTER to the login CHEFE, so no MASTER account exists.
        QTest::addColumn<bool>("renameMaster");
        // Written to the settings file as the MASTER initial password when not empty.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("masterPassword"); // stored hashed; empty: the template's
        QTest::addColumn<bool>("hint");
        // Nothing configured and MASTER untouched: the hint shows and fills in the template
        // password.
        QTest::newRow("default") << false << QString() << QString() << true;
        // The setting Abc123 and MASTER's stored ABC123 agree once upper-cased, so the hint stays.
        QTest::newRow("own setting") << false << QString("Abc123") << QString("ABC123") << true;
        // The setting names a password MASTER does not have, so showing it would fill in a
        // password the login refuses.
        QTest::newRow("own setting, MASTER on the default") << false << QString("Abc123") << QString() << false;
        QTest::newRow("password changed") << false << QString() << QString("FERRAGEM@26") << false;
        // MASTER renamed: nothing to hint at.
        QTest::newRow("no MASTER") << true << QString() << QString() << false;
    }

    // Each row builds its own database and settings before TFLogin is created, because the window
    // decides about the hint from what exists at that point.
    void loginHintFollowsMaster()
    {
        QFETCH(bool, renameMaster);
        QFETCH(QString, setting);
        QFETCH(QString, masterPassword);
        QFETCH(bool, hint);
        TestDatabase db;
        if (renameMaster)
            db.exec("UPDATE TUSUARIO SET LOGIN = 'CHEFE' WHERE LOGIN = 'MASTER'");
        if (!masterPassword.isEmpty())
            db.exec("UPDATE TUSUARIO SET SENHA = ? WHERE LOGIN = 'MASTER'", {PasswordHash::hash(masterPassword)});
        if (!setting.isEmpty()) {
            // The settings file must exist before a key can be written to it.
            AppSettings::ensureFile();
            AppSettings::setValue(AppSettings::kMasterInitialPassword, setting);
        }
        // What the hint would show: the setting when one is given, otherwise the template
        // password.
        const QString initial = setting.isEmpty() ? QString("KOVBRN") : setting;
        TFLogin login;
        login.show();
        // The window title is exactly the caption, with no program name appended.
        QCOMPARE(login.windowTitle(), QString("Login"));
        QCOMPARE(login.Label4->isVisible(), hint);
        QCOMPARE(login.Label5->isVisible(), hint);
        QCOMPARE(login.Bevel1->isVisible(), hint);
        // Both label texts are set whatever the visibility, so the hint's wording is checked even
        // in rows that hide it.
        QCOMPARE(login.Label4->text(), QString("Usuário: master"));
        // The label shows the password in lower case; with the setting Abc123 it reads "  Senha:
        // abc123".
        QCOMPARE(login.Label5->text(), "  Senha: " + initial.toLower());
        QCOMPARE(login.Edit1->text(), hint ? QString("MASTER") : QString());
        // The password box gets the initial password as configured, not upper-cased: Abc123 stays
        // Abc123.
        QCOMPARE(login.Edit2->text(), hint ? initial : QString());
        // The password box never echoes what it holds.
        QCOMPARE(login.Edit2->echoMode(), QLineEdit::Password);
        login.hide();
    }

    void loginSucceedsUpperCased_data()
    {
        QTest::addColumn<QString>("typedLogin");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<bool>("byEnter");
        // All three spellings reach the same account, because the window upper-cases login and
        // password before checking.
        QTest::newRow("lower case") << "master" << "kovbrn" << false;
        // This row submits with Enter in the password box instead of clicking Entrar.
        QTest::newRow("mixed case, Enter") << "Master" << "KovBrn" << true;
        QTest::newRow("upper case") << "MASTER" << "KOVBRN" << false;
    }

    void loginSucceedsUpperCased()
    {
        QFETCH(QString, typedLogin);
        QFETCH(QString, typedPassword);
        QFETCH(bool, byEnter);
        TestDatabase db;
        TFLogin login;
        login.show();
        bool loginHiddenWhenMenuShown = false;
        // The script runs while the main window is open modally, so it records whether the login
        // window was already hidden at that moment.
        scripted().modalScripts["TFMenu"] = [&](QWidget *) { loginHiddenWhenMenuShown = !login.isVisible(); };
        login.Edit1->setText(typedLogin);
        login.Edit2->setText(typedPassword);
        if (byEnter)
            QTest::keyClick(login.Edit2, Qt::Key_Return);
        else
            QTest::mouseClick(login.btnEntrar, Qt::LeftButton);

        // Exactly one main window was opened by the successful login.
        QCOMPARE(scripted().modalWindows, QStringList{"TFMenu"});
        // The login window hides before the main window opens, not after it closes.
        QVERIFY(loginHiddenWhenMenuShown);
        QVERIFY(!login.isVisible());
        // The current login keeps the case it was typed in.
        QCOMPARE(Session::instance().currentLogin, typedLogin);
        // A successful login shows no message at all.
        QVERIFY(scripted().texts().isEmpty());
    }

    void loginFailsAndEmptiesBoth_data()
    {
        QTest::addColumn<QString>("typedLogin");
        QTest::addColumn<QString>("typedPassword");
        QTest::newRow("wrong password") << "master" << "kovbrx";
        // An unknown login gets the same answer as a wrong password, so the message does not
        // reveal which logins exist.
        QTest::newRow("unknown login") << "ninguem" << "kovbrn";
        // Both boxes empty are refused like any wrong pair.
        QTest::newRow("empty") << "" << "";
        // The start of a stored hash typed as a password must not match it.
        QTest::newRow("stored hash typed as password") << "master" << "$argon2id$";
    }

    void loginFailsAndEmptiesBoth()
    {
        QFETCH(QString, typedLogin);
        QFETCH(QString, typedPassword);
        TestDatabase db;
        TFLogin login;
        activate(&login);
        login.Edit1->setText(typedLogin);
        login.Edit2->setText(typedPassword);
        // Focus is put in the password box first so the check after the click shows the window
        // moved it back to the login box.
        login.Edit2->setFocus();
        QTest::mouseClick(login.btnEntrar, Qt::LeftButton);

        // One message and nothing else.
        QCOMPARE(scripted().texts(), QStringList{"Usuário ou Senha não Conferem !"});
        // Both boxes are emptied after a refusal.
        QVERIFY(login.Edit1->text().isEmpty());
        QVERIFY(login.Edit2->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), login.Edit1);
        QVERIFY(login.isVisible());
        // No main window opens and no login is recorded for the session.
        QVERIFY(scripted().modalWindows.isEmpty());
        QVERIFY(Session::instance().currentLogin.isEmpty());
        login.hide();
    }

    // A row still in plain text met after start-up (a backup restored meanwhile) is
    // checked as plain text and hashed by the successful login.
    void loginRehashesPlainRow()
    {
        TestDatabase db;
        TFLogin login;
        // Inserted after TFLogin was built, so the start-up hashing has already run and this row
        // stays plain.
        db.exec("INSERT INTO TUSUARIO (LOGIN, SENHA, TIPO) VALUES ('ANA', 'SEGREDO', 'USUARIO')");
        // Closing the users cache keeps the login from working with rows loaded before the insert.
        DM->TBUSUARIO->close();
        // Typed in lower case: the check compares the upper-cased text with the plain SEGREDO.
        login.Edit1->setText("ana");
        login.Edit2->setText("segredo");
        QTest::mouseClick(login.btnEntrar, Qt::LeftButton);
        QCOMPARE(scripted().modalWindows, QStringList{"TFMenu"});
        // The successful login left a hash in the row instead of the plain password.
        QVERIFY(PasswordHash::verify("SEGREDO", senhaDe(db, "ANA")));
    }

    void loginKeys()
    {
        TestDatabase db;
        TFLogin login;
        activate(&login);
        login.Edit1->setFocus();
        // Enter in the login box moves to the password box instead of logging in.
        QTest::keyClick(login.Edit1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), login.Edit2);
        // Up and Down move between the two boxes.
        QTest::keyClick(login.Edit2, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), login.Edit1);
        QTest::keyClick(login.Edit1, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), login.Edit2);
        QVERIFY(scripted().modalWindows.isEmpty()); // moving never logs in
        // Down in the password box logs in, like Enter.
        QTest::keyClick(login.Edit2, Qt::Key_Down);
        QCOMPARE(scripted().modalWindows, QStringList{"TFMenu"});
    }

    void escEndsTheProgram_data()
    {
        QTest::addColumn<bool>("inPassword");
        QTest::newRow("login box") << false;
        QTest::newRow("password box") << true;
    }

    void escEndsTheProgram()
    {
        QFETCH(bool, inPassword);
        TestDatabase db;
        TFLogin login;
        // Escape hides the window and emits the program-end signal exactly once; this spy counts
        // the emissions.
        QSignalSpy end(&login, &TFLogin::programEndRequested);
        activate(&login);
        // Escape works the same from either box.
        QTest::keyClick(inPassword ? login.Edit2 : login.Edit1, Qt::Key_Escape);
        QVERIFY(!login.isVisible());
        QCOMPARE(end.count(), 1);
        QVERIFY(scripted().modalWindows.isEmpty());
    }

    void linkOpensPasswordChange()
    {
        TestDatabase db;
        TFLogin login;
        login.show();
        QString caption;
        // The script keeps the dialog's title as it stood while the dialog was open.
        scripted().modalScripts["TFTrocarSenha"] = [&](QWidget *w) { caption = w->windowTitle(); };
        QCOMPARE(login.Label6->text(), QString("Alterar Ususário ou Senha"));
        // A click on the label opens the password change dialog modally.
        QTest::mouseClick(login.Label6, Qt::LeftButton);
        QCOMPARE(scripted().modalWindows, QStringList{"TFTrocarSenha"});
        QCOMPARE(caption, QString("Trocar Usuário e Senha"));
        // The login window stays visible behind the dialog and after it closes.
        QVERIFY(login.isVisible());
        login.hide();
    }

    // ------------------------------------------------------------ password change

    void passwordChangeRenamesAndHashes()
    {
        TestDatabase db;
        // MASTER's password is hashed first so the old password goes through the hash check,
        // unlike passwordChangeKeepsLoginWhenRetyped, which leaves it plain.
        Accounts::hashPlainPasswords(DM->SQLConnection1);
        TFTrocarSenha w;
        w.Edit1->setText("master");
        w.Edit2->setText("kovbrn");
        // A new login: the dialog renames the account.
        w.Edit3->setText("chefe");
        w.Edit4->setText("Nova1");
        w.Edit5->setText("Nova1");
        w.show();
        // Enter in the repeat box submits the change.
        QTest::keyClick(w.Edit5, Qt::Key_Return);

        QCOMPARE(scripted().texts(), QStringList{"Alterações Realizadas com Sucesso !"});
        // A successful change closes the dialog.
        QVERIFY(!w.isVisible());
        // Renamed in place: no MASTER row remains.
        QCOMPARE(contaUsuarios(db, "MASTER"), 0);
        // The account keeps its administrator type under the new name.
        QCOMPARE(db.scalar("SELECT TIPO FROM TUSUARIO WHERE LOGIN = 'CHEFE'").toString(), QString("ADMINISTRADOR"));
        // The new password is stored upper-cased: Nova1 becomes NOVA1.
        QVERIFY(PasswordHash::verify("NOVA1", senhaDe(db, "CHEFE")));

        // The login window's hint is gone from then on, and the new pair works.
        TFLogin login;
        login.show();
        QVERIFY(!login.Bevel1->isVisible());
        // Login and password in other cases still match CHEFE and NOVA1.
        login.Edit1->setText("Chefe");
        login.Edit2->setText("nova1");
        QTest::mouseClick(login.btnEntrar, Qt::LeftButton);
        QCOMPARE(scripted().modalWindows, QStringList{"TFMenu"});
    }

    void passwordChangeRefusals_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newLogin");
        QTest::addColumn<QString>("new1");
        QTest::addColumn<QString>("new2");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("newBoxesEmptied");
        // The old pair is wrong while the new boxes agree: the answer is the wrong-pair message
        // and the new boxes keep their text.
        QTest::newRow("old pair wrong") << "errada" << "chefe" << "a" << "a"
                                        << "Usuário e/ou Senhas Digitados Errados !" << false;
        // nova and NOVA differ, although they would be equal once upper-cased: the comparison of
        // the two boxes is case-sensitive and runs before any upper-casing.
        QTest::newRow("differ only in case") << "kovbrn" << "chefe" << "nova" << "NOVA"
                                             << "Nova Senha digitada não confere com o campo de conferimento !" << true;
        // A wrong old password answers exactly as a right one would: nothing tells them apart.
        QTest::newRow("old pair wrong, new boxes differ") << "errada" << "chefe" << "nova" << "NOVA"
                                             << "Nova Senha digitada não confere com o campo de conferimento !" << true;
        // An empty new password is refused before the old pair is checked, so it gets the
        // blank-password message even though the old pair is wrong.
        QTest::newRow("old pair wrong, new password empty") << "errada" << "chefe" << "" << ""
                                            << "A senha não pode ficar em branco. Digite a senha e repita-a." << false;
        // 64 characters typed, 65 once upper-cased: the check on save still holds.
        QTest::newRow("too long") << "kovbrn" << "chefe" << kLongest << kLongest
                                  << "A senha pode ter no máximo 64 caracteres." << false;
        // ANA exists, added by the test; the new login is compared upper-cased.
        QTest::newRow("login of another account") << "kovbrn" << "ana" << "nova" << "nova"
                                                  << "Já existe um usuário com o login \"ANA\". Escolha outro." << false;
        QTest::newRow("empty new password") << "kovbrn" << "chefe" << "" << ""
                                            << "A senha não pode ficar em branco. Digite a senha e repita-a." << false;
    }

    // For every refusal the dialog stays open, the old boxes keep their text, and the database is
    // left as it was.
    void passwordChangeRefusals()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newLogin);
        QFETCH(QString, new1);
        QFETCH(QString, new2);
        QFETCH(QString, message);
        QFETCH(bool, newBoxesEmptied);
        TestDatabase db;
        // Hashed first, so the stored MASTER password captured below is a hash the dialog could
        // rewrite.
        Accounts::hashPlainPasswords(DM->SQLConnection1);
        // The other account the "login of another account" row collides with.
        addUser(db, "ANA", "X", "USUARIO");
        // Captured so the test can show the refusal wrote nothing to MASTER's row.
        const QString before = senhaDe(db, "MASTER");
        TFTrocarSenha w;
        activate(&w);
        w.Edit1->setText("master");
        w.Edit2->setText(oldPassword);
        w.Edit3->setText(newLogin);
        w.Edit4->setText(new1);
        w.Edit5->setText(new2);
        QTest::mouseClick(w.btnEntrar, Qt::LeftButton);

        QCOMPARE(scripted().texts(), QStringList{message});
        QVERIFY(w.isVisible());
        QCOMPARE(w.Edit1->text(), QString("master"));
        QCOMPARE(w.Edit2->text(), oldPassword);
        QCOMPARE(w.Edit3->text(), newLogin);
        // Only the mismatch rows empty the two new boxes and put focus back in the first of them.
        QCOMPARE(w.Edit4->text(), newBoxesEmptied ? QString() : new1);
        QCOMPARE(w.Edit5->text(), newBoxesEmptied ? QString() : new2);
        if (newBoxesEmptied)
            QCOMPARE(QApplication::focusWidget(), w.Edit4);
        // MASTER's password and login are untouched by every refusal.
        QCOMPARE(senhaDe(db, "MASTER"), before);
        QCOMPARE(contaUsuarios(db, "CHEFE"), 0);
        w.hide();
    }

    void passwordChangeKeepsLoginWhenRetyped()
    {
        TestDatabase db;
        TFTrocarSenha w;
        w.Edit1->setText("master");
        w.Edit2->setText("kovbrn"); // still plain in this database: checked as such
        // The same login in another case: once upper-cased it is MASTER's own login, so it is not
        // taken as a clash with another account.
        w.Edit3->setText("Master");
        w.Edit4->setText("outra");
        w.Edit5->setText("outra");
        w.show();
        // F5 submits from any box, here from the first one.
        QTest::keyClick(w.Edit1, Qt::Key_F5);
        QCOMPARE(scripted().last(), QString("Alterações Realizadas com Sucesso !"));
        // The new password replaced the plain one as a hash of OUTRA.
        QVERIFY(PasswordHash::verify("OUTRA", senhaDe(db, "MASTER")));
    }

    // An empty new login is refused by the cache; a corrected second try then works
    // instead of tripping over the row the first try left in editing.
    void passwordChangeEmptyLoginThenRetry()
    {
        TestDatabase db;
        TFTrocarSenha w;
        // No new login typed: Edit3 stays empty.
        w.show();
        w.Edit1->setText("master");
        w.Edit2->setText("kovbrn");
        w.Edit4->setText("nova");
        w.Edit5->setText("nova");
        // The refusal comes from the users cache and is reported as an error naming the LOGIN
        // field.
        QTest::mouseClick(w.btnEntrar, Qt::LeftButton);
        QCOMPARE(scripted().errors().size(), 1);
        QVERIFY(scripted().errors().first().contains("LOGIN"));
        // The row is still being edited after the refusal, and the database is unchanged.
        QCOMPARE(DM->TBUSUARIO->state(), DataSetState::Edit);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TUSUARIO").toInt(), 1);
        QCOMPARE(contaUsuarios(db, "MASTER"), 1);

        // Clears the recorded messages so the second try is judged alone.
        scripted().clear();
        // Only the missing login is filled in; the other boxes keep what the first try had.
        w.Edit3->setText("chefe");
        QTest::mouseClick(w.btnEntrar, Qt::LeftButton);
        // The second save starts from the row left in editing and succeeds.
        QCOMPARE(scripted().texts(), QStringList{"Alterações Realizadas com Sucesso !"});
        QVERIFY(PasswordHash::verify("NOVA", senhaDe(db, "CHEFE")));
    }

    void passwordChangeKeys()
    {
        TestDatabase db;
        TFTrocarSenha w;
        activate(&w);
        w.Edit1->setFocus();
        // Enter, Down and Up only move focus between the boxes; none of them submits.
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.Edit2);
        QTest::keyClick(w.Edit2, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), w.Edit3);
        QTest::keyClick(w.Edit3, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), w.Edit2);
        // No message shows that a check ran while moving.
        QVERIFY(scripted().texts().isEmpty());
        // Escape closes the dialog and changes nothing.
        QTest::keyClick(w.Edit3, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(contaUsuarios(db, "MASTER"), 1);
    }

    // ------------------------------------------------------------ main window

    void menuCaptionHasOneBlank_data()
    {
        QTest::addColumn<QString>("versao");
        // The version the template database holds.
        QTest::newRow("delivered") << "1.0.0";
        // A different version text, to show the title follows whatever TVERSAO holds.
        QTest::newRow("other") << "2.10b";
    }

    void menuCaptionHasOneBlank()
    {
        QFETCH(QString, versao);
        TestDatabase db;
        // Every row of TVERSAO gets the row's version.
        db.exec("UPDATE TVERSAO SET VERSAO = ?", {versao});
        TFMenu menu;
        // Before being shown, the title is the program's name alone.
        QCOMPARE(menu.windowTitle(), QString("Tarvelo"));
        menu.show();
        // After showing, the name and version are joined by exactly one blank.
        QCOMPARE(menu.windowTitle(), "Tarvelo " + versao);
        // The main window opens maximized.
        QVERIFY(menu.windowState() & Qt::WindowMaximized);
        // The date box shows today's date in the dd/MM/yyyy format.
        QCOMPARE(menu.txtData->text(), QDate::currentDate().toString("dd/MM/yyyy"));
        // The time box has been filled in, so it no longer holds its placeholder text.
        QVERIFY(!menu.txtHorario->text().isEmpty() && menu.txtHorario->text() != "Horário");
        // The clock timer ticks once a second.
        QVERIFY(menu.Timer1->isActive());
        QCOMPARE(menu.Timer1->interval(), 1000);
        // Showing the main window opens the company cache.
        QVERIFY(DM->TBEMPRESA->isActive());
        menu.hide();
    }

    void backupTimer_data()
    {
        QTest::addColumn<QVariant>("automatico");
        QTest::addColumn<QVariant>("intervalo");
        QTest::addColumn<int>("expected"); // 0: not running
        // The interval is in minutes: 30 × 60 × 1000 = 1 800 000 ms.
        QTest::newRow("SIM 30") << QVariant("SIM") << QVariant(30) << 1800000;
        // 1 × 60 × 1000 = 60 000 ms.
        QTest::newRow("SIM 1") << QVariant("SIM") << QVariant(1) << 60000;
        // Only the exact upper-case SIM turns the timer on.
        QTest::newRow("sim lower case") << QVariant("sim") << QVariant(30) << 0;
        QTest::newRow("NAO") << QVariant("NAO") << QVariant(30) << 0;
        // Zero minutes leaves the timer off rather than firing continually.
        QTest::newRow("SIM 0 minutes") << QVariant("SIM") << QVariant(0) << 0;
        // A NULL interval or a NULL flag leaves the timer off.
        QTest::newRow("SIM no interval") << QVariant("SIM") << QVariant(QMetaType::fromType<int>()) << 0;
        QTest::newRow("empty") << QVariant(QMetaType::fromType<QString>()) << QVariant(30) << 0;
    }

    void backupTimer()
    {
        QFETCH(QVariant, automatico);
        QFETCH(QVariant, intervalo);
        QFETCH(int, expected);
        TestDatabase db;
        // The configuration must be written before TFMenu is built and shown.
        setBackup(automatico, intervalo);
        TFMenu menu;
        menu.show();
        // An expected value of 0 means the timer must be off; otherwise its interval is compared
        // too.
        QCOMPARE(menu.TimerBackup->isActive(), expected > 0);
        if (expected > 0)
            QCOMPARE(menu.TimerBackup->interval(), expected);
        menu.hide();
    }

    void menuTree_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("key");
        // The row name is the action's object name, spelled exactly as in the window.
        auto row = [](const char *n, const char *m, const char *c, const char *k) {
            QTest::newRow(n) << QString(n) << QString::fromUtf8(m) << QString::fromUtf8(c) << QString(k);
        };
        // Column order: action name, the top-level menu it sits in, its caption, and its shortcut
        // as QKeySequence prints it.
        row("Produtos1", "Cadastros", "Produtos", "F1");
        row("Grupos1", "Cadastros", "Grupos", "F2");
        row("Subgrupos1", "Cadastros", "Subgrupos", "F3");
        row("Fornecedores1", "Cadastros", "Fornecedores", "F5");
        row("Contatos1", "Cadastros", "Clientes", "F6");
        row("Empresa1", "Cadastros", "Empresa", "F7");
        row("CentrodeCustos1", "Cadastros", "Centro de Custos", "F8");
        row("EntradadeProdutos1", "Movimentações", "Entrada de Produtos", "Ctrl+E");
        row("SadadeProdutos1", "Movimentações", "Saída de Produtos", "Ctrl+S");
        row("ConsultadeEntradas1", "Movimentações", "Consulta de Entradas", "Ctrl+N");
        row("ConsultadeSadas1", "Movimentações", "Consulta de Saídas", "Ctrl+A");
        row("RelatriodeMovimentaes1", "Relatórios", "Relatório de Movimentações", "Shift+M");
        // An empty key means the action carries no shortcut.
        row("RelatriodeEstoqueSimples1", "Relatórios", "Relatório de Estoque Simples", "");
        row("RelatriodeEstoque1", "Relatórios", "Relatório de Estoque Detalhado", "Shift+Q");
        // The charts entry has no shortcut of its own; shiftMBelongsToMovementReport checks the
        // text it shows.
        row("GrficosdeMovimentaeseEstoque1", "Relatórios", "Gráficos de Movimentações e Estoque", "");
        row("RelatriodeEntradas1", "Relatórios", "Relatório de Entradas", "Shift+E");
        row("RelatriodeSadas1", "Relatórios", "Relatório de Saídas", "Shift+S");
        row("RelatriodeClientes1", "Relatórios", "Relatório de Clientes", "Shift+C");
        row("RelatriodeFornecedores1", "Relatórios", "Relatório de Fornecedores", "Shift+F");
        row("RelatriodeProdutos2", "Relatórios", "Relatório de Produtos", "Shift+P");
        row("RelatriodeGrupos2", "Relatórios", "Relatório de Grupos", "Shift+G");
        row("RelatriodeSubgrupos1", "Relatórios", "Relatório de Subgrupos", "Shift+U");
        row("RelatriodeCentrodeCustos1", "Relatórios", "Relatório de Centro de Custos", "Shift+N");
        row("Sobre1", "Sistema", "Sobre", "");
        row("Usurios1", "Sistema", "Usuários", "");
        row("TrocarUsuario1", "Sistema", "Trocar Usuário", "");
        row("VerificarEstoque1", "Sistema", "Verificar Estoque", "");
        row("HistoricodeMovimentacoes1", "Sistema", "Histórico de Movimentações", "");
        row("Inventario1", "Movimentações", "Inventário", "");
        row("BancodeDados1", "Configurações", "Banco de Dados", "");
        row("RealizarRestaurarBackup1", "Configurações", "Realizar/Restaurar Backup", "");
    }

    void menuTree()
    {
        QFETCH(QString, name);
        QFETCH(QString, menu);
        QFETCH(QString, caption);
        QFETCH(QString, key);
        TestDatabase db;
        TFMenu w;
        auto *action = w.findChild<QAction *>(name);
        QVERIFY(action);
        // Only the part before a tab is the caption, because an entry may show a key after a tab
        // in its text.
        QCOMPARE(action->text().section('\t', 0, 0), caption);
        // An empty sequence prints as an empty string, which matches the rows without a key.
        QCOMPARE(action->shortcut().toString(), key);
        // Every entry carries an icon.
        QVERIFY(!action->icon().isNull());
        QVERIFY(action->isVisible());
        QMenu *owner = nullptr;
        // Looks for the top-level entry whose submenu holds this action; owner stays null if none
        // does.
        for (QAction *top : w.MainMenu1->actions())
            if (top->menu() && top->menu()->actions().contains(action))
                owner = top->menu();
        QVERIFY(owner);
        QCOMPARE(owner->title(), menu);
    }

    // The status bar shows who is logged in. "Trocar Usuário" goes back to the login window
    // without ending the program, cancelling an edit left open first; the next login
    // gets the main window again with its own name.
    void switchUser()
    {
        TestDatabase db;
        // ANA logs in second, so the status bar is seen to change between the two menus.
        addUser(db, "ANA", "SEGREDO", "USUARIO");
        TFLogin login;
        login.show();
        QSignalSpy end(&login, &TFLogin::programEndRequested);
        QStringList users;
        int groupsWhileEditing = -1;
        // Runs once per main window opening; the first run works inside the menu, the second only
        // records the name.
        scripted().modalScripts["TFMenu"] = [&](QWidget *w) {
            auto *menu = static_cast<TFMenu *>(w);
            users << menu->txtUsuario->text();
            // The second opening just records its user name.
            if (users.size() > 1)
                return;
            // A groups window with the menu as parent, left with a new row being inserted.
            auto *groups = new TFGrupo(menu); // a register left in the middle of a new row
            groups->show();
            groups->btnNovo->click();
            // At this point the new row exists in the database as a placeholder.
            groupsWhileEditing = db.scalar("SELECT COUNT(*) FROM TGRUPO").toInt();
            // Triggered from inside the open main window: the switch must close both windows and
            // drop the pending row.
            menu->TrocarUsuario1->trigger();
            QVERIFY(!menu->isVisible());
            QVERIFY(!groups->isVisible());
        };
        login.Edit1->setText("master");
        login.Edit2->setText("kovbrn");
        QTest::mouseClick(login.btnEntrar, Qt::LeftButton);
        // Only the first opening has happened when the first login returns.
        QCOMPARE(users, QStringList{"Usuário: MASTER"});
        QCOMPARE(groupsWhileEditing, 1);
        // Leaving with the switch cancelled the edit, so the placeholder row was removed.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TGRUPO").toInt(), 0); // the placeholder went away
        QVERIFY(login.isVisible());
        // Switching user does not end the program, unlike Sair or Escape on the login window.
        QCOMPARE(end.count(), 0);
        // The switch logs MASTER out.
        QVERIFY(Session::instance().currentLogin.isEmpty());

        login.Edit1->setText("ana");
        login.Edit2->setText("segredo");
        QTest::mouseClick(login.btnEntrar, Qt::LeftButton);
        // The second main window shows the name stored for ANA.
        QCOMPARE(users, (QStringList{"Usuário: MASTER", "Usuário: ANA"}));
        // The session keeps the login in the case it was typed.
        QCOMPARE(Session::instance().currentLogin, QString("ana"));
        QCOMPARE(scripted().modalWindows, (QStringList{"TFMenu", "TFMenu"}));
        QVERIFY(!login.isVisible()); // closed this time: no way back to the login
    }

    void menuBarOrderAndExit()
    {
        TestDatabase db;
        TFMenu w;
        QStringList bar;
        for (QAction *a : w.MainMenu1->actions())
            bar << a->text();
        // Sair is the last top-level entry, after the five menus.
        QCOMPARE(bar, (QStringList{"Cadastros", "Movimentações", "Relatórios", "Sistema", "Configurações", "Sair"}));
        QCOMPARE(w.Relatrios1->actions().count(), 16); // 12 entries and 4 separators
        QSignalSpy end(&w, &TFMenu::programEndRequested);
        w.show();
        // Sair hides the main window and signals the end of the program once.
        w.Sair1->trigger();
        QVERIFY(!w.isVisible());
        QCOMPARE(end.count(), 1);
    }

    void shiftMBelongsToMovementReport()
    {
        TestDatabase db;
        // These factories make the menu open a FakeFiltro for the movement report and a
        // FakeGraficos for the charts.
        TFMenu::setWindowFactory("TFFiltroMovimentacoes", [](QWidget *o) { return new FakeFiltro(o); });
        TFMenu::setWindowFactory("TFGraficos", [](QWidget *o) { return new FakeGraficos(o); });
        TFMenu w;
        QList<QAction *> holders;
        // Gathers every action in the window that has Shift+M among its shortcuts.
        for (QAction *a : w.findChildren<QAction *>())
            if (a->shortcuts().contains(QKeySequence(Qt::SHIFT | Qt::Key_M)))
                holders << a;
        // Shift+M is bound to exactly one action, the movement report, so the key press is not
        // ambiguous.
        QCOMPARE(holders.size(), 1);
        QCOMPARE(holders.first(), w.RelatriodeMovimentaes1);
        // The charts entry still shows the key in its menu line.
        QVERIFY(w.GrficosdeMovimentaeseEstoque1->text().endsWith("\tShift+M"));

        QString title;
        scripted().modalScripts["FakeFiltro"] = [&](QWidget *f) { title = f->windowTitle(); };
        activate(&w);
        // Shift+M pressed on the main window reaches the movement report.
        QTest::keyClick(&w, Qt::Key_M, Qt::ShiftModifier);
        QCOMPARE(scripted().modalWindows, QStringList{"FakeFiltro"});
        // The menu set this title on the filter dialog before showing it.
        QCOMPARE(title, QString("Relatório de Movimentações no Estoque"));
        w.hide();
    }

    void listReportsPreset_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        // The itemIndex the menu entry leaves on FakeFiltro's RGRelatorio child.
        QTest::addColumn<int>("relatorio");
        // The itemIndex the menu entry leaves on FakeFiltro's RGFiltro child.
        QTest::addColumn<int>("filtro");
        // The movement report keeps the values FakeFiltro starts with: 2 and 7.
        QTest::newRow("movimentações") << "RelatriodeMovimentaes1" << "Relatório de Movimentações no Estoque" << 2 << 7;
        // Entries and exits share filter 7 and differ only in the report index, 0 against 1.
        QTest::newRow("entradas") << "RelatriodeEntradas1" << "Relatório de Entradas" << 0 << 7;
        QTest::newRow("saídas") << "RelatriodeSadas1" << "Relatório de Saídas" << 1 << 7;
        QTest::newRow("clientes") << "RelatriodeClientes1" << "Relatório de Clientes" << 1 << 4;
        QTest::newRow("fornecedores") << "RelatriodeFornecedores1" << "Relatório de Fornecedores" << 0 << 3;
        // The three register listings share report index 2 and differ only in the filter, 0, 1 and
        // 2.
        QTest::newRow("produtos") << "RelatriodeProdutos2" << "Relatório de Produtos" << 2 << 0;
        QTest::newRow("grupos") << "RelatriodeGrupos2" << "Relatório de Grupos" << 2 << 1;
        QTest::newRow("subgrupos") << "RelatriodeSubgrupos1" << "Relatório de Subgrupos" << 2 << 2;
    }

    void listReportsPreset()
    {
        QFETCH(QString, entry);
        QFETCH(QString, title);
        QFETCH(int, relatorio);
        QFETCH(int, filtro);
        TestDatabase db;
        // Every entry in this test opens the same filter window, so one factory covers all of
        // them.
        TFMenu::setWindowFactory("TFFiltroMovimentacoes", [](QWidget *o) { return new FakeFiltro(o); });
        TFMenu w;
        QString seenTitle;
        int seenRelatorio = -1, seenFiltro = -1;
        // Reads title and both indexes while the dialog is open, after the menu entry has set
        // them.
        scripted().modalScripts["FakeFiltro"] = [&](QWidget *f) {
            seenTitle = f->windowTitle();
            // A dialog missing a child of that name would make findChild return null here.
            seenRelatorio = f->findChild<QObject *>("RGRelatorio")->property("itemIndex").toInt();
            seenFiltro = f->findChild<QObject *>("RGFiltro")->property("itemIndex").toInt();
        };
        QAction *a = w.findChild<QAction *>(entry);
        // The entry must be enabled, or trigger would not run it.
        QVERIFY(a->isEnabled());
        a->trigger();
        QCOMPARE(seenTitle, title);
        QCOMPARE(seenRelatorio, relatorio);
        QCOMPARE(seenFiltro, filtro);
    }

    void toolBarButtons()
    {
        TestDatabase db;
        TFMenu w;
        // The buttons in the order they must appear from left to right; the captions below follow
        // the same order.
        const QList<QToolButton *> buttons = {w.btnProdutos, w.btnContato,  w.btnFornecedores,    w.btnEntradas,
                                              w.btnSaidas,   w.btnRelatorioEstoque, w.btnAtualizar};
        const QStringList captions = {"Produtos",          "Clientes",          "Fornecedores",      "Entrada de Produtos",
                                      "Saída de Produtos", "Relatório Estoque", "Baixar Atualização"};
        w.show();
        // Each button must sit strictly to the right of the one before; -1 lets the first one pass
        // at any x.
        int lastX = -1;
        for (int i = 0; i < buttons.size(); ++i) {
            QToolButton *b = buttons[i];
            QCOMPARE(b->text(), captions[i]);
            // Every tool button has the same 110×85 size and the same raised, text-under-icon,
            // pointing-hand look.
            QCOMPARE(b->size(), QSize(110, 85));
            QVERIFY(b->autoRaise());
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(!b->icon().isNull());
            QVERIFY(b->x() > lastX);
            lastX = b->x();
        }
        // An entry whose window is registered is enabled.
        QVERIFY(w.RelatriodeEstoqueSimples1->isEnabled() && w.RelatriodeEstoqueSimples1->isVisible());
        QVERIFY(w.btnRelatorioEstoque->isEnabled());
        // Enabled whatever the state of the database.
        QVERIFY(w.btnAtualizar->isEnabled()); // the update check is always there
        QVERIFY(w.btnProdutos->isEnabled() && w.btnContato->isEnabled() && w.btnFornecedores->isEnabled());
        QVERIFY(w.Produtos1->isEnabled() && w.Contatos1->isEnabled() && w.Fornecedores1->isEnabled());
        QVERIFY(w.Grupos1->isEnabled() && w.Subgrupos1->isEnabled() && w.Empresa1->isEnabled()
                && w.CentrodeCustos1->isEnabled());
        QVERIFY(w.Sobre1->isEnabled() && w.Usurios1->isEnabled());
        w.hide();
    }

    void registersResetPickFlags()
    {
        TestDatabase db;
        // The products window is replaced with FakeMovimento so the script can read the session
        // flags while it is open.
        TFMenu::setWindowFactory("TFProdutos", [](QWidget *o) { return new FakeMovimento(o); });
        TFMenu w;
        bool pick = true, productPick = true;
        scripted().modalScripts["FakeMovimento"] = [&](QWidget *) {
            pick = Session::instance().pickMode;
            productPick = Session::instance().productPick;
        };
        // Both flags are set first, so only the menu can have cleared them by the time the window
        // opens.
        Session::instance().pickMode = Session::instance().productPick = true;
        QVERIFY(w.btnProdutos->isEnabled());
        // The products button clears both flags before opening its window.
        QTest::mouseClick(w.btnProdutos, Qt::LeftButton);
        QCOMPARE(scripted().modalWindows, QStringList{"FakeMovimento"});
        QVERIFY(!pick && !productPick);

        // The groups entry is checked with pickMode only, since the products flag belongs to the
        // products window.
        Session::instance().pickMode = true;
        scripted().modalScripts["TFGrupo"] = [&](QWidget *) { pick = Session::instance().pickMode; };
        w.Grupos1->trigger();
        // The real groups window opened, and pickMode was already false when it did.
        QCOMPARE(scripted().modalWindows.last(), QString("TFGrupo"));
        QVERIFY(!pick);
    }

    // The entry and exit windows walk their own type in the database: opening them loads
    // no movement history into the shared cache.
    void movementWindowsOpenWithoutLoadingHistory()
    {
        TestDatabase db;
        // One movement of each type, so loading the history would make the shared cache non-empty.
        db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, TIPO) VALUES (1, 1, 'ENTRADA')");
        db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, TIPO) VALUES (2, 1, 'SAIDA')");
        TFMenu::setWindowFactory("TFEntrada", [](QWidget *o) { return new FakeMovimento(o); });
        TFMenu::setWindowFactory("TFSaida", [](QWidget *o) { return new FakeMovimento(o); });
        TFMenu w;
        // The shared movements cache, which must stay closed while the two windows open.
        TableCache *mov = DM->TBMOVIMENTACAO;
        int openings = 0;
        bool loaded = false;
        scripted().modalScripts["FakeMovimento"] = [&](QWidget *) {
            ++openings;
            // Once the cache is found open at any opening, the flag stays true.
            loaded = loaded || mov->isActive();
        };
        // The entry window is opened from the tool bar and the exit window from the menu, so both
        // paths are covered.
        QTest::mouseClick(w.btnEntradas, Qt::LeftButton);
        w.SadadeProdutos1->trigger();
        // Both windows opened.
        QCOMPARE(openings, 2);
        QVERIFY(!loaded);
    }

    void aboutWindow()
    {
        TestDatabase db;
        TFMenu w;
        QStringList lines;
        QString caption;
        bool versaoAberta = false;
        scripted().modalScripts["TFSobre"] = [&](QWidget *win) {
            auto *s = static_cast<TFSobre *>(win);
            caption = s->windowTitle();
            // The five label lines of the about text, in order.
            for (QLabel *l : {s->Label1, s->Label2, s->Label3, s->Label4, s->Label5})
                lines << l->text();
            // Recorded while the window is open: the about window opens the version cache itself.
            versaoAberta = DM->TBVERSAO->isActive();
            // Fechar closes the about window.
            QTest::mouseClick(s->btnFechar, Qt::LeftButton);
            QVERIFY(!s->isVisible());
        };
        // Closed first, so an open version cache afterwards can only come from the about window.
        DM->TBVERSAO->close();
        w.Sobre1->trigger();
        QCOMPARE(scripted().modalWindows, QStringList{"TFSobre"});
        // The about window's title is the program's name without the version.
        QCOMPARE(caption, QString("Tarvelo"));
        // The text is split over five labels exactly as shown, hyphens included.
        QCOMPARE(lines, (QStringList{"Tarvelo foi desenvolvido em 2010, para a organiza- ",
                                     "ção e controle de estoques, ele permite  o controle  das",
                                     "movimentações de estoque e a geração de  diversos re-",
                                     "latórios, contendo importantes informações sobre os da-",
                                     "dos no sistema."}));
        QVERIFY(versaoAberta);
    }

    // The entries that hand over the accounts, the whole database, the history or the
    // stock itself: administrators only, checked when the window opens.
    void administratorGate_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("currentLogin");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("opens");
        // The one refusal text for every entry in this table.
        const QString refusal =
            "Você não possui previlégios de administrador do sistema, portanto não pode acessar esta área!";
        const QList<std::pair<const char *, const char *>> entries = {
            {"Usurios1", "TFUsuarios"},
            {"BancodeDados1", "TFBancoDeDados"},
            {"RealizarRestaurarBackup1", "TFBackup"},
            {"VerificarEstoque1", "TFVerificarEstoque"},
            {"HistoricodeMovimentacoes1", "TFHistoricoMovimentacoes"},
            {"Inventario1", "TFInventario"}};
        // Four rows per entry, six entries: 24 rows.
        for (auto [entry, window] : entries) {
            const QString e = entry, w = window;
            // MASTER typed in lower case still counts as the administrator, and the window opens
            // with no message.
            QTest::addRow("%s, administrator typed in lower case", entry) << e << w << "master" << QString() << true;
            // An ordinary user gets the refusal and no window.
            QTest::addRow("%s, USUARIO", entry) << e << w << "Ana" << refusal << false;
            // The account whose type is NULL is refused like an ordinary user.
            QTest::addRow("%s, type never chosen", entry) << e << w << "semtipo" << refusal << false;
            // A login with no account left in the table gets neither a message nor the window.
            QTest::addRow("%s, login vanished", entry) << e << w << "fantasma" << QString() << false;
        }
    }

    void administratorGate()
    {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        QFETCH(QString, currentLogin);
        QFETCH(QString, message);
        QFETCH(bool, opens);
        TestDatabase db;
        // The accounts that the Ana and semtipo rows log in as.
        addUser(db, "ANA", "X", "USUARIO");
        addUser(db, "SEMTIPO", "X", QVariant());
        // The gate reads the session's current login when the entry is triggered; nobody logs in
        // through the window.
        Session::instance().currentLogin = currentLogin;
        TFMenu w;
        w.findChild<QAction *>(entry)->trigger();
        // An empty expected message means no message at all.
        QCOMPARE(scripted().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(scripted().modalWindows, opens ? QStringList{window} : QStringList());
    }

    // Every box of every window the menu opens is at least as tall as its text needs: a
    // window of fixed size that a new row outgrows squashes its boxes and cuts the commas
    // off the amounts.
    void everyBoxShownWhole_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        const QList<std::pair<const char *, const char *>> entries = {
            {"Produtos1", "TFProdutos"},
            {"Grupos1", "TFGrupo"},
            {"Subgrupos1", "TFSubGrupo"},
            {"Fornecedores1", "TFFornecedor"},
            {"Contatos1", "TFCliente"},
            {"Empresa1", "TFEmpresa"},
            {"CentrodeCustos1", "TFCentroCusto"},
            {"EntradadeProdutos1", "TFEntrada"},
            {"SadadeProdutos1", "TFSaida"},
            {"ConsultadeEntradas1", "TFConsultaMovimentacoes"},
            {"Inventario1", "TFInventario"},
            {"RelatriodeMovimentaes1", "TFFiltroMovimentacoes"},
            {"RelatriodeEstoqueSimples1", "TFFiltroEstoqueSimples"},
            {"RelatriodeEstoque1", "TFFiltroEstoque"},
            {"GrficosdeMovimentaeseEstoque1", "TFGraficos"},
            {"RelatriodeCentrodeCustos1", "TFFiltroCentroCusto"},
            {"Sobre1", "TFSobre"},
            {"Usurios1", "TFUsuarios"},
            {"VerificarEstoque1", "TFVerificarEstoque"},
            {"HistoricodeMovimentacoes1", "TFHistoricoMovimentacoes"},
            {"BancodeDados1", "TFBancoDeDados"},
            {"RealizarRestaurarBackup1", "TFBackup"}};
        // One row per entry, named after the entry.
        for (auto [entry, window] : entries)
            QTest::newRow(entry) << QString(entry) << QString(window);
    }

    void everyBoxShownWhole()
    {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        TestDatabase db;
        // An administrator, so the six gated windows open too.
        Session::instance().currentLogin = "MASTER";
        TFMenu w;
        QStringList squashed;
        bool opened = false;
        // Keyed by the real window's class name; the check runs while that window is open and laid
        // out.
        scripted().modalScripts[window] = [&](QWidget *shown) {
            opened = true;
            for (QWidget *box : shown->findChildren<QWidget *>()) {
                // Only boxes the user types into or clicks: line edits, combos, spin and date
                // boxes, and push buttons.
                const bool typed = qobject_cast<QLineEdit *>(box) || qobject_cast<QComboBox *>(box)
                                   || qobject_cast<QAbstractSpinBox *>(box) || qobject_cast<QPushButton *>(box);
                // Inner edits of combos and date boxes are their owners' to size; the
                // one-pixel focus targets are hidden on purpose.
                const bool inner = qobject_cast<QComboBox *>(box->parentWidget())
                                   || qobject_cast<QAbstractSpinBox *>(box->parentWidget());
                // Hidden boxes and boxes one pixel high are skipped; any other box shorter than
                // its minimum size hint is reported.
                if (typed && !inner && box->isVisible() && box->height() > 1
                    && box->height() < box->minimumSizeHint().height())
                    squashed << QString("%1 %2 < %3").arg(box->objectName()).arg(box->height()).arg(box->minimumSizeHint().height());
            }
        };
        w.findChild<QAction *>(entry)->trigger();
        // If the window never opened, the message lists what did open.
        QVERIFY2(opened, qPrintable(scripted().modalWindows.join(',')));
        QVERIFY2(squashed.isEmpty(), qPrintable(squashed.join(", ")));
    }

    // ------------------------------------------------------------ user accounts

    void usersWindowClosesForNonAdministrators_data()
    {
        QTest::addColumn<QString>("currentLogin");
        // ANA is an ordinary user; fantasma has no account at all.
        QTest::newRow("USUARIO") << "ana";
        QTest::newRow("vanished") << "fantasma";
    }

    void usersWindowClosesForNonAdministrators()
    {
        QFETCH(QString, currentLogin);
        TestDatabase db;
        addUser(db, "ANA", "X", "USUARIO");
        Session::instance().currentLogin = currentLogin;
        TFUsuarios w;
        w.show();
        // Lets any queued close take effect before visibility is checked.
        QCoreApplication::processEvents();
        // Non-administrators never keep the accounts window open.
        QVERIFY(!w.isVisible());
    }

    void usersBrowsingState()
    {
        TestDatabase db;
        // Hashed first, so the hidden password box is shown to stay empty even when the row holds
        // a hash.
        Accounts::hashPlainPasswords(DM->SQLConnection1);
        addUser(db, "ANA", "X", "USUARIO");
        // Mixed case still names the administrator.
        Session::instance().currentLogin = "Master";
        TFUsuarios w;
        w.show();
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowTitle(), QString("Cadastro de Usuários do Sistema"));
        // The cache starts on MASTER's row.
        QCOMPARE(DM->TBUSUARIO->fieldByName("LOGIN")->asString(), QString("MASTER"));
        QCOMPARE(w.DBEdit1->text(), QString("MASTER"));
        QVERIFY(!w.editing());
        QVERIFY(w.DBEdit1->isEnabled());
        // While browsing, the password boxes and the type choice are disabled; only the login box
        // is enabled, so typing in it starts an edit.
        QVERIFY(!w.DBEdit2->isEnabled() && !w.Edit1->isEnabled() && !w.DBRadioGroup1->isEnabled());
        QVERIFY(w.btnNovo->isEnabled() && w.btnAlterar->isEnabled() && w.btnExcluir->isEnabled()
                && w.btnSair->isEnabled());
        // Salvar and Cancelar stay disabled until an edit starts.
        QVERIFY(!w.btnSalvar->isEnabled() && !w.btnCancelar->isEnabled());
        // The grid shows only login and type, never the password column.
        QCOMPARE(w.DBGrid1->model()->columnCount(), 2);
        QCOMPARE(w.DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QString("Login"));
        QCOMPARE(w.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), QString("Tipo de Usuário"));
        // No box shows a password or its hash, on any row.
        for (int row = 0; row < 2; ++row) {
            // Moving the cache's current row updates the boxes bound to it.
            DM->TBUSUARIO->setRecNo(row);
            QVERIFY(w.DBEdit2->text().isEmpty());
            for (QLineEdit *e : w.findChildren<QLineEdit *>())
                QVERIFY2(!e->text().startsWith("$argon2"), qPrintable(e->objectName()));
        }
        w.close();
    }

    void usersNewAccountAndRepeatBox()
    {
        TestDatabase db;
        Session::instance().currentLogin = "master";
        TFUsuarios w;
        w.show();
        // Novo starts inserting a new row, with the password box empty.
        QTest::mouseClick(w.btnNovo, Qt::LeftButton);
        QVERIFY(w.editing());
        QVERIFY(w.DBEdit2->text().isEmpty());
        // Sair is disabled while an edit is open.
        QVERIFY(!w.btnSair->isEnabled() && w.btnSalvar->isEnabled());
        // Typed through real key events; the stored login comes out as ANA.
        QTest::keyClicks(w.DBEdit1, "ana");
        w.DBEdit2->setText("Abc1");
        w.Edit1->setText("Abc1");
        // Button 1 is USUARIO, button 0 is ADMINISTRADOR.
        w.DBRadioGroup1->button(1)->click();
        QTest::mouseClick(w.btnSalvar, Qt::LeftButton);

        QVERIFY(scripted().texts().isEmpty());
        QVERIFY(!w.editing());
        QCOMPARE(db.scalar("SELECT TIPO FROM TUSUARIO WHERE LOGIN = 'ANA'").toString(), QString("USUARIO"));
        // Stored as the hash of the upper-cased text: Abc1 becomes ABC1.
        QVERIFY(PasswordHash::verify("ABC1", senhaDe(db, "ANA")));
        // After saving, the password box is empty again.
        QVERIFY(w.DBEdit2->text().isEmpty());
        QCOMPARE(w.Edit1->text(), QString("Abc1")); // never cleared by the window

        // The next account starts with the repeat box's text in the password box.
        QTest::mouseClick(w.btnNovo, Qt::LeftButton);
        // The repeat box still held Abc1, and Novo copies it into the password box.
        QCOMPARE(w.DBEdit2->text(), QString("Abc1"));
        QTest::keyClicks(w.DBEdit1, "beto");
        // Saved without touching either password box: both hold Abc1, so they match.
        QTest::mouseClick(w.btnSalvar, Qt::LeftButton);
        QVERIFY(PasswordHash::verify("ABC1", senhaDe(db, "BETO")));
        // Its type was never chosen: stored empty.
        QVERIFY(db.scalar("SELECT TIPO FROM TUSUARIO WHERE LOGIN = 'BETO'").isNull());
        w.close();
    }

    void usersSaveRefusals_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("stillEditing");
        // This one mismatch drops the new row entirely instead of leaving the edit open.
        QTest::newRow("differ only in case") << "nova" << "abc" << "ABC" << "Senhas não conferem!" << false;
        // kLongest passes as typed and is refused once upper-cased, as in the password change
        // dialog.
        QTest::newRow("too long") << "nova" << kLongest << kLongest
                                  << "A senha pode ter no máximo 64 caracteres." << true;
        // Master typed in mixed case clashes with the existing MASTER once upper-cased.
        QTest::newRow("existing login") << "Master" << "abc" << "abc"
                                        << "Já existe um usuário com o login \"MASTER\". Escolha outro." << true;
        // An empty password is refused and the edit stays open.
        QTest::newRow("empty password") << "nova" << "" << ""
                                        << "A senha não pode ficar em branco. Digite a senha e repita-a." << true;
    }

    void usersSaveRefusals()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        QFETCH(bool, stillEditing);
        TestDatabase db;
        Session::instance().currentLogin = "master";
        TFUsuarios w;
        w.show();
        QTest::mouseClick(w.btnNovo, Qt::LeftButton);
        QTest::keyClicks(w.DBEdit1, login);
        w.DBEdit2->setText(password);
        w.Edit1->setText(repeat);
        QTest::mouseClick(w.btnSalvar, Qt::LeftButton);
        QCOMPARE(scripted().texts(), QStringList{message});
        QCOMPARE(w.editing(), stillEditing);
        // Only MASTER exists, whatever the row.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TUSUARIO").toInt(), 1);
        if (stillEditing) {
            // The login box holds the login upper-cased, and the password box keeps what was
            // typed.
            QCOMPARE(w.DBEdit1->text(), login.toUpper());
            QCOMPARE(w.DBEdit2->text(), password);
            // Cancelar ends the edit so the window can be closed.
            QTest::mouseClick(w.btnCancelar, Qt::LeftButton);
        } else {
            // The mismatch row leaves the cache browsing with only MASTER.
            QCOMPARE(DM->TBUSUARIO->state(), DataSetState::Browse);
            QCOMPARE(DM->TBUSUARIO->recordCount(), 1);
        }
        QVERIFY(!w.editing());
        w.close();
        // Closing wrote nothing either.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TUSUARIO").toInt(), 1);
    }

    void usersEmptyLoginRefusedByCache()
    {
        TestDatabase db;
        Session::instance().currentLogin = "master";
        TFUsuarios w;
        w.show();
        QTest::mouseClick(w.btnNovo, Qt::LeftButton);
        // The login box is left empty; the two password boxes agree.
        w.DBEdit2->setText("abc");
        w.Edit1->setText("abc");
        QTest::mouseClick(w.btnSalvar, Qt::LeftButton);
        // The cache reports the empty login as one error, and the edit stays open.
        QCOMPARE(scripted().errors().size(), 1);
        QVERIFY(w.editing());
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TUSUARIO").toInt(), 1);
        // The user fixes it and saves.
        scripted().clear();
        // Typing the login afterwards completes the same pending row.
        QTest::keyClicks(w.DBEdit1, "ana");
        QTest::mouseClick(w.btnSalvar, Qt::LeftButton);
        // The second save succeeds without any message.
        QVERIFY(scripted().texts().isEmpty());
        QCOMPARE(contaUsuarios(db, "ANA"), 1);
        w.close();
    }

    void usersChangeAccount()
    {
        TestDatabase db;
        addUser(db, "ANA", "VELHA", "USUARIO");
        Session::instance().currentLogin = "master";
        TFUsuarios w;
        w.show();
        // Alterar works on the cache's current row, so the test first moves the cache to ANA.
        QVERIFY(DM->TBUSUARIO->locate("LOGIN", "ANA"));
        w.Edit1->setText("x"); // typed earlier in this window: never taken as a new password
        QTest::mouseClick(w.btnAlterar, Qt::LeftButton);
        // Alterar empties both password boxes, dropping the x typed earlier.
        QVERIFY(w.DBEdit2->text().isEmpty() && w.Edit1->text().isEmpty());
        w.DBEdit2->setText("nova");
        w.Edit1->setText("nova");
        // Selecting the old login first makes the typed text replace it.
        w.DBEdit1->selectAll();
        QTest::keyClicks(w.DBEdit1, "aninha");
        // Button 0 is ADMINISTRADOR.
        w.DBRadioGroup1->button(0)->click();
        QTest::mouseClick(w.btnSalvar, Qt::LeftButton);
        QVERIFY(scripted().texts().isEmpty());
        // The row is renamed, not copied: ANA is gone.
        QCOMPARE(contaUsuarios(db, "ANA"), 0);
        QCOMPARE(db.scalar("SELECT TIPO FROM TUSUARIO WHERE LOGIN = 'ANINHA'").toString(), QString("ADMINISTRADOR"));
        // The new login, type and password are all stored in the one save.
        QVERIFY(PasswordHash::verify("NOVA", senhaDe(db, "ANINHA")));
        w.close();
    }

    void usersLastAdministratorProtected()
    {
        TestDatabase db;
        addUser(db, "ANA", "X", "USUARIO");
        Session::instance().currentLogin = "master";
        TFUsuarios w;
        w.show();
        // Both refusals below use this text; the demotion check only compares its start.
        const QString last = "Este é o último administrador do sistema e não pode ser excluído, senão ninguém mais "
                             "poderá cadastrar usuários.";

        // Delete: refused before any question.
        QVERIFY(DM->TBUSUARIO->locate("LOGIN", "MASTER"));
        // A Yes answer is queued, but the refusal comes before any question, so it is never asked.
        scripted().answers.push(true);
        QTest::mouseClick(w.btnExcluir, Qt::LeftButton);
        // Only the refusal text appears; the delete question was not shown.
        QCOMPARE(scripted().texts(), QStringList{last});
        QCOMPARE(contaUsuarios(db, "MASTER"), 1);

        // Turned into USUARIO: refused, still editing, nothing written.
        scripted().clear();
        QTest::mouseClick(w.btnAlterar, Qt::LeftButton);
        // Button 1 turns MASTER into USUARIO, which would leave no administrator.
        w.DBRadioGroup1->button(1)->click();
        QTest::mouseClick(w.btnSalvar, Qt::LeftButton);
        QCOMPARE(scripted().texts().size(), 1);
        QVERIFY(scripted().texts().first().startsWith("Este é o último administrador do sistema"));
        // The demotion is refused with the edit still open, so the user can choose another type or
        // cancel.
        QVERIFY(w.editing());
        QTest::mouseClick(w.btnCancelar, Qt::LeftButton);
        // The cancelled edit left MASTER an administrator.
        QCOMPARE(db.scalar("SELECT TIPO FROM TUSUARIO WHERE LOGIN = 'MASTER'").toString(), QString("ADMINISTRADOR"));

        // With a second administrator both are allowed.
        db.exec("UPDATE TUSUARIO SET TIPO = 'ADMINISTRADOR' WHERE LOGIN = 'ANA'");
        scripted().clear();
        // MASTER is located again before each operation on its row.
        QVERIFY(DM->TBUSUARIO->locate("LOGIN", "MASTER"));
        QTest::mouseClick(w.btnAlterar, Qt::LeftButton);
        w.DBRadioGroup1->button(1)->click();
        QTest::mouseClick(w.btnSalvar, Qt::LeftButton);
        QVERIFY(scripted().texts().isEmpty());
        // With a second administrator MASTER can be demoted.
        QCOMPARE(db.scalar("SELECT TIPO FROM TUSUARIO WHERE LOGIN = 'MASTER'").toString(), QString("USUARIO"));
        QVERIFY(DM->TBUSUARIO->locate("LOGIN", "MASTER"));
        // Queued for the delete question.
        scripted().answers.push(true);
        QTest::mouseClick(w.btnExcluir, Qt::LeftButton);
        // The question's text is recorded among the texts, and the Yes answer lets the delete go
        // ahead.
        QCOMPARE(scripted().texts(), QStringList{"Você realmente deseja excluir o usuário?"});
        QCOMPARE(contaUsuarios(db, "MASTER"), 0);
        w.close();
    }

    void usersDeleteAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    void usersDeleteAsks()
    {
        QFETCH(bool, yes);
        TestDatabase db;
        addUser(db, "ANA", "X", "USUARIO");
        Session::instance().currentLogin = "master";
        TFUsuarios w;
        w.show();
        QVERIFY(DM->TBUSUARIO->locate("LOGIN", "ANA"));
        // The queued answer replies to the delete question.
        scripted().answers.push(yes);
        QTest::mouseClick(w.btnExcluir, Qt::LeftButton);
        // Exactly one dialog, and it is a question.
        QCOMPARE(scripted().shown.size(), size_t(1));
        QCOMPARE(scripted().shown[0].kind, ScriptedDialogs::Shown::Question);
        QCOMPARE(scripted().shown[0].text, QString("Você realmente deseja excluir o usuário?"));
        // Yes deletes ANA; No keeps her.
        QCOMPARE(contaUsuarios(db, "ANA"), yes ? 0 : 1);
        // Neither answer leaves an edit open.
        QVERIFY(!w.editing());
        w.close();
    }

    void usersWindowLeftOnlyWhenBrowsing()
    {
        TestDatabase db;
        Session::instance().currentLogin = "master";
        TFUsuarios w;
        w.show();
        QTest::mouseClick(w.btnNovo, Qt::LeftButton);
        // Closing the window is refused while a new row is being edited.
        w.close();
        QVERIFY(w.isVisible());
        // Escape is refused as well.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        QTest::mouseClick(w.btnCancelar, Qt::LeftButton);
        // After Cancelar the window is browsing, and Sair closes it.
        QTest::mouseClick(w.btnSair, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        // The cancelled new row never reached the database.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TUSUARIO").toInt(), 1);
    }

    // ------------------------------------------------------------ faults found as a new user

    // Changing only an account's type keeps its password; a stale repeat box is not taken
    // as a new one.
    void usersTypeChangeKeepsPassword()
    {
        TestDatabase db;
        addUser(db, "JOAO", "SEGREDO", "USUARIO");
        Session::instance().currentLogin = "master";
        TFUsuarios w;
        w.show();
        // Text left in the repeat box before Alterar.
        w.Edit1->setText("velho");
        QVERIFY(DM->TBUSUARIO->locate("LOGIN", "JOAO"));
        QTest::mouseClick(w.btnAlterar, Qt::LeftButton);
        // Alterar empties both password boxes, so the stale text cannot be taken as a new
        // password.
        QVERIFY(w.DBEdit2->text().isEmpty() && w.Edit1->text().isEmpty());
        // Only the type changes, to ADMINISTRADOR.
        w.DBRadioGroup1->button(0)->click();
        QTest::mouseClick(w.btnSalvar, Qt::LeftButton);
        QVERIFY(scripted().texts().isEmpty());
        QVERIFY(!w.editing());
        QCOMPARE(db.scalar("SELECT TIPO FROM TUSUARIO WHERE LOGIN = 'JOAO'").toString(), QString("ADMINISTRADOR"));
        QVERIFY(PasswordHash::verify("SEGREDO", senhaDe(db, "JOAO")));
        // The password was not replaced by a hash of the empty text.
        QVERIFY(!PasswordHash::verify("", senhaDe(db, "JOAO")));

        // A new password typed only once is refused; typed twice, it is set.
        QTest::mouseClick(w.btnAlterar, Qt::LeftButton);
        // The repeat box stays empty, so the two boxes differ.
        w.DBEdit2->setText("nova");
        QTest::mouseClick(w.btnSalvar, Qt::LeftButton);
        // This mismatch ends the edit, which is why Alterar is pressed again below.
        QCOMPARE(scripted().texts(), QStringList{"Senhas não conferem!"});
        // The old password survived the refusal.
        QVERIFY(PasswordHash::verify("SEGREDO", senhaDe(db, "JOAO")));
        QTest::mouseClick(w.btnAlterar, Qt::LeftButton);
        w.DBEdit2->setText("nova");
        w.Edit1->setText("nova");
        QTest::mouseClick(w.btnSalvar, Qt::LeftButton);
        // Typed twice, the new password is stored upper-cased as NOVA.
        QVERIFY(PasswordHash::verify("NOVA", senhaDe(db, "JOAO")));
        w.close();
    }

    void usersTypingWhileBrowsingStartsEditing_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Cancelar") << false;
        QTest::newRow("Salvar") << true;
    }

    // Text typed into the login while browsing is never shown as if stored: it starts
    // changing the account, which Salvar stores and Cancelar drops.
    void usersTypingWhileBrowsingStartsEditing()
    {
        QFETCH(bool, save);
        TestDatabase db;
        addUser(db, "ANA", "X", "USUARIO");
        Session::instance().currentLogin = "master";
        TFUsuarios w;
        activate(&w);
        QVERIFY(DM->TBUSUARIO->locate("LOGIN", "MASTER"));
        w.DBEdit1->setFocus();
        // End puts the cursor after MASTER, so X is appended to give MASTERX.
        QTest::keyClick(w.DBEdit1, Qt::Key_End);
        QTest::keyClick(w.DBEdit1, Qt::Key_X);
        // The keystroke alone turned browsing into editing.
        QVERIFY(w.editing());
        // Starting the edit keeps the focus in the login box.
        QCOMPARE(QApplication::focusWidget(), w.DBEdit1);
        QCOMPARE(w.DBEdit1->text(), QString("MASTERX"));
        // The grid is disabled during the edit, so the current row cannot change under it.
        QVERIFY(!w.DBGrid1->isEnabled()); // no other row can be chosen meanwhile
        QVERIFY(!w.btnSair->isEnabled() && w.btnSalvar->isEnabled());
        QTest::mouseClick(save ? w.btnSalvar : w.btnCancelar, Qt::LeftButton);

        QVERIFY(!w.editing());
        QVERIFY(scripted().texts().isEmpty());
        const QString stored = save ? "MASTERX" : "MASTER";
        // Salvar stores MASTERX; Cancelar restores MASTER.
        QCOMPARE(contaUsuarios(db, stored), 1);
        // Still two accounts: the edit never adds a row.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TUSUARIO").toInt(), 2);
        // The cache and the login box both hold the same login as the database.
        QCOMPARE(DM->TBUSUARIO->fieldByName("LOGIN")->asString(), stored);
        QCOMPARE(w.DBEdit1->text(), stored);
        const QString password = db.scalar("SELECT SENHA FROM TUSUARIO WHERE LOGIN = ?", {stored}).toString();
        // Editing the login left the stored password as it was.
        QVERIFY(PasswordHash::matches("KOVBRN", password)); // the password was left alone
        w.close();
    }

    // Window titles are exactly the captions: no application display name that a window
    // manager would append (" — Tarvelo").
    void windowTitlesAreTheCaptions()
    {
        const QString name = QCoreApplication::applicationName();
        QCOMPARE(name, QString("Tarvelo"));
        // A temporary name: Qt's display name falls back to the application name only when no
        // display name was set, so equality shows none was.
        QCoreApplication::setApplicationName("Sonda");
        const bool noDisplayName = QGuiApplication::applicationDisplayName() == "Sonda";
        // Restored before the check, so a failure does not leave the name changed for later tests.
        QCoreApplication::setApplicationName(name);
        QVERIFY(noDisplayName);
    }

    // Qt's own dialogs and menus speak Brazilian Portuguese, and numbers and dates use
    // Brazilian formats whatever the machine's language.
    void qtSpeaksBrazilianPortuguese()
    {
        // A translator for Qt's own texts is installed: the file dialog's English labels come back
        // translated.
        QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") != "Look in:");
        QVERIFY(QCoreApplication::translate("QFileDialog", "File &name:") != "File &name:");
        QLineEdit edit;
        // The standard context menu is returned to the caller, who owns it; unique_ptr deletes it.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text().remove('&').section('\t', 0, 0);
        QVERIFY2(texts.contains("Desfazer"), qPrintable(texts.join('|')));
        // The English captions must all be gone, not just one of them translated.
        QVERIFY2(!texts.contains("Undo") && !texts.contains("Select All"), qPrintable(texts.join('|')));
        // The default locale is Brazilian Portuguese whatever the machine says.
        QCOMPARE(QLocale().name(), QString("pt_BR"));
        // Thousands grouped with a dot and decimals after a comma: 1234.5 becomes 1.234,50.
        QCOMPARE(QLocale().toString(1234.5, 'f', 2), QString("1.234,50"));
        // Short dates are day/month/year: 7 March 2024 becomes 07/03/2024.
        QCOMPARE(QLocale().toString(QDate(2024, 3, 7), QLocale::ShortFormat), QString("07/03/2024"));
        // The program's own formatter uses the same locale.
        QCOMPARE(Formats::locale().name(), QString("pt_BR"));
    }

    // No box cuts what is typed: a cut password would be taken as its first characters.
    void passwordBoxesCutNothing_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        // The one password box of the login window.
        QTest::newRow("login") << "TFLogin" << "Edit2";
        // The old password box and the two new ones of the password change dialog.
        for (const char *box : {"Edit2", "Edit4", "Edit5"})
            QTest::newRow(qPrintable(QString("password change ") + box)) << "TFTrocarSenha" << QString(box);
        // The password and repeat boxes of the accounts window.
        for (const char *box : {"DBEdit2", "Edit1"})
            QTest::newRow(qPrintable(QString("accounts ") + box)) << "TFUsuarios" << QString(box);
    }

    void passwordBoxesCutNothing()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        TestDatabase db;
        // An administrator, so the accounts window stays open.
        Session::instance().currentLogin = "master";
        std::unique_ptr<QWidget> w;
        if (window == "TFLogin")
            w = std::make_unique<TFLogin>();
        else if (window == "TFTrocarSenha")
            w = std::make_unique<TFTrocarSenha>();
        else
            w = std::make_unique<TFUsuarios>();
        w->show();
        if (auto *u = qobject_cast<TFUsuarios *>(w.get()))
            QTest::mouseClick(u->btnNovo, Qt::LeftButton);
        auto *e = w->findChild<QLineEdit *>(box);
        QVERIFY(e);
        // Cleared first, since the login window's hint may already have filled the box.
        e->clear();
        // 11 + 60 = 71 characters, longer than the 64 a password may have, so any lower length cap
        // would cut it.
        const QString typed = QString("Ferragem@26") + QString(60, u'x');
        QTest::keyClicks(e, typed);
        // Every character arrived: no cap on the box cut the text short.
        QCOMPARE(e->text(), typed);
        QCOMPARE(e->echoMode(), QLineEdit::Password);
        w->hide();
    }

    // A damaged database is told once, whatever window meets it next.
    void damagedDatabaseToldOnce()
    {
        QPushButton button;
        // The slot throws a DataError carrying the damaged-database message and code.
        QObject::connect(&button, &QPushButton::clicked, [] {
            throw DataError(Connection::damagedMessage("/x/TARVELO.GDB", "bugcheck"), Connection::kDamagedCode);
        });
        button.show();
        // Two clicks, so the error is raised twice.
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        // Two failures, one error box.
        QCOMPARE(scripted().errors().size(), 1);
        // The message tells the user the database is damaged.
        QVERIFY(scripted().errors().first().contains("está danificado"));
    }

    // A password of 64 characters is taken whole by the password change and the login;
    // its first characters followed by anything else are not it.
    void longPasswordsWhole()
    {
        TestDatabase db;
        // ANA's password as stored, upper-case.
        addUser(db, "ANA", "FERRAGEM@26", "USUARIO");
        // 53 + 11 = 64 characters, the longest allowed.
        const QString longest = QString(53, u'k') + QString("Ferragem@26");
        QCOMPARE(longest.size(), 64);
        {
            TFTrocarSenha w;
            activate(&w);
            w.Edit1->setText("ana");
            // Typed through real key events so that no cap on the boxes could pass unnoticed.
            QTest::keyClicks(w.Edit2, "Ferragem@26");
            w.Edit3->setText("ana");
            QTest::keyClicks(w.Edit4, longest);
            QTest::keyClicks(w.Edit5, longest);
            QTest::mouseClick(w.btnEntrar, Qt::LeftButton);
            QCOMPARE(scripted().texts(), QStringList{"Alterações Realizadas com Sucesso !"});
            // The whole 64-character text was stored, upper-cased.
            QVERIFY(PasswordHash::verify(longest.toUpper(), senhaDe(db, "ANA")));
        }
        TFLogin login;
        activate(&login);
        // 63 characters, 10 characters and 65 characters: each shares its beginning with the real
        // password and must be refused.
        for (const QString &wrong : {longest.left(63), longest.left(10), longest + "Z"}) {
            scripted().clear();
            login.Edit1->setText("ana");
            // The box is emptied before typing, since keyClicks appends.
            login.Edit2->clear();
            QTest::keyClicks(login.Edit2, wrong);
            QTest::mouseClick(login.btnEntrar, Qt::LeftButton);
            QCOMPARE(scripted().texts(), QStringList{"Usuário ou Senha não Conferem !"});
        }
        // Three failures have been counted, and the next attempt would have to wait, so they are
        // cleared before the right password is tried.
        LoginThrottle::instance().succeeded("ANA");
        scripted().clear();
        login.Edit1->setText("ana");
        // Edit2 was emptied by the last refusal, so this typing starts from an empty box.
        QTest::keyClicks(login.Edit2, longest);
        QTest::mouseClick(login.btnEntrar, Qt::LeftButton);
        QCOMPARE(scripted().modalWindows, QStringList{"TFMenu"});
    }

    // Changing MASTER's password from the login window takes the hint and the initial
    // password it filled in away at once.
    void loginHintGoesWithChangedPassword()
    {
        TestDatabase db;
        TFLogin login;
        activate(&login);
        // The hint is showing at the start, with the template password filled in.
        QVERIFY(login.Bevel1->isVisible());
        // Runs inside the password change dialog: it keeps the login MASTER and sets a new
        // password.
        scripted().modalScripts["TFTrocarSenha"] = [](QWidget *w) {
            auto *t = static_cast<TFTrocarSenha *>(w);
            t->Edit1->setText("master");
            t->Edit2->setText("kovbrn");
            t->Edit3->setText("master");
            t->Edit4->setText("Ferragem@26");
            t->Edit5->setText("Ferragem@26");
            QTest::mouseClick(t->btnEntrar, Qt::LeftButton);
        };
        // Called directly instead of clicking the label; the dialog opens modally and the script
        // above fills it in.
        login.Label6Click();
        QCOMPARE(scripted().texts(), QStringList{"Alterações Realizadas com Sucesso !"});
        // As soon as the dialog closes, the hint is hidden and the filled-in password is removed.
        QVERIFY(!login.Bevel1->isVisible());
        QVERIFY(login.Edit2->text().isEmpty());
    }

    // After a few wrong passwords each attempt waits a growing delay, never more than the
    // cap, so even the last administrator gets in again.
    void loginSlowsDownGuessing()
    {
        TestDatabase db;
        // A fake clock in milliseconds; the test moves it forward instead of sleeping.
        qint64 now = 1000000;
        LoginThrottle::instance().setClock([&] { return now; });
        TFLogin login;
        login.show();
        // Each attempt clears the recorded messages and returns only the last one.
        auto attempt = [&](const QString &password) {
            scripted().clear();
            login.Edit1->setText("master");
            login.Edit2->setText(password);
            QTest::mouseClick(login.btnEntrar, Qt::LeftButton);
            return scripted().last();
        };
        const QString wrong = "Usuário ou Senha não Conferem !";
        for (int i = 0; i < 3; ++i) // three wrong passwords cost nothing
            QCOMPARE(attempt("errada"), wrong);
        // Even the right password waits now; it is not even checked.
        QCOMPARE(attempt("kovbrn"), QString("Muitas tentativas com senha errada. Aguarde 2 segundos e tente "
                                            "novamente."));
        // No main window opened on that attempt.
        QVERIFY(scripted().modalWindows.isEmpty());
        // Exactly 2000 ms later the wait is over, so the next wrong password is checked and
        // counted again.
        now += 2000;
        QCOMPARE(attempt("errada"), wrong);
        // That failure doubled the delay from 2000 to 4000 ms.
        QCOMPARE(LoginThrottle::instance().remainingMs("MASTER"), 4000); // doubled
        // Many more wrong guesses: the delay stops growing at the cap.
        for (int i = 0; i < 20; ++i) {
            // Each step advances by the cap, so every wait has ended and each wrong password is
            // counted.
            now += LoginThrottle::kMaxDelayMs;
            attempt("errada");
        }
        // After twenty more failures the delay has stopped at the cap.
        QCOMPARE(LoginThrottle::instance().remainingMs("MASTER"), LoginThrottle::kMaxDelayMs);
        // The right password is still made to wait while the capped delay runs.
        QVERIFY(attempt("kovbrn").startsWith("Muitas tentativas"));
        // Once the cap has passed, the right password gets through.
        now += LoginThrottle::kMaxDelayMs;
        attempt("kovbrn");
        QCOMPARE(scripted().modalWindows, QStringList{"TFMenu"});
        // A successful login clears the delay.
        QCOMPARE(LoginThrottle::instance().remainingMs("MASTER"), 0);
    }

    // The password change checks passwords too: it waits like the login window, on the
    // same count, and a wrong login answers as a wrong password does.
    void passwordChangeIsThrottled()
    {
        TestDatabase db;
        // Hashed first, so the old password goes through the hash check.
        Accounts::hashPlainPasswords(DM->SQLConnection1);
        qint64 now = 1000000;
        LoginThrottle::instance().setClock([&] { return now; });
        TFTrocarSenha w;
        activate(&w);
        // The new login and the two new passwords are always the same valid values, so only the
        // old pair decides each result.
        auto attempt = [&](const QString &login, const QString &password) {
            scripted().clear();
            w.Edit1->setText(login);
            w.Edit2->setText(password);
            w.Edit3->setText("chefe");
            w.Edit4->setText("nova");
            w.Edit5->setText("nova");
            QTest::mouseClick(w.btnEntrar, Qt::LeftButton);
            return scripted().last();
        };
        const QString wrong = "Usuário e/ou Senhas Digitados Errados !";
        // The unknown login gets the wrong-pair answer as well.
        QCOMPARE(attempt("ninguem", "errada"), wrong); // no such login: the same answer
        // MASTER's free failures are used up here.
        for (int i = 0; i < LoginThrottle::kFreeFailures; ++i)
            QCOMPARE(attempt("master", "errada"), wrong);
        // The right password waits now, is not checked and changes nothing.
        QCOMPARE(attempt("master", "kovbrn"), LoginThrottle::waitMessage(2000));
        // The waiting attempt renamed nothing.
        QCOMPARE(contaUsuarios(db, "CHEFE"), 0);
        // The login window counts the same failures.
        TFLogin login;
        login.show();
        scripted().clear();
        login.Edit1->setText("master");
        login.Edit2->setText("kovbrn");
        // The login window shares the count with the password change dialog and makes MASTER wait
        // too.
        QTest::mouseClick(login.btnEntrar, Qt::LeftButton);
        QVERIFY(scripted().last().startsWith("Muitas tentativas"));
        // The waiting login opened no main window.
        QVERIFY(scripted().modalWindows.isEmpty());
        // Once the wait is over, the same change succeeds.
        now += 2000;
        QCOMPARE(attempt("master", "kovbrn"), QString("Alterações Realizadas com Sucesso !"));
        QCOMPARE(contaUsuarios(db, "CHEFE"), 1);
        w.hide();
    }

    void startupFailureToldOnce_data()
    {
        QTest::addColumn<bool>("retry");
        // The user answers No to the retry question.
        QTest::newRow("the user ends the program") << false;
        // The user answers Yes after putting the database file back.
        QTest::newRow("the user fixes it and retries") << true;
    }

    // A database that cannot be opened is told once, with where to fix it; then the user
    // ends the program or retries, never meeting a login window that cannot work.
    void startupFailureToldOnce()
    {
        QFETCH(bool, retry);
        TestDatabase db(false);
        // The business database is moved away so opening it fails during start-up.
        QVERIFY(QFile::rename(db.businessPath(), db.folder() + "moved.GDB"));
        if (retry) {
            // The queued Yes answers the retry question, and onQuestion puts the file back while
            // the question is shown, so the retry finds it.
            scripted().answers.push(true);
            scripted().onQuestion = [&](const QString &) {
                QFile::rename(db.folder() + "moved.GDB", db.businessPath());
            };
        }
        // The constructor runs start-up and, with it, the failure report and the question.
        TFLogin login;
        // One error, saying the file was not found and naming the configuration file where the
        // path can be changed.
        QCOMPARE(scripted().errors().size(), 1);
        QVERIFY(scripted().errors().first().contains("não encontrado"));
        QVERIFY(scripted().errors().first().contains(AppPaths::configFile()));
        // Exactly one question was asked, whether the user retried or not.
        QCOMPARE(int(std::count_if(scripted().shown.begin(), scripted().shown.end(),
                                   [](const auto &s) { return s.kind == ScriptedDialogs::Shown::Question; })),
                 1);
        // The window records a failed start only when the user declined to retry.
        QCOMPARE(login.startFailed(), !retry);
        login.show();
        // Showing the window afterwards reports nothing further.
        QCOMPARE(scripted().errors().size(), 1); // showing it adds no second report
        if (retry)
            QVERIFY(login.Bevel1->isVisible()); // the hint found MASTER: the database works
        login.hide();
    }

    void existingSettingsFileIsMadePrivate()
    {
        TestDatabase db(false);
        const QString ini = AppPaths::settingsFile();
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A settings file holding a database password, written before start-up runs.
        f.write("[BancoDeDados]\nSenha=dbpass123\n");
        f.close();
        // Readable by group and others.
        QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QObject owner;
        // Start-up runs on its own, sending any error message to scripted().
        Startup::run(&owner, [](const QString &m) { scripted().error(nullptr, m); });
        // The current-user flags are masked out so the comparison depends only on the owner flags:
        // owner read and write, nothing for group or others.
        QCOMPARE(QFile::permissions(ini) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        // Tightening the permissions reports no error.
        QVERIFY(scripted().errors().isEmpty());
    }

    // Two workstations demote the two administrators at the same time: the database lets
    // only one of them through.
    void lastAdministratorHeldByDatabase()
    {
        TestDatabase db;
        // A second administrator, so either demotion alone would be allowed.
        addUser(db, "ANA", "X", "ADMINISTRADOR");
        // Two connection names, two database sessions, like two workstations.
        Connection first(QStringLiteral("estacao-1"));
        first.setParams(db.businessPath(), QStringLiteral("SYSDBA"), QStringLiteral("dbpass123"));
        first.ensureOpen();
        QSqlDatabase one = first.database();
        // The first session demotes MASTER inside an open transaction and does not commit yet.
        QVERIFY(one.transaction());
        QSqlQuery demote(one);
        QVERIFY(demote.exec("UPDATE TUSUARIO SET TIPO = 'USUARIO' WHERE LOGIN = 'MASTER'"));

        QString refusal;
        // The second session tries to demote ANA in its own transaction on another thread.
        std::thread second([&] {
            Connection other(QStringLiteral("estacao-2"));
            other.setParams(db.businessPath(), QStringLiteral("SYSDBA"), QStringLiteral("dbpass123"));
            try {
                other.inTransaction([&] {
                    Query q(&other, {QStringLiteral("UPDATE TUSUARIO SET TIPO = 'USUARIO' WHERE LOGIN = 'ANA'")});
                    q.exec();
                });
            } catch (const DataError &e) {
                // The database's refusal comes back as a DataError, whose message is kept for the
                // checks below.
                refusal = e.message();
            }
            other.close();
        });
        QThread::msleep(400); // the second one is waiting for the first one's lock now
        // Committing lets the second session go on, and it now sees MASTER already demoted.
        QVERIFY(one.commit());
        second.join();

        // The database refuses the second demotion, and the refusal names E_ULTIMO_ADMINISTRADOR.
        QVERIFY2(refusal.contains("E_ULTIMO_ADMINISTRADOR"), qPrintable(refusal));
        // ANA remains an administrator, and MASTER's demotion was committed.
        QCOMPARE(db.scalar("SELECT TIPO FROM TUSUARIO WHERE LOGIN = 'ANA'").toString(), QString("ADMINISTRADOR"));
        QCOMPARE(db.scalar("SELECT TIPO FROM TUSUARIO WHERE LOGIN = 'MASTER'").toString(), QString("USUARIO"));
        // The first session's connection is closed at the end, as the second thread closed its
        // own.
        first.close();
    }
};

TARVELO_TEST_MAIN(TestApp)
#include "test_app.moc"
