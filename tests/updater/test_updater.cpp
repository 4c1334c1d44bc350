/*
 * Tests the self-updater window, the version check behind the main window's button and the
 * recording of the version at startup, against a local HTTP server and a temporary program folder.
 * Before each test, init makes a new folder, writes settings that point at the server with the
 * publisher's public key, installs fake program 1.0.0 and drops all server routes and captured
 * dialogs. publish serves a program with a manifest signed by the publisher; the refusal cases
 * start from that and break one piece. Dialogs are captured through scripted(), so tests compare
 * their texts and kinds instead of showing boxes.
 */
#include "AppPaths.h"
#include "AppSettings.h"
#include "Dialogs.h"
#include "DownloadFile.h"
#include "Formats.h"
#include "LocalHttpServer.h"
#include "ProgramVersion.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UAtualizador.h"
#include "UMenu.h"
#include "UpdateCheck.h"
#include "UpdateManifest.h"
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <sodium.h>

namespace {

const QString kManifestPath = "/Tarvelo/Manifesto.txt";
const QString kProgramPath = "/Tarvelo/PTarvelo";
const QString kVersionPath = "/Tarvelo/Versao.txt";
// Appended to every refusal message, as the refusal test compares.
const QString kUntouched = " O programa instalado não foi alterado.";

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, so comparing it with real content fails.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data, bool executable = false)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    // Permission is added after closing, so the written file can be started as a program.
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// The version is written with underscores, e.g. "2_0_0" reads fake_program_2_0_0; an empty result
// means the fake was not built, which init checks.
QByteArray fake(const char *version) { return readAll(QStringLiteral(FAKES_DIR "/fake_program_") + version); }

// Each construction makes a new random libsodium signing pair, so publisher and stranger hold
// different keys.
struct KeyPair {
    QByteArray pub, secret;
    KeyPair()
    {
        pub.resize(crypto_sign_PUBLICKEYBYTES);
        secret.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(pub.data()),
                            reinterpret_cast<unsigned char *>(secret.data()));
    }
};

// What a refused update is made of.
enum Case { Tampered, Truncated, Bigger, OtherKey, Unsigned, Expired, OtherProgram, Older, Equal, NoManifest, NoProgram, NoKey };

} // namespace

// Fields live across tests: the server and both key pairs are made once, while dir, folder and
// installed are replaced by init for every test.
class TestUpdater : public QObject {
    Q_OBJECT
    LocalHttpServer server;
    KeyPair publisher, stranger;
    std::unique_ptr<QTemporaryDir> dir;
    QString folder;
    QByteArray installed;

    // The server URL is written with a trailing slash; an empty publicKey is how the NoKey case
    // leaves the key unset. sync runs before reload so the reload reads the new values.
    void settings(const QString &publicKey)
    {
        QSettings ini(AppPaths::settingsFile(), QSettings::IniFormat);
        ini.setValue(AppSettings::kUpdateServer, server.url() + "/");
        ini.setValue(AppSettings::kUpdatePublicKey, publicKey);
        ini.sync();
        AppSettings::reload();
    }

    // Hash and size are taken over the exact bytes given, so any byte change, cut or addition to
    // the served file no longer matches; the expiry is 30 days ahead.
    UpdateManifest manifestFor(const QByteArray &program, const QString &version)
    {
        UpdateManifest m;
        m.program = "PTarvelo";
        m.version = version;
        m.size = program.size();
        m.sha256 = QByteArray(32, 0);
        crypto_hash_sha256(reinterpret_cast<unsigned char *>(m.sha256.data()),
                           reinterpret_cast<const unsigned char *>(program.constData()), quint64(program.size()));
        m.expires = QDateTime::currentDateTimeUtc().addDays(30);
        return m;
    }

    // Replaces both routes, so calling it again (as the Older and Equal cases do) swaps program
    // and manifest together.
    void publish(const QByteArray &program, const QString &version)
    {
        server.setFile(kManifestPath, manifestFor(program, version).signedText(publisher.secret));
        server.setFile(kProgramPath, program);
    }

    // Files in the program folder besides the ones a run is expected to leave.
    QStringList folderFiles() const
    {
        // Hidden files are listed too, so a dot-named leftover also fails the comparisons of the
        // folder contents.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private slots:
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    // Assigning a new QTemporaryDir deletes the previous one and its folder. Routes are removed so
    // those set by one test do not answer in the next.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        folder = dir->path() + "/";
        AppPaths::setExeFolder(folder);
        settings(publisher.pub.toBase64());
        installed = fake("1_0_0");
        QVERIFY(!installed.isEmpty());
        writeFile(folder + "PTarvelo", installed, true);
        for (const QString &p : {kManifestPath, kProgramPath, kVersionPath})
            server.removeRoute(p);
        scripted().clear();
    }

    void versionsAreReadFromProgramFiles()
    {
        QCOMPARE(ProgramVersion::ofFile(FAKES_DIR "/fake_program_2_0_0"), QString("2.0.0"));
        QCOMPARE(ProgramVersion::ofFile(folder + "PTarvelo"), QString("1.0.0"));
        QCOMPARE(ProgramVersion::ofFile(folder + "naoexiste"), QString());
        // The settings file exists but carries no version marker, so it gives an empty version
        // like a missing file.
        QCOMPARE(ProgramVersion::ofFile(AppPaths::settingsFile()), QString());
    }

    void waitingWindowStartsOnTheSecondTickOnly()
    {
        // The manifest answer is held 700 ms so the window stays busy long enough to try closing
        // it. No program route is set, so the run ends after the manifest is read.
        LocalHttpServer::Route slow{manifestFor(fake("2_0_0"), "2.0.0").signedText(publisher.secret)};
        slow.pauseMs = 700;
        server.setRoute(kManifestPath, slow);
        TFAtualizador w;
        QStringList started;
        w.iniciarPrograma = [&](const QString &p, const QString &) { started << p; return true; };
        w.show();
        QCOMPARE(w.windowTitle(), QString("Atualização Tarvelo"));
        QCOMPARE(w.Label1->text(), QString("Aguarde a Atualização do Sistema..."));
        QCOMPARE(w.Timer1->interval(), 3000);
        QVERIFY(w.Timer1->isActive());
        QVERIFY(w.Label1->font().bold() && w.Label1->font().italic());

        const int before = server.requests(kManifestPath);
        w.Timer1Timer();
        QTest::qWait(100);
        QVERIFY(!w.ocupado());
        // One tick alone sends no request and leaves the window idle.
        QCOMPARE(server.requests(kManifestPath), before);
        w.Timer1Timer();
        QVERIFY(w.ocupado());
        // Closing while busy is refused without a word.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QVERIFY(scripted().shown.empty());
        w.Timer1Timer();
        w.Timer1Timer();
        QTRY_VERIFY_WITH_TIMEOUT(!scripted().shown.empty(), 15000);
        // Ticks received while busy send no second request: exactly one in total.
        QCOMPARE(server.requests(kManifestPath), before + 1);
        QVERIFY(!w.isVisible());
        // However it ends, the window hides itself and starts the installed program.
        QCOMPARE(started, QStringList{folder + "PTarvelo"});
    }

    void closingWhileWaitingEndsWithoutDownloading()
    {
        publish(fake("2_0_0"), "2.0.0");
        TFAtualizador w;
        QStringList started;
        w.iniciarPrograma = [&](const QString &p, const QString &) { started << p; return true; };
        w.show();
        const int before = server.requests(kManifestPath);
        w.Timer1Timer();
        // After one tick the window is not busy yet, so closing is accepted and nothing is
        // requested, started or shown.
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
        QTest::qWait(100);
        QCOMPARE(server.requests(kManifestPath), before);
        QVERIFY(started.isEmpty());
        QVERIFY(scripted().shown.empty());
        QCOMPARE(readAll(folder + "PTarvelo"), installed);
    }

    void progressShowsThePercentage()
    {
        TFAtualizador w;
        const QString dp = Formats::locale().decimalPoint();
        // 50 of 100 gives "50" plus the locale's decimal point and "00%"; 1 of 200 (0.5%) is shown
        // with no leading zero before the decimal point.
        w.DownloadFile1Progress(nullptr, 50, 100);
        QCOMPARE(w.Label1->text(), "Aguarde a Atualização do Sistema... 50" + dp + "00%");
        QCOMPARE(w.ProgressBar1->maximum(), 100);
        QCOMPARE(w.ProgressBar1->value(), 50);
        w.DownloadFile1Progress(nullptr, 1, 200);
        QCOMPARE(w.Label1->text(), "Aguarde a Atualização do Sistema... " + dp + "50%");
        // Size not known yet: a busy bar and the megabytes received so far.
        w.DownloadFile1Progress(nullptr, 3 * 1048576, 0);
        QCOMPARE(w.ProgressBar1->maximum(), 0);
        QCOMPARE(w.Label1->text(), "Aguarde a Atualização do Sistema... 3" + dp + "0 MB");
        // A progress call with unknown size also marks the window busy.
        QVERIFY(w.ocupado());
    }

    void signedNewerProgramReplacesTheInstalledOne()
    {
        const QByteArray newer = fake("2_0_0");
        publish(newer, "2.0.0");
        TFAtualizador w; // with the real start of the program
        // A 20 ms timer makes the two ticks that start the work come quickly.
        w.Timer1->setInterval(20);
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(!scripted().shown.empty(), 15000);
        QCOMPARE(scripted().texts(), QStringList{"Atualização Concluída com Sucesso!"});
        QCOMPARE(scripted().shown[0].kind, ScriptedDialogs::Shown::Success);
        QCOMPARE(readAll(folder + "PTarvelo"), newer);
        // The new file keeps the execute permission, and the replaced program is kept beside it as
        // PTarvelo.anterior.
        QVERIFY(QFileInfo(folder + "PTarvelo").isExecutable());
        QCOMPARE(readAll(folder + "PTarvelo.anterior"), installed);
        QCOMPARE(ProgramVersion::ofFile(folder + "PTarvelo"), QString("2.0.0"));
        QCOMPARE(w.Label1->text(), "Aguarde a Atualização do Sistema... 100" + Formats::locale().decimalPoint() + "00%");
        // The new program was started and ran.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + "executado.txt"), 10000);
        // The started fake writes its own version into executado.txt, which proves the new file
        // was the one started.
        QCOMPARE(readAll(folder + "executado.txt"), QByteArray("2.0.0\n"));
        // Exactly these four files remain, so no download leftovers stay in the folder.
        QCOMPARE(folderFiles(), (QStringList{"PTarvelo", "PTarvelo.anterior", "Tarvelo.ini", "executado.txt"}));
    }

    void refusedUpdateLeavesTheProgramAlone_data()
    {
        // The case is stored as an int and cast back to Case in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const QString notSigned = "A atualização publicada não foi assinada pelo publicador do Tarvelo e foi recusada.";
        const QString altered = "O programa baixado não confere com a assinatura do publicador (foi alterado ou chegou "
                                "incompleto) e foi recusado.";
        const QString notNewer = "A versão publicada (%1) não é mais nova que a instalada (1.0.0); a atualização foi "
                                 "recusada.";
        QTest::newRow("tampered program") << int(Tampered) << altered;
        QTest::newRow("truncated program")
            << int(Truncated)
            << "A atualização não foi baixada. A conexão caiu antes do fim do download; o arquivo chegou incompleto.";
        QTest::newRow("program larger than signed")
            << int(Bigger) << "A atualização não foi baixada. O arquivo no servidor é maior que o permitido.";
        QTest::newRow("signed by another key") << int(OtherKey) << notSigned;
        QTest::newRow("unsigned") << int(Unsigned) << notSigned;
        QTest::newRow("expired") << int(Expired)
                                 << "A publicação da atualização expirou e foi recusada; o publicador precisa "
                                    "publicá-la de novo.";
        // Signed by the publisher, but for another of its programs.
        QTest::newRow("manifest of another program")
            << int(OtherProgram) << "O manifesto da atualização publicada é inválido e foi recusado.";
        QTest::newRow("older") << int(Older) << notNewer.arg("0.9.0");
        QTest::newRow("equal") << int(Equal) << notNewer.arg("1.0.0");
        QTest::newRow("manifest 404")
            << int(NoManifest)
            << "A atualização não foi baixada. O arquivo não foi encontrado no servidor (erro HTTP 404).";
        QTest::newRow("program 404")
            << int(NoProgram)
            << "A atualização não foi baixada. O arquivo não foi encontrado no servidor (erro HTTP 404).";
        QTest::newRow("no key configured")
            << int(NoKey)
            << "A chave pública do publicador não está configurada (Atualizacao/ChavePublica em Tarvelo.ini); sem "
               "ela nenhuma atualização pode ser conferida.";
    }

    // Every row starts from a valid publication of 2.0.0 and breaks one piece of it before the
    // window runs.
    void refusedUpdateLeavesTheProgramAlone()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        const QByteArray newer = fake("2_0_0");
        publish(newer, "2.0.0");
        switch (Case(kind)) {
        case Tampered: {
            QByteArray changed = newer;
            // XOR with 0x5a changes the middle byte but keeps the size, so only the hash check can
            // catch it.
            changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 0x5a);
            server.setFile(kProgramPath, changed);
            break;
        }
        case Truncated:
            server.setRoute(kProgramPath, {newer, LocalHttpServer::Truncated});
            break;
        case Bigger:
            // 4096 bytes more than the signed size.
            server.setFile(kProgramPath, newer + QByteArray(4096, 'x'));
            break;
        case OtherKey:
            server.setFile(kManifestPath, manifestFor(newer, "2.0.0").signedText(stranger.secret));
            break;
        case Unsigned: {
            const QByteArray text = manifestFor(newer, "2.0.0").signedText(publisher.secret);
            // The text is cut at "assinatura=", dropping that line and anything after it.
            server.setFile(kManifestPath, text.left(text.indexOf("assinatura=")));
            break;
        }
        case Expired: {
            UpdateManifest m = manifestFor(newer, "2.0.0");
            // Expired 60 seconds ago.
            m.expires = QDateTime::currentDateTimeUtc().addSecs(-60);
            server.setFile(kManifestPath, m.signedText(publisher.secret));
            break;
        }
        case OtherProgram: {
            UpdateManifest m = manifestFor(newer, "2.0.0");
            m.program = "Atualizacao_Tarvelo";
            server.setFile(kManifestPath, m.signedText(publisher.secret));
            break;
        }
        case Older:
            publish(fake("0_9_0"), "0.9.0");
            break;
        case Equal:
            // The installed bytes, signed by the publisher as 1.0.0: valid, but not newer.
            publish(installed, "1.0.0");
            break;
        case NoManifest:
            server.removeRoute(kManifestPath);
            break;
        case NoProgram:
            server.removeRoute(kProgramPath);
            break;
        case NoKey:
            // An empty public key in the settings file.
            settings(QString());
            break;
        }
        TFAtualizador w;
        QStringList started;
        w.iniciarPrograma = [&](const QString &p, const QString &) { started << p; return true; };
        w.Timer1->setInterval(20);
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(!scripted().shown.empty(), 15000);
        // One warning, its text being the row's message plus the note that the installed program
        // was not changed.
        QCOMPARE(scripted().texts(), QStringList{message + kUntouched});
        QCOMPARE(scripted().shown[0].kind, ScriptedDialogs::Shown::Warning);
        QCOMPARE(readAll(folder + "PTarvelo"), installed);
        QCOMPARE(ProgramVersion::ofFile(folder + "PTarvelo"), QString("1.0.0"));
        // No backup, partial download or other file is left in the folder.
        QCOMPARE(folderFiles(), (QStringList{"PTarvelo", "Tarvelo.ini"}));
        QCOMPARE(started, QStringList{folder + "PTarvelo"}); // the installed program again
        QVERIFY(!w.isVisible());

        // Nothing claims the new version, so the check still offers it.
        server.setFile(kVersionPath, "2.0.0\r\n");
        TDownloadFile download;
        UpdateCheck check(&download, nullptr);
        QStringList updater;
        check.iniciarPrograma = [&](const QString &p, const QString &) { updater << p; return true; };
        // The check's start hook is replaced, so the path it would start is only recorded.
        QVERIFY(check.executar());
        QCOMPARE(updater, QStringList{folder + "Atualizacao_Tarvelo"});
    }

    // The check behind the main window's button, with a stand-in updater that leaves a mark.
    // Qt's boxes of the updater: titled with its name alone, the icon saying how it ended.
    void messageBoxesTitleAndIcon()
    {
        // The boxes take their title from the display name; it is restored at the end so later
        // tests see the default.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Atualização Tarvelo"));
        QWidget parent;
        parent.show();
        QtDialogs qt;
        struct Seen { QString title; QMessageBox::Icon icon = QMessageBox::NoIcon; };
        // Each call schedules a look 50 ms ahead; the modal box runs its own event loop, so the
        // timer fires while the box is open, records title and icon and accepts it so the call
        // returns.
        auto look = [](Seen *seen) {
            QTimer::singleShot(50, [seen] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    seen->title = box->windowTitle();
                    seen->icon = box->icon();
                    box->accept();
                }
            });
        };
        Seen refused, done;
        look(&refused);
        qt.warning(&parent, QStringLiteral("recusada"));
        look(&done);
        qt.success(&parent, QStringLiteral("concluída"));
        QGuiApplication::setApplicationDisplayName(QCoreApplication::applicationName());
        QCOMPARE(refused.title, QString("Atualização Tarvelo"));
        QCOMPARE(refused.icon, QMessageBox::Warning);
        QCOMPARE(done.title, QString("Atualização Tarvelo"));
        QCOMPARE(done.icon, QMessageBox::Information);
    }

    void updateCheck_data()
    {
        // A null array means no route is set; an empty one would be served as an empty file.
        QTest::addColumn<QByteArray>("published"); // null: the server answers 404
        QTest::addColumn<QByteArray>("localCopy");
        QTest::addColumn<QString>("message");
        const QByteArray current = ProgramVersion::current().toLatin1();
        const QString noFile = "Arquivo de Leitura não Baixado, cheque a Conexão com a Internet ou o Antí-Vírus/Firewall!";
        // Only the first line counts: the CR and line feed are dropped, and the rest of the file
        // is ignored.
        QTest::newRow("equal") << current + "\r\noutra linha\n" << QByteArray() << "O programa Tarvelo já está atualizado!";
        QTest::newRow("equal, no line end") << current << QByteArray() << "O programa Tarvelo já está atualizado!";
        // A trailing space is not dropped, so the text differs from the current version and the
        // updater is started.
        QTest::newRow("trailing blank") << current + " \n" << QByteArray() << QString();
        QTest::newRow("different") << QByteArray("9.9.9\n") << QByteArray() << QString();
        // When the download fails the same message is shown whatever local copy exists.
        QTest::newRow("404, no local copy") << QByteArray() << QByteArray() << noFile;
        QTest::newRow("404, older local copy") << QByteArray() << QByteArray("9.9.9\n") << noFile;
        QTest::newRow("404, local copy equal") << QByteArray() << current + "\n" << noFile;
    }

    void updateCheck()
    {
        QFETCH(QByteArray, published);
        QFETCH(QByteArray, localCopy);
        QFETCH(QString, message);
        // The program folder becomes the test database's folder for this test.
        TestDatabase db;
        folder = db.folder();
        settings(publisher.pub.toBase64());
        if (!published.isNull())
            server.setFile(kVersionPath, published);
        if (!localCopy.isNull())
            writeFile(folder + "Versao.txt", localCopy);
        writeFile(folder + "Atualizacao_Tarvelo", "#!/bin/sh\necho iniciado > \"$(dirname \"$0\")/atualizador.txt\"\n",
                  true);
        const QVariant before = db.scalar("SELECT VERSAO FROM TVERSAO");

        TFMenu w;
        w.show();
        QSignalSpy end(&w, &TFMenu::programEndRequested);
        QVERIFY(w.btnAtualizar->isEnabled());
        QTest::mouseClick(w.btnAtualizar, Qt::LeftButton);
        // An empty message means an update was found: no dialog, one request to end the program,
        // and the script runs.
        if (message.isEmpty()) {
            QVERIFY(scripted().shown.empty());
            QCOMPARE(end.count(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + "atualizador.txt"), 10000);
        } else {
            QCOMPARE(scripted().texts(), QStringList{message});
            QCOMPARE(end.count(), 0);
            QTest::qWait(100);
            QVERIFY(!QFile::exists(folder + "atualizador.txt"));
            // After a message the button is enabled again, so the check can be repeated.
            QVERIFY(w.btnAtualizar->isEnabled());
        }
        // A downloaded Versao.txt replaces the local copy; after a 404 the local copy stays as it
        // was.
        QCOMPARE(readAll(folder + "Versao.txt"), published.isNull() ? localCopy : published);
        // Only a newer program, once in place and started, records its version.
        QCOMPARE(db.scalar("SELECT VERSAO FROM TVERSAO"), before);
        QCOMPARE(server.requests(kVersionPath) > 0, true);
    }

    void newerProgramRecordsItsVersion_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        const QString current = ProgramVersion::current();
        // Stored versions older than or equal to the running one are raised to it; "0.9.99"
        // against a shorter current version shows the parts are compared as numbers, not by count.
        QTest::newRow("older stored") << "0.9" << current;
        QTest::newRow("older, more parts") << "0.9.99" << current;
        QTest::newRow("same") << current << current;
        // A newer stored version and a text that is not a version are both left as they are.
        QTest::newRow("newer stored by another workstation") << "99.0" << "99.0";
        QTest::newRow("not a version, left alone") << "2.10b" << "2.10b";
    }

    void newerProgramRecordsItsVersion()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        TestDatabase db;
        // The update date is set to a fixed past date, so a change to today's date shows that a
        // new value was written.
        db.exec("UPDATE TVERSAO SET VERSAO = ?, DATA_AUTALIZACAO = DATE '2020-01-01'", {stored});
        TFMenu w;
        w.show();
        QCOMPARE(db.scalar("SELECT VERSAO FROM TVERSAO").toString(), expected);
        QCOMPARE(w.windowTitle(), "Tarvelo " + expected);
        const bool changed = stored != expected;
        QCOMPARE(db.scalar("SELECT DATA_AUTALIZACAO FROM TVERSAO").toDate() == QDate::currentDate(), changed);
        // The version is updated in place: the table keeps a single row.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TVERSAO").toInt(), 1);
    }
};

TARVELO_TEST_MAIN(TestUpdater)
#include "test_updater.moc"
