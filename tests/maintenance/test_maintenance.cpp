/*
 * Tests the database settings window, the backup and restore window, the scheduled backup and the
 * DatabaseBackup routines against a throwaway TestDatabase. Each test drives a window through
 * scripted dialogs: file names and yes/no answers are queued before a button is clicked, and the
 * messages, name suggestions and modal window names are read back afterwards; init empties all of
 * it before every test. Results are checked on disk and through separate connections: SHA-256
 * digests show that files were left untouched, countIn opens a private connection, and configRow
 * reads through the program's second connection. Damaged databases are made by editing the bytes
 * of a fresh backup, and the crash test kills a helper process at random moments while it backs
 * up.
 */
#include "BackupStatus.h"
#include "DatabaseBackup.h"
#include "DatabaseCheck.h"
#include "DatabaseFile.h"
#include "PrivateConnection.h"
#include "ScheduledBackup.h"
#include "Session.h"
#include "SmallDisk.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UBackup.h"
#include "UBancoDeDados.h"
#include "UDM.h"
#include "UMenu.h"
#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QCursor>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

const QString kPassword = QStringLiteral("dbpass123");

// SHA-256 of a whole file, used to prove that a file kept every byte across a failed operation.
QByteArray digest(const QString &path)
{
    // Both an empty path and a file that cannot be opened give an empty array. Two digests of
    // absent files therefore compare equal, which the restore tests rely on when the source is
    // missing, is a folder or was never chosen.
    if (path.isEmpty())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

// Replaces the file's contents. A failed open fails the test, but QVERIFY here returns only from
// this helper, so the calling test keeps running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Gives an empty array when the file cannot be opened, and brokenRecordChain then finds no page.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A number read from a database file through a connection of its own.
int countIn(const QString &path, const QString &sql)
{
    // A connection separate from the program's own, so counts read from a backup or a kept file do
    // not disturb DM's connections.
    PrivateConnection db(path, kPassword);
    // Gives -1 on a failed open or query, a value no count can equal, so the comparison in the
    // calling test fails.
    if (!db.open().isEmpty())
        return -1;
    QVariant v;
    if (!db.scalar(sql, &v).isEmpty())
        return -1;
    return v.toInt();
}

int groupsIn(const QString &path) { return countIn(path, QStringLiteral("SELECT COUNT(*) FROM TGRUPO")); }

// The test's own side connection keeps a file open; a restore needs it closed.
void closeTestSide() { QSqlDatabase::database(QStringLiteral("test-side"), false).close(); }

// The engine's number for TGRUPO, whose data pages brokenRecordChain() looks for.
int groupsRelation()
{
    // Asks through the program's first connection. If the query fails the result is -1, which
    // matches no data page, and brokenRecordChain returns empty.
    QSqlQuery q(DM->SQLConnection1->database());
    return q.exec(QStringLiteral("SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TGRUPO'"))
                   && q.next()
               ? q.value(0).toInt()
               : -1;
}

// A database whose first record of `relation` points to a back version on a page that is
// no data page: one record-level error that gfix reports while still ending with 0, in a
// file that opens and reads normally.
QByteArray brokenRecordChain(QByteArray bytes, int relation)
{
    // Every page is taken to be 8192 bytes, the same size the restore tests use to cut files.
    const int page = 8192;
    // Reads two bytes as a little-endian number: bytes 0x34 then 0x12 give 0x1234.
    auto u16 = [&](int at) { return int(uchar(bytes[at])) | int(uchar(bytes[at + 1])) << 8; };
    // Page 0 is skipped, and only whole pages are looked at: in a 24576-byte file, p runs 1 and 2,
    // because (3+1)*8192 exceeds the size.
    for (int p = 1; (p + 1) * page <= bytes.size(); ++p) {
        const int o = p * page;
        // Data page: type 5; relation at 20, record count at 22, line index from 24.
        if (bytes[o] != 5 || u16(o + 20) != relation || u16(o + 22) == 0)
            continue;
        // The first entry of the line index gives the record's offset within the page, so record
        // is an absolute position in the file.
        const int record = o + u16(o + 24);
        const char backPage[4] = {1, 0, 0, 0}; // the page inventory page
        // Writes page number 1 into the four bytes after the record's first four, lowest byte
        // first.
        bytes.replace(record + 4, 4, backPage, 4);
        bytes[record + 8] = 0;
        bytes[record + 9] = 0;
        // Only the first matching record is changed, so a single record-level error results.
        return bytes;
    }
    // No data page of that relation was found; both callers check for an empty result.
    return {};
}

// Counts rows through the program's own connection, which shows what the windows themselves see
// after a restore.
int groupsThroughProgram()
{
    QSqlQuery q(DM->SQLConnection1->database());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM TGRUPO")) && q.next() ? q.value(0).toInt() : -1;
}

// Closing before the edit and after it leaves the table closed between calls, whatever state an
// earlier test left it in. Any of the four values may be a null QVariant to store an empty column.
void setConfig(const QVariant &banco, const QVariant &backup, const QVariant &automatico, const QVariant &intervalo)
{
    TableCache *cfg = DM->TBCONFIG;
    cfg->close();
    cfg->open();
    cfg->edit();
    cfg->fieldByName("LOCAL_BANCO_DADOS")->setValue(banco);
    cfg->fieldByName("LOCAL_BACKUP_BANCO")->setValue(backup);
    cfg->fieldByName("BACKUP_AUTOMATICO")->setValue(automatico);
    cfg->fieldByName("INTERVALO_BACKUP")->setValue(intervalo);
    cfg->post();
    cfg->applyUpdates(0);
    cfg->close();
}

QVariantList configRow()
{
    // Reads through the second connection rather than the table cache, so it shows only what was
    // actually stored.
    QSqlQuery q(DM->SQLConnection2->database());
    q.exec(QStringLiteral("SELECT LOCAL_BANCO_DADOS, LOCAL_BACKUP_BANCO, BACKUP_AUTOMATICO, INTERVALO_BACKUP "
                          "FROM TCONFIGURACAO"));
    QVariantList row;
    // With no row the list stays empty, and any comparison against four values fails.
    if (q.next())
        for (int i = 0; i < 4; ++i)
            row << q.value(i);
    return row;
}

QString copyError(const QString &source, const QString &target)
{
    // The fixed start of every backup failure message; the reason follows after the newline.
    return QStringLiteral("Erro ao copiar ") + source + QStringLiteral(" para ") + target + QStringLiteral("\n");
}

void chooseFile(QToolButton *button, const QString &file)
{
    // The answer must be queued before the click, because the scripted dialog takes it from the
    // queue as it opens. An empty name stands for a cancelled dialog.
    scripted().fileNames.push(file);
    button->click();
}

} // namespace

class TestMaintenance : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test, so answers or file names left queued by a failed test cannot be
    // consumed by the next one.
    void init()
    {
        scripted().clear();
        scripted().modalScripts.clear();
        scripted().modalWindows.clear();
        scripted().suggestions.clear();
        scripted().overwriteAsked.clear();
        // The answer and file-name queues have no clear(), so they are emptied by popping one item
        // at a time.
        while (!scripted().answers.empty())
            scripted().answers.pop();
        while (!scripted().fileNames.empty())
            scripted().fileNames.pop();
        // Resets the login and session state, which menuOpensBothWindows changes.
        Session::instance().reset();
    }

    // ------------------------------------------------------------ settings window

    void settingsLoadAndSave()
    {
        TestDatabase db;
        setConfig("/dados/TARVELO.GDB", "/copias/TARVELO.GDB", "SIM", 45);
        TFBancoDeDados w;
        QSignalSpy end(&w, &TFBancoDeDados::programEndRequested);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Configurações do Banco de Dados"));
        QCOMPARE(w.size(), QSize(412, 286));
        QCOMPARE(w.txtBancoDeDados->text(), QStringLiteral("/dados/TARVELO.GDB"));
        QCOMPARE(w.txtBackupBanco->text(), QStringLiteral("/copias/TARVELO.GDB"));
        QVERIFY(w.CheckBox1->isChecked());
        QCOMPARE(w.txtMinutos->text(), QStringLiteral("45"));
        QVERIFY(!w.txtBancoDeDados->isEnabled() && !w.txtBackupBanco->isEnabled());
        QCOMPARE(w.btnBuscar1->toolTip(), QStringLiteral("Abrir"));

        // A cancelled dialog keeps what was shown; a chosen file replaces it.
        chooseFile(w.btnBuscar1, QString());
        // The cancelled dialog left the field as it was.
        QCOMPARE(w.txtBancoDeDados->text(), QStringLiteral("/dados/TARVELO.GDB"));
        chooseFile(w.btnBuscar1, "/novo/LOJA.GDB");
        chooseFile(w.btnBuscar2, "/novo/COPIA.GDB");
        // Three dialogs were opened, yet only one name suggestion was recorded.
        QCOMPARE(scripted().suggestions, QStringList{"TARVELO.GDB"});
        QCOMPARE(w.txtBancoDeDados->text(), QStringLiteral("/novo/LOJA.GDB"));
        QCOMPARE(w.txtBackupBanco->text(), QStringLiteral("/novo/COPIA.GDB"));
        w.CheckBox1->setChecked(false);
        w.txtMinutos->setText("30");

        // Declining stores nothing and keeps the window.
        scripted().answers.push(false);
        w.btnConfirmar->click();
        QCOMPARE(scripted().texts(),
                 QStringList{"Você realmente deseja salvar estas alterações na configuração do banco de dados?\n\n"
                             "ATENÇÃO:ESTAS ALTERAÇÕES IMPLICARÃO EM MUDANÇAS NA ESTRUTURA DO SISTEMA!"});
        // Declining must leave the stored row exactly as setConfig wrote it.
        QCOMPARE(configRow(), (QVariantList{"/dados/TARVELO.GDB", "/copias/TARVELO.GDB", "SIM", 45}));
        QVERIFY(w.isVisible());
        QCOMPARE(end.count(), 0);

        scripted().clear();
        scripted().answers.push(true);
        w.btnConfirmar->click();
        // An unchecked box is stored as "NAO" and the minutes text "30" as the integer 30.
        QCOMPARE(configRow(), (QVariantList{"/novo/LOJA.GDB", "/novo/COPIA.GDB", "NAO", 30}));
        QCOMPARE(scripted().last(), QStringLiteral("Alterações realizadas, o sistema será fechado para que as novas "
                                                   "alterações sejam aplicadas, abra-o novamente em seguida."));
        QCOMPARE(end.count(), 1);
        // Saving also closes the window and emits programEndRequested exactly once.
        QVERIFY(!w.isVisible());
    }

    void settingsEmptyColumns()
    {
        TestDatabase db;
        // Null path and interval columns, and "sim" in lower case, which must leave the box
        // unchecked; so only the exact stored text "SIM" counts as switched on.
        setConfig(QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QString>()), "sim",
                  QVariant(QMetaType::fromType<int>()));
        TFBancoDeDados w;
        w.show();
        QVERIFY(!w.CheckBox1->isChecked());
        // A null interval shows as an empty field, not as 0.
        QCOMPARE(w.txtMinutos->text(), QString());
        QCOMPARE(w.txtBancoDeDados->text(), QString());
    }

    // Accepted minutes run from 0 to 10080, the minutes in a week. Each row breaks the rule in one
    // way: no number, a non-integer, below 0, one minute above the limit, a decimal comma, or a
    // value beyond a 32-bit int.
    void settingsRefuseMinutes_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::newRow("empty") << "";
        QTest::newRow("text") << "abc";
        QTest::newRow("negative") << "-1";
        QTest::newRow("over a week") << "10081";
        QTest::newRow("fraction") << "1,5";
        QTest::newRow("too big for an integer") << "99999999999";
    }

    void settingsRefuseMinutes()
    {
        QFETCH(QString, minutes);
        TestDatabase db;
        setConfig("/a.GDB", "/b.GDB", "SIM", 45);
        TFBancoDeDados w;
        QSignalSpy end(&w, &TFBancoDeDados::programEndRequested);
        w.show();
        w.CheckBox1->setChecked(false); // refused even when the backup is switched off
        w.txtMinutos->setText(minutes);
        // Queued only so that an unexpected confirmation would not block. A single message is
        // expected, so the question is never asked and this answer stays unused.
        scripted().answers.push(true);
        w.btnConfirmar->click();
        // The refusal comes before any confirmation question: exactly one information box is
        // shown.
        QCOMPARE(scripted().shown.size(), size_t(1));
        QCOMPARE(scripted().shown[0].kind, ScriptedDialogs::Shown::Information);
        QVERIFY(scripted().last().contains("de 0 a 10080"));
        QCOMPARE(configRow(), (QVariantList{"/a.GDB", "/b.GDB", "SIM", 45}));
        QVERIFY(w.isVisible());
        QCOMPARE(end.count(), 0);
    }

    void settingsCancel()
    {
        TestDatabase db;
        setConfig("/a.GDB", "/b.GDB", "SIM", 45);
        TFBancoDeDados w;
        w.show();
        w.txtMinutos->setText("5");
        // Cancel closes without any message and without saving the changed minutes.
        w.btnCancelar->click();
        QVERIFY(!w.isVisible());
        QVERIFY(scripted().shown.empty());
        QCOMPARE(configRow(), (QVariantList{"/a.GDB", "/b.GDB", "SIM", 45}));
    }

    // ------------------------------------------------------------ backup window

    void backupWindowChoices()
    {
        TestDatabase db;
        setConfig("/a.GDB", "/copias/B.GDB", "NAO", 45);
        TFBackup w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Realizar / Restaurar Backup"));
        QCOMPARE(w.size(), QSize(366, 376));
        // The backup path starts from LOCAL_BACKUP_BANCO; the other two fields start empty.
        QCOMPARE(w.txtCaminhoRealizar->text(), QStringLiteral("/copias/B.GDB"));
        QVERIFY(w.txtCaminhoRestaurar->text().isEmpty() && w.txtPara->text().isEmpty());
        // All three paths can be set only through the browse buttons.
        for (QLineEdit *e : {w.txtCaminhoRealizar, w.txtCaminhoRestaurar, w.txtPara})
            QVERIFY(e->isReadOnly() && !e->isEnabled());

        chooseFile(w.btnBuscar1, "/x/um.GDB");
        // The cancelled dialog for the restore target consumes one queued name and changes
        // nothing.
        chooseFile(w.btnPara, QString()); // cancelled: nothing changes
        chooseFile(w.btnBuscar2, "/x/dois.GDB");
        chooseFile(w.btnPara, "/x/tres.GDB");
        QCOMPARE(w.txtCaminhoRealizar->text(), QStringLiteral("/x/um.GDB"));
        QCOMPARE(w.txtCaminhoRestaurar->text(), QStringLiteral("/x/dois.GDB"));
        QCOMPARE(w.txtPara->text(), QStringLiteral("/x/tres.GDB"));
        // The dialog proposes the last name chosen, "TARVELO.GDB" at first.
        QCOMPARE(scripted().suggestions, (QStringList{"TARVELO.GDB", "/x/um.GDB", "/x/dois.GDB"}));
        // Replacing the restore target is asked by the restore itself: its dialog asks nothing.
        QCOMPARE(scripted().overwriteAsked, (std::vector<bool>{true, false, false}));
        // Sair hides the window.
        w.btnSair->click();
        QVERIFY(!w.isVisible());
    }

    // Twenty backups of the connected database while another connection writes: each
    // copy validates and holds every row committed before it started.
    void backupWhileAnotherConnectionWrites()
    {
        TestDatabase db;
        const QString target = db.folder() + "COPIA.GDB";
        // The highest code whose insert has returned. Codes run 1, 2, 3…, so every code up to this
        // value is in the table.
        std::atomic<int> committed{0};
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            PrivateConnection w(db.businessPath(), kPassword);
            // If the writer cannot connect or an insert fails, it stops silently; the check after
            // join then fails because too few rows were committed.
            if (!w.open().isEmpty())
                return;
            for (int code = 1; !stop; ++code) {
                if (!w.exec(QStringLiteral("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (%1, 'G')").arg(code)).isEmpty())
                    return;
                committed = code;
            }
        });
        TFBackup w;
        w.show();
        chooseFile(w.btnBuscar1, target);
        for (int i = 0; i < 20; ++i) {
            // Read before the click, so every row up to this code was committed before the copy
            // started and must be in it.
            const int before = committed;
            scripted().clear();
            w.btnRealizar->click();
            QCOMPARE(scripted().texts(), QStringList{"Backup Realizado com Sucesso!"});
            // DatabaseCheck::validate returns an empty string for a good file, and the same
            // convention holds for every empty reason below.
            QCOMPARE(DatabaseCheck::validate(target), QString());
            // With before = 12, codes 1 to 12 must all be present: the count must be 12, while
            // rows committed later may or may not be in the copy.
            QCOMPARE(countIn(target, QStringLiteral("SELECT COUNT(*) FROM TGRUPO WHERE CODIGO <= %1").arg(before)), before);
        }
        stop = true;
        writer.join();
        // More than 20 rows shows that the writer ran alongside the backups and was not blocked by
        // them.
        QVERIFY2(committed > 20, "the writer kept writing during the backups");
        // No temporary file is left beside the target once the backups are done.
        QVERIFY(!QFile::exists(DatabaseBackup::temporaryName(target)));
    }

    void backupFailuresLeaveTargetAlone_data()
    {
        QTest::addColumn<QString>("source");  // "" : the connected database
        QTest::addColumn<QString>("target");  // relative to the test folder unless absolute
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty target") << "" << "" << "nenhum arquivo de destino";
        QTest::newRow("missing folder") << "" << "falta/COPIA.GDB" << "não existe";
        QTest::newRow("target is a folder") << "" << "pasta" << "é uma pasta";
        QTest::newRow("target is the database") << "" << "TARVELO.GDB" << "próprio banco de dados";
        QTest::newRow("missing source") << "SUMIU.GDB" << "COPIA.GDB" << "não existe";
        QTest::newRow("source not a database") << "texto.txt" << "COPIA.GDB" << "não pode ser lido como banco de dados";
        // A source in host/port:path form is kept as written; the message must mention a server.
        QTest::newRow("source on a server") << "127.0.0.1/3063:/srv/TARVELO.GDB" << "COPIA.GDB" << "servidor";
        // A copy that opens and reads normally; only the validation of the copy finds it.
        QTest::newRow("damaged source") << "QUEBRADO.GDB" << "COPIA.GDB" << "não passou na verificação";
    }

    void backupFailuresLeaveTargetAlone()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, reason);
        TestDatabase db;
        db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (5, 'CINCO')");
        QDir(db.folder()).mkdir("pasta");
        writeFile(db.folder() + "texto.txt", "isto não é um banco de dados\n");
        const QString good = db.folder() + "COPIA.GDB";
        // A good backup made first, so the test can prove that a failed backup never touches an
        // existing copy.
        QCOMPARE(DatabaseBackup::backup(db.businessPath(), good, kPassword).reason, QString());
        const QByteArray before = digest(good), live = digest(db.businessPath());
        // Relative targets are placed in the test folder; an empty target stays empty.
        if (!target.isEmpty() && !QDir::isAbsolutePath(target))
            target = db.folder() + target;
        // The damaged source is the good copy with one record chain broken.
        if (source == "QUEBRADO.GDB") {
            const QByteArray broken = brokenRecordChain(readFile(good), groupsRelation());
            QVERIFY(!broken.isEmpty());
            writeFile(db.folder() + source, broken);
        }
        // A source containing ':' is left as written, since it names a server. Any other name is
        // placed in the test folder and the program's connection is pointed at it, so the window
        // backs up that file.
        if (!source.isEmpty()) {
            if (!source.contains(':'))
                source = db.folder() + source;
            DM->SQLConnection1->setParams(source, "SYSDBA", kPassword);
        } else {
            source = db.businessPath();
        }
        TFBackup w;
        w.show();
        if (!target.isEmpty())
            chooseFile(w.btnBuscar1, target);
        else
            w.txtCaminhoRealizar->clear();
        w.btnRealizar->click();
        // Exactly one message: the error. No success text may follow.
        QCOMPARE(scripted().shown.size(), size_t(1));
        QVERIFY2(scripted().last().startsWith(copyError(source, target)), qPrintable(scripted().last()));
        QVERIFY2(scripted().last().contains(reason, Qt::CaseInsensitive), qPrintable(scripted().last()));
        // The earlier good copy keeps every byte.
        QCOMPARE(digest(good), before);
        // The live database is compared only when it was the source; otherwise the window was
        // pointed at another file.
        if (source == db.businessPath())
            QCOMPARE(digest(db.businessPath()), live);
        // With no target chosen, the temporary name is checked for the good copy instead.
        QVERIFY(!QFile::exists(DatabaseBackup::temporaryName(target.isEmpty() ? good : target)));
    }

    // The database's own disk is full: BEGIN BACKUP cannot make its delta file. The backup
    // says the disk is full, leaves no delta file, and works once there is space again.
    void backupOnFullDisk()
    {
        SmallDisk disk;
        // The test is skipped when the small disk cannot be set up here, with the reason it gave.
        if (!disk.reason().isEmpty())
            QSKIP(qPrintable(disk.reason()));
        disk.fill(0);
        const QString file = disk.database();
        QTemporaryDir targets;
        const QString target = targets.path() + "/COPIA.GDB";
        const auto outcome = DatabaseBackup::backup(file, target, kPassword);
        QCOMPARE(int(outcome.kind), int(DatabaseBackup::Outcome::Failed));
        QVERIFY2(outcome.reason.contains("Não há espaço em disco"), qPrintable(outcome.reason));
        QVERIFY2(!outcome.reason.contains("Concurrent"), qPrintable(outcome.reason));
        // A failed attempt leaves no delta file beside the database and no target.
        QVERIFY(!QFile::exists(file + ".delta"));
        QVERIFY(!QFile::exists(target));

        // Once space is free again, the same call succeeds and cleans up after itself.
        disk.free();
        QCOMPARE(DatabaseBackup::backup(file, target, kPassword).reason, QString());
        QVERIFY(!QFile::exists(file + ".delta"));
        QVERIFY(QFile::exists(target));
    }

    void backupReplacesExistingFile()
    {
        TestDatabase db;
        const QString target = db.folder() + "COPIA.GDB";
        // A target that is not a database at all must be replaced whole.
        writeFile(target, "copia antiga");
        db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (7, 'SETE')");
        TFBackup w;
        w.show();
        chooseFile(w.btnBuscar1, target);
        w.btnRealizar->click();
        QCOMPARE(scripted().texts(), QStringList{"Backup Realizado com Sucesso!"});
        // The new copy holds the row inserted just before the backup.
        QCOMPARE(countIn(target, "SELECT COUNT(*) FROM TGRUPO WHERE CODIGO = 7"), 1);
        // An empty result means the header of the replaced file reads as a database.
        QCOMPARE(DatabaseFile::readHeader(target), QString());
        // The chosen target is not written back to the settings.
        QVERIFY(configRow().value(1).isNull());
    }

    // The copy runs on a thread of its own: the window keeps being served, shows the
    // step, keeps the wait cursor and refuses to close; a scheduled backup that holds the
    // lock is waited for.
    void backupRunsAsideWhileWindowWaits()
    {
        TestDatabase db;
        const QString target = db.folder() + "COPIA.GDB";
        TFBackup w;
        w.show();
        chooseFile(w.btnBuscar1, target);
        // A scheduled backup running: holds the lock until told, 5 s at most.
        std::atomic<bool> held{false}, release{false};
        // Stands in for the scheduled backup by holding the same lock the window's backup waits
        // for.
        std::thread scheduled([&] {
            std::lock_guard<std::mutex> one(DatabaseBackup::exclusive());
            held = true;
            // At most 500 sleeps of 10 ms, so about 5 s, and sooner once release is set.
            for (int i = 0; i < 500 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        // Waits until the lock is really held, so the click always finds it taken and has to wait.
        while (!held)
            std::this_thread::yield();
        // Seen while the copy waits; checked once the lock is let go (a failed check in
        // here would leave the copy waiting for ever).
        bool busy = false, waitCursor = false, buttonsOff = false, stayedOpen = false, nothingYet = false;
        QString step;
        // Fires only if the window keeps serving events while the copy waits, which the checks of
        // busy and step then prove.
        QTimer::singleShot(200, [&] {
            busy = w.ocupado();
            step = w.txtAndamento->text();
            waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            buttonsOff = !w.btnSair->isEnabled() && !w.btnRealizar->isEnabled() && !w.btnRestaurar->isEnabled();
            // Both close() and Escape are tried; the window must ignore them while busy.
            w.close();
            QTest::keyClick(&w, Qt::Key_Escape);
            stayedOpen = w.isVisible();
            nothingYet = !QFile::exists(target);
            release = true;
        });
        QStringList steps;
        QTimer watch;
        // Records each distinct progress text, sampled every 5 ms, to show that the verification
        // step was displayed.
        connect(&watch, &QTimer::timeout, &w, [&] {
            const QString t = w.txtAndamento->text();
            if (!t.isEmpty() && (steps.isEmpty() || steps.last() != t))
                steps << t;
        });
        watch.start(5);
        // The click returns only when the copy has finished; the timers above fire while it runs.
        w.btnRealizar->click();
        watch.stop();
        // The thread has ended by now because the timer set release; joining makes sure the lock
        // is free.
        scheduled.join();
        QVERIFY(busy);
        QCOMPARE(step, QStringLiteral("Aguardando o backup automático terminar..."));
        QVERIFY(waitCursor);
        QVERIFY(buttonsOff);
        QVERIFY(stayedOpen);
        QVERIFY(nothingYet);
        QCOMPARE(scripted().texts(), QStringList{"Backup Realizado com Sucesso!"});
        QVERIFY2(steps.contains("Verificando a cópia..."), qPrintable(steps.join(" | ")));
        // After the copy the busy flag, the Sair button and the cursor are all back to normal.
        QVERIFY(!w.ocupado());
        QVERIFY(w.btnSair->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(DatabaseCheck::validate(target), QString());
    }

    // ------------------------------------------------------------ restore

    void restoreGoodBackup()
    {
        TestDatabase db;
        const QString backup = db.folder() + "COPIA.GDB";
        QCOMPARE(DatabaseBackup::backup(db.businessPath(), backup, kPassword).reason, QString());
        // A row added after the backup: a successful restore must take it away again.
        db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (9, 'DEPOIS DO BACKUP')");
        // The side connection would keep the live file open and block the restore.
        closeTestSide();
        // With the extra row counted, the restored data must show exactly one fewer group.
        const int groupsBefore = groupsThroughProgram();

        TFBackup w;
        QSignalSpy end(&w, &TFBackup::programEndRequested);
        QStringList started;
        bool freeWhenStarted = false;
        // Replaces the program restart so that it can be recorded instead of launched. It also
        // notes whether both program connections were closed at that moment, which is when the
        // restored file must be free.
        w.iniciarPrograma = [&](const QString &program, const QString &) {
            started << program;
            freeWhenStarted = !DM->SQLConnection1->isOpen() && !DM->SQLConnection2->isOpen();
            return true;
        };
        w.show();
        chooseFile(w.btnBuscar2, backup);
        chooseFile(w.btnPara, db.businessPath());
        // Answers yes to the restore confirmation.
        scripted().answers.push(true);
        w.btnRestaurar->click();
        QCOMPARE(scripted().texts(),
                 (QStringList{"Você realmente deseja restaurar o backup\n\nTODOS OS DADOS CONTIDOS SERÃO SUBSTITUÍDOS "
                              "PELO ARQUIVO DE BACKUP!",
                              "Backup Restaurado com Sucesso! A Aplicação será fechado para atualizar os dados."}));
        QCOMPARE(end.count(), 1);
        // The program starts again on the restored data, finding both databases free.
        QCOMPARE(started, QStringList{QCoreApplication::applicationFilePath()});
        QVERIFY(freeWhenStarted);
        // The restore closed the connection, so it is reopened before counting.
        DM->SQLConnection1->ensureOpen();
        QCOMPARE(groupsThroughProgram(), groupsBefore - 1);

        // The replaced database is kept beside it under a timestamped name; exactly one such file
        // must exist.
        const QStringList kept = QDir(db.folder()).entryList({"TARVELO_antes_da_restauracao_*.GDB"});
        QCOMPARE(kept.size(), 1);
        // The name carries the date and time, for example
        // TARVELO_antes_da_restauracao_2024-05-17_14-03-09.GDB.
        QVERIFY(QRegularExpression("^TARVELO_antes_da_restauracao_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.GDB$")
                    .match(kept[0])
                    .hasMatch());
        // The kept file is the database as it was before the restore, still holding row 9.
        QCOMPARE(countIn(db.folder() + kept[0], "SELECT COUNT(*) FROM TGRUPO WHERE CODIGO = 9"), 1);
        // The backup file itself is still present with content after it has been restored.
        QCOMPARE(digest(backup).isEmpty(), false);
        QVERIFY(!QFile::exists(DatabaseBackup::temporaryName(db.businessPath())));
    }

    void restoreRefusesWhatIsNotABackup_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text file") << "text" << "não é um banco de dados";
        QTest::newRow("cut on a page boundary") << "truncated" << "danificado ou incompleto";
        QTest::newRow("cut inside a page") << "cut" << "incompleto";
        QTest::newRow("flipped bytes in a data page") << "corrupted" << "danificado ou incompleto";
        // gfix ends with 0 here too: only its report tells the error.
        QTest::newRow("broken record chain") << "chain" << "verificação";
        QTest::newRow("another schema") << "schema" << "faltam as tabelas";
        QTest::newRow("folder") << "folder" << "pasta";
        QTest::newRow("missing file") << "missing" << "não existe";
        QTest::newRow("nothing chosen") << "none" << "nenhum arquivo de backup";
    }

    void restoreRefusesWhatIsNotABackup()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestDatabase db;
        db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (5, 'CINCO')");
        const QString good = db.folder() + "BOA.GDB";
        QCOMPARE(DatabaseBackup::backup(db.businessPath(), good, kPassword).reason, QString());
        const QByteArray bytes = readFile(good);
        // Page size used to cut the file on page boundaries.
        const int page = 8192;
        QString source = db.folder() + "ORIGEM.GDB";
        if (kind == "text") {
            // 2000 text lines, so the file is large enough but has no database header.
            writeFile(source, QByteArray("linha de texto\n").repeated(2000));
        } else if (kind == "truncated") {
            // Keeps half of the pages, rounded down to whole pages: 11 pages (90112 bytes) give
            // 11/2 = 5 pages, 40960 bytes.
            writeFile(source, bytes.left((bytes.size() / page / 2) * page));
        } else if (kind == "cut") {
            // Drops the last 1000 bytes, leaving the last page incomplete.
            writeFile(source, bytes.left(bytes.size() - 1000));
        } else if (kind == "corrupted") {
            QByteArray broken = bytes;
            int flipped = 0;
            // Inverts bytes 200 to 1199 of each data page, leaving the header and the other pages
            // intact.
            for (int p = 1; p * page < broken.size(); ++p) {
                if (broken[p * page] != 5) // data pages only
                    continue;
                for (int i = 200; i < 1200; ++i)
                    broken[p * page + i] = char(~broken[p * page + i]);
                ++flipped;
            }
            // At least one data page must have been changed, or the row would test nothing.
            QVERIFY(flipped > 0);
            writeFile(source, broken);
        } else if (kind == "chain") {
            const QByteArray broken = brokenRecordChain(bytes, groupsRelation());
            QVERIFY(!broken.isEmpty());
            writeFile(source, broken);
        } else if (kind == "schema") {
            // A database with another schema, copied from the settings template and made writable
            // for the owner.
            QFile::copy(TestDatabase::settingsTemplate(), source);
            QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
        } else if (kind == "folder") {
            // A folder under the name the user would choose.
            QDir(db.folder()).mkdir("ORIGEM.GDB");
        } else if (kind == "none") {
            // With no source the browse dialog for the source is never opened.
            source.clear();
        }
        closeTestSide();
        // The target is a database nobody has open, so its bytes can be compared; the
        // program's own connection is closed and reopened all the same.
        const QString target = db.folder() + "DESTINO.GDB";
        // The target is a copy of the good backup, not the live database.
        QVERIFY(QFile::copy(good, target));
        const QByteArray targetBefore = digest(target);
        // For the folder, missing and none rows this is empty, and must stay empty.
        const QByteArray sourceBefore = digest(source);

        TFBackup w;
        QSignalSpy end(&w, &TFBackup::programEndRequested);
        w.show();
        if (!source.isEmpty())
            chooseFile(w.btnBuscar2, source);
        chooseFile(w.btnPara, target);
        scripted().answers.push(true);
        w.btnRestaurar->click();
        // Two messages: the confirmation, then the refusal.
        QCOMPARE(scripted().shown.size(), size_t(2));
        QVERIFY2(scripted().last().contains(reason) && scripted().last().contains("Nada foi alterado"),
                 qPrintable(scripted().last()));
        // Said of the user's file, never of the copy checked beside the target.
        QVERIFY2(source.isEmpty() || scripted().last().contains(source), qPrintable(scripted().last()));
        // The message names the user's file and never the temporary copy made beside the target.
        QVERIFY2(!scripted().last().contains(DatabaseBackup::temporaryName(target)), qPrintable(scripted().last()));
        QCOMPARE(end.count(), 0);
        QVERIFY(w.isVisible());
        QCOMPARE(digest(target), targetBefore);
        QCOMPARE(digest(source), sourceBefore);
        QVERIFY(DM->SQLConnection1->isOpen());
        // The program is back on the live database with the single row inserted at the start.
        QCOMPARE(groupsThroughProgram(), 1);
        // A refused restore makes no safety copy of the target.
        QVERIFY(QDir(db.folder()).entryList({"*antes_da_restauracao*"}).isEmpty());
        QVERIFY(!QFile::exists(DatabaseBackup::temporaryName(target)));
    }

    void restoreDeclined()
    {
        TestDatabase db;
        const QString backup = db.folder() + "COPIA.GDB";
        QCOMPARE(DatabaseBackup::backup(db.businessPath(), backup, kPassword).reason, QString());
        const QByteArray live = digest(db.businessPath());
        TFBackup w;
        w.show();
        chooseFile(w.btnBuscar2, backup);
        chooseFile(w.btnPara, db.businessPath());
        scripted().answers.push(false);
        w.btnRestaurar->click();
        // Only the question was shown; declining leaves the live file and the connection as they
        // were.
        QCOMPARE(scripted().shown.size(), size_t(1));
        QVERIFY(DM->SQLConnection1->isOpen());
        QCOMPARE(digest(db.businessPath()), live);
        QVERIFY(w.isVisible());
    }

    // ------------------------------------------------------------ scheduled backup

    void scheduledBackup_data()
    {
        QTest::addColumn<QString>("automatico");
        QTest::addColumn<bool>("copies");
        QTest::newRow("SIM") << "SIM" << true;
        QTest::newRow("NAO") << "NAO" << false;
    }

    void scheduledBackup()
    {
        QFETCH(QString, automatico);
        QFETCH(bool, copies);
        TestDatabase db;
        const QString target = db.folder() + "AGENDADO.GDB";
        // An interval of one minute; the timer is active only when the value is "SIM".
        setConfig(db.businessPath(), target, automatico, 1);
        TFMenu menu;
        menu.show();
        QCOMPARE(menu.TimerBackup->isActive(), copies);
        if (copies) {
            // Restarted with 50 ms so that the test need not wait a minute.
            menu.TimerBackup->start(50); // a short interval instead of minutes
            QTRY_VERIFY_WITH_TIMEOUT(menu.txtBackup->text().startsWith("Último backup automático: "), 20000);
            QCOMPARE(DatabaseCheck::validate(target), QString());
        } else {
            // Gives a wrongly started copy time to appear before checking that none exists.
            QTest::qWait(300);
        }
        menu.TimerBackup->stop();
        // The copy runs on a thread of its own and must end before the file is checked or the
        // database is removed.
        menu.backupAgendado->waitForFinished();
        QCOMPARE(QFile::exists(target), copies);
        // Scheduled backups report only in the status line, never in a dialog.
        QVERIFY(scripted().shown.empty()); // never a message box
        menu.hide();
    }

    void scheduledFailureShownThenRetried()
    {
        TestDatabase db;
        const QString target = db.folder() + "falta/AGENDADO.GDB";
        setConfig(db.businessPath(), target, "SIM", 1);
        TFMenu menu;
        menu.show();
        // Calls the timer's slot directly instead of waiting for the interval.
        menu.TimerBackupTimer();
        QTRY_VERIFY_WITH_TIMEOUT(menu.txtBackup->text().startsWith("Backup automático falhou em "), 20000);
        // The failure is shown in the status line with the reason that the folder does not exist.
        QVERIFY2(menu.txtBackup->text().contains("não existe"), qPrintable(menu.txtBackup->text()));
        QVERIFY(scripted().shown.empty());

        // Creating the missing folder lets the next tick succeed.
        QDir(db.folder()).mkdir("falta");
        menu.TimerBackupTimer();
        QTRY_VERIFY_WITH_TIMEOUT(menu.txtBackup->text().startsWith("Último backup automático: "), 20000);
        QVERIFY(QFile::exists(target));
        menu.hide();
    }

    void scheduledSkipsTickWhileRunning()
    {
        TestDatabase db;
        ScheduledBackup scheduled;
        QSignalSpy finished(&scheduled, &ScheduledBackup::finished);
        QVERIFY(scheduled.start(db.businessPath(), db.folder() + "A.GDB", kPassword));
        // A second start while one is running is refused with false and copies nothing.
        QVERIFY(!scheduled.start(db.businessPath(), db.folder() + "B.GDB", kPassword));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        // The argument of finished tells whether the backup succeeded.
        QVERIFY(finished[0][0].toBool());
        QVERIFY(!QFile::exists(db.folder() + "B.GDB"));
        // Once the first copy has finished, a new start is accepted again.
        QVERIFY(scheduled.start(db.businessPath(), db.folder() + "B.GDB", kPassword));
        scheduled.waitForFinished();
        QVERIFY(QFile::exists(db.folder() + "B.GDB"));
    }

    void menuOpensBothWindows()
    {
        TestDatabase db;
        // An administrator login, so both menu items are enabled.
        Session::instance().currentLogin = QStringLiteral("MASTER"); // an administrator
        TFMenu menu;
        menu.show();
        QVERIFY(menu.BancodeDados1->isEnabled());
        QVERIFY(menu.RealizarRestaurarBackup1->isEnabled());
        menu.BancodeDados1->trigger();
        menu.RealizarRestaurarBackup1->trigger();
        // The scripted dialogs record the class names of the modal windows instead of running
        // them, so the triggers return at once.
        QCOMPARE(scripted().modalWindows, (QStringList{"TFBancoDeDados", "TFBackup"}));
        menu.hide();
    }

    // ------------------------------------------------------------ crash safety

    // The backup program killed at random moments: the live database stays valid, and the
    // target is always a whole good backup, the previous one or a newer one.
    void killedDuringBackups()
    {
        TestDatabase db(false);
        const QString live = db.businessPath();
        const QString target = db.folder() + "COPIA.GDB";
        {
            // Some history, so a copy takes long enough to be interrupted.
            PrivateConnection c(live, kPassword);
            QCOMPARE(c.open(), QString());
            // 10000 clients with 300-character notes, so a backup lasts long enough to be
            // interrupted.
            QCOMPARE(c.exec("EXECUTE BLOCK AS DECLARE i INT = 0; BEGIN WHILE (i < 10000) DO BEGIN "
                            "INSERT INTO TCLIENTE (CODIGO, NOME, OBSERVACAO) VALUES (:i, 'CLIENTE ' || :i, "
                            "LPAD('', 300, 'X')); i = i + 1; END END"),
                     QString());
        }
        // lastGood is the group count of the last intact target; newer counts the kills after
        // which the target had moved forward.
        int lastGood = 0, newer = 0;
        const int kills = 24;
        for (int i = 0; i < kills; ++i) {
            QProcess helper;
            // Lock files of its own: a kill while it holds a shared engine lock must not
            // hang the other Firebird programs on the machine.
            QTemporaryDir lock;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Points the engine's lock files at a folder used only by this run.
            env.insert(QStringLiteral("FIREBIRD_LOCK"), lock.path());
            helper.setProcessEnvironment(env);
            helper.start(QStringLiteral(CRASH_HELPER_PATH), {live, target});
            QVERIFY(helper.waitForStarted());
            // Waits between 300 and 2499 ms, since bounded(2200) gives 0 to 2199.
            QTest::qWait(300 + QRandomGenerator::global()->bounded(2200));
            ::kill(pid_t(helper.processId()), SIGKILL);
            QVERIFY(helper.waitForFinished());
            QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

            QCOMPARE(DatabaseCheck::validate(live), QString());
            // Before the first completed backup there is no target yet, and nothing more to check.
            if (!QFile::exists(target))
                continue;
            QCOMPARE(DatabaseFile::readHeader(target), QString());
            QCOMPARE(DatabaseCheck::validate(target), QString());
            const int groups = groupsIn(target);
            // Each backup adds one group before copying, so the count in the target never goes
            // down. Counts 0, 3, 3, 5 pass and give newer = 2.
            QVERIFY2(groups >= lastGood, "the target went back to an older backup");
            // The comparison adds 1 when the target is newer and 0 when it is unchanged.
            newer += groups > lastGood;
            lastGood = groups;
        }
        QVERIFY2(newer > 0, "no backup was ever completed");
        // The next backup ends a backup lock a killed one left on the database.
        QCOMPARE(DatabaseBackup::backup(live, target, kPassword).reason, QString());
        // The state must read 0 afterwards, and no delta file may remain.
        QCOMPARE(countIn(live, "SELECT MON$BACKUP_STATE FROM MON$DATABASE"), 0);
        QVERIFY(!QFile::exists(live + ".delta"));
        qInfo("%d kills, the target moved forward %d times", kills, newer);
    }
};

TARVELO_TEST_MAIN(TestMaintenance)
#include "test_maintenance.moc"
