/*
 * Builds the backup and restore window and runs each operation through emSegundoPlano(). That
 * method disables the buttons, takes the lock a scheduled backup also holds on a worker thread,
 * and spins a local event loop so the window keeps painting the steps the worker posts. A backup
 * copies the file the main connection points at to the chosen name. A restore closes that
 * connection, replaces the chosen file and reopens it; on success it closes both connections and
 * starts the program again. Every outcome ends in a message built from the outcome's reason.
 */
#include "WaitCursor.h"
#include "UBackup.h"
#include "AppSettings.h"
#include "DataError.h"
#include "DatabaseBackup.h"
#include "Dialogs.h"
#include "MaintenanceWidgets.h"
#include "ProgramStart.h"
#include "UDM.h"
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <thread>

namespace {

// The first entry lists database files in both letter cases; the second lets any file be picked.
const QString kFilter = QStringLiteral("Banco de dados Firebird (*.GDB *.gdb *.FDB *.fdb);;Todos os arquivos (*)");

// Capitalizes the reason's first letter and adds a full stop, so "disco cheio" ends the message as
// "Disco cheio."; an empty reason leaves just ".".
QString copyError(const QString &source, const QString &target, const QString &reason)
{
    return QStringLiteral("Erro ao copiar ") + source + QStringLiteral(" para ") + target + QStringLiteral("\n")
           + reason.left(1).toUpper() + reason.mid(1) + QStringLiteral(".");
}

} // namespace

// With CustomizeWindowHint only the listed title-bar buttons appear: close and minimize, no
// maximize.
TFBackup::TFBackup(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("FBackup"));
    setWindowTitle(QStringLiteral("Realizar / Restaurar Backup"));

    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(30);
        return b;
    };
    Label1 = label("Label1", QStringLiteral("Realizar Backup para: "));
    txtCaminhoRealizar = MaintenanceWidgets::pathEdit("txtCaminhoRealizar", this);
    btnBuscar1 = MaintenanceWidgets::openButton("btnBuscar1", this);
    btnRealizar = button("btnRealizar", QStringLiteral("Realizar Backup"));
    Label2 = label("Label2", QStringLiteral("Restaurar Backup de: "));
    txtCaminhoRestaurar = MaintenanceWidgets::pathEdit("txtCaminhoRestaurar", this);
    btnBuscar2 = MaintenanceWidgets::openButton("btnBuscar2", this);
    Label3 = label("Label3", QStringLiteral("para: "));
    txtPara = MaintenanceWidgets::pathEdit("txtPara", this);
    btnPara = MaintenanceWidgets::openButton("btnPara", this);
    btnRestaurar = button("btnRestaurar", QStringLiteral("Restaurar Backup"));
    btnSair = button("btnSair", QStringLiteral("Sair"));
    txtAndamento = label("txtAndamento", QString());
    txtAndamento->setWordWrap(true);

    auto pathRow = [](QLineEdit *edit, QToolButton *open) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(edit);
        row->addWidget(open);
        return row;
    };
    auto *realizar = new QGroupBox(this);
    auto *r = new QVBoxLayout(realizar);
    r->addWidget(Label1);
    r->addLayout(pathRow(txtCaminhoRealizar, btnBuscar1));
    r->addWidget(btnRealizar);
    auto *restaurar = new QGroupBox(this);
    auto *s = new QVBoxLayout(restaurar);
    s->addWidget(Label2);
    s->addLayout(pathRow(txtCaminhoRestaurar, btnBuscar2));
    s->addWidget(Label3);
    s->addLayout(pathRow(txtPara, btnPara));
    s->addWidget(btnRestaurar);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(txtAndamento, 1);
    bottom->addWidget(btnSair);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(realizar);
    layout->addWidget(restaurar);
    layout->addStretch();
    layout->addLayout(bottom);
    // The path edits are disabled and so take no focus; only the buttons are ordered.
    setTabOrder(btnBuscar1, btnRealizar);
    setTabOrder(btnRealizar, btnBuscar2);
    setTabOrder(btnBuscar2, btnPara);
    setTabOrder(btnPara, btnRestaurar);
    setTabOrder(btnRestaurar, btnSair);

    connect(btnBuscar1, &QToolButton::clicked, this, &TFBackup::btnBuscar1Click);
    connect(btnBuscar2, &QToolButton::clicked, this, &TFBackup::btnBuscar2Click);
    connect(btnPara, &QToolButton::clicked, this, &TFBackup::btnParaClick);
    connect(btnRealizar, &QPushButton::clicked, this, &TFBackup::btnRealizarClick);
    connect(btnRestaurar, &QPushButton::clicked, this, &TFBackup::btnRestaurarClick);
    connect(btnSair, &QPushButton::clicked, this, &TFBackup::btnSairClick);

    // By default starts a detached program; a test may put a function of its own here.
    iniciarPrograma = [](const QString &program, const QString &folder) {
        return ProgramStart::startDetached(program, folder);
    };

    setFixedSize(366, 376);
}

void TFBackup::closeEvent(QCloseEvent *event)
{
    if (m_ocupado)
        event->ignore(); // a copy half done must finish (or be undone) first
    else
        QDialog::closeEvent(event);
}

void TFBackup::reject()
{
    // Esc is ignored while an operation runs, the same as the close button.
    if (!m_ocupado)
        QDialog::reject();
}

DatabaseBackup::Outcome TFBackup::emSegundoPlano(
    const std::function<DatabaseBackup::Outcome(const DatabaseBackup::Steps &)> &trabalho)
{
    // Sair is disabled too, so an operation can only be left by its end.
    const QList<QWidget *> botoes{btnBuscar1, btnRealizar, btnBuscar2, btnPara, btnRestaurar, btnSair};
    for (QWidget *b : botoes)
        b->setEnabled(false);
    m_ocupado = true;
    const WaitCursor busy; // while the copy runs
    // Shown first because the worker may wait on the lock for a running scheduled backup before
    // any step arrives.
    txtAndamento->setText(QStringLiteral("Aguardando o backup automático terminar..."));

    // A local loop keeps the window painted and handling events while this method waits, and
    // returns when the worker posts quit().
    QEventLoop loop;
    // Guards the step updates against the label being destroyed before a posted update runs.
    QPointer<QLabel> andamento = txtAndamento;
    DatabaseBackup::Outcome outcome;
    // Captures by reference: loop, outcome and trabalho stay alive because this method does not
    // return before join().
    std::thread worker([&] {
        const DatabaseBackup::Steps steps = [&](const QString &step) {
            // Steps are posted to the loop object, which lives on the window's thread, so the
            // label is only touched there; step is copied into the call.
            QMetaObject::invokeMethod(&loop, [andamento, step] {
                if (andamento)
                    andamento->setText(step);
            }, Qt::QueuedConnection);
        };
        {
            std::lock_guard<std::mutex> one(DatabaseBackup::exclusive()); // waits for a scheduled backup
            // An exception leaving the thread function would end the program, so any
            // std::exception becomes a Failed outcome carrying its text.
            try {
                outcome = trabalho(steps);
            } catch (const std::exception &e) {
                outcome = {DatabaseBackup::Outcome::Failed, QString::fromUtf8(e.what()), {}};
            }
        }
        // Posted after the lock is released; being queued, it takes effect inside loop.exec() even
        // if the work ends before exec() starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The join makes outcome, written on the worker, safe to read here.
    worker.join();

    // Any step left over is wiped, and only then does the window take commands again.
    txtAndamento->clear();
    m_ocupado = false;
    for (QWidget *b : botoes)
        b->setEnabled(true);
    return outcome;
}

void TFBackup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring from minimized, so the
    // fields are refilled only when the program shows the window.
    if (!event->spontaneous())
        FormShow();
}

// Closing and reopening rereads the settings row, so values saved meanwhile are seen.
void TFBackup::reabrirTBCONFIG()
{
    DM->TBCONFIG->close();
    DM->TBCONFIG->open();
}

void TFBackup::FormShow()
{
    reabrirTBCONFIG();
    // The backup target starts from the configured location; both restore paths start empty each
    // time.
    txtCaminhoRealizar->setText(DM->TBCONFIG->fieldByName(QStringLiteral("LOCAL_BACKUP_BANCO"))->asString());
    txtCaminhoRestaurar->clear();
    txtPara->clear();
}

// One file-name dialog for the three buttons, proposing the last name chosen. The backup
// to restore must exist, so it is chosen with an open dialog. Replacing the restore target
// is asked by the restore itself, so its dialog does not ask as well.
QString TFBackup::escolher(Escolha escolha)
{
    const QString file = escolha == Escolha::Backup
                             ? Dialogs::instance().openFileName(this, QStringLiteral("Restaurar Backup de"), kFilter)
                             : Dialogs::instance().saveFileName(this, QStringLiteral("Salvar como"), kFilter, m_ultimoArquivo,
                                                                nullptr, escolha == Escolha::CopiaNova);
    // A cancelled dialog answers empty and keeps the previous proposal.
    if (!file.isEmpty())
        m_ultimoArquivo = file;
    return file;
}

void TFBackup::btnBuscar1Click()
{
    const QString file = escolher(Escolha::CopiaNova);
    if (!file.isEmpty())
        txtCaminhoRealizar->setText(file);
}

void TFBackup::btnBuscar2Click()
{
    const QString file = escolher(Escolha::Backup);
    if (!file.isEmpty())
        txtCaminhoRestaurar->setText(file);
}

void TFBackup::btnParaClick()
{
    const QString file = escolher(Escolha::DestinoDaRestauracao);
    if (!file.isEmpty())
        txtPara->setText(file);
}

void TFBackup::btnRealizarClick()
{
    reabrirTBCONFIG();
    // The backup copies the file the main connection is set to, not the path in the configured
    // location field.
    const QString source = DM->SQLConnection1->param(QStringLiteral("Database"));
    const QString target = txtCaminhoRealizar->text();
    const QString password = AppSettings::databasePassword();
    // The work captures by reference, which holds because emSegundoPlano() returns only after the
    // worker has finished.
    const DatabaseBackup::Outcome outcome = emSegundoPlano([&](const DatabaseBackup::Steps &steps) {
        return DatabaseBackup::backup(source, target, password, steps);
    });
    if (outcome.ok())
        Dialogs::instance().information(this, QStringLiteral("Backup Realizado com Sucesso!"));
    else
        Dialogs::instance().information(this, copyError(source, target, outcome.reason));
}

void TFBackup::btnRestaurarClick()
{
    // Answering no returns before the connection is touched.
    if (!Dialogs::instance().question(this, QStringLiteral("Você realmente deseja restaurar o backup\n\n"
                                                           "TODOS OS DADOS CONTIDOS SERÃO SUBSTITUÍDOS PELO ARQUIVO DE "
                                                           "BACKUP!")))
        return;
    const QString source = txtCaminhoRestaurar->text();
    const QString target = txtPara->text();
    const QString password = AppSettings::databasePassword();
    // Nobody may work on a file while it is replaced; the connection comes back
    // whatever happens, so the program goes on after a refused or failed restore.
    DM->SQLConnection1->close();
    DatabaseBackup::Outcome outcome;
    // Whatever escapes, from rereading the settings or from the work, reopens the connection
    // before going on up.
    try {
        reabrirTBCONFIG();
        outcome = emSegundoPlano([&](const DatabaseBackup::Steps &steps) {
            // The time is read on the worker when the restore starts, after any wait for the lock.
            return DatabaseBackup::restore(source, target, password, QDateTime::currentDateTime(), steps);
        });
    } catch (...) {
        DM->SQLConnection1->ensureOpen();
        throw;
    }
    // Reopened even after success; reiniciar() closes it again before starting the program anew.
    DM->SQLConnection1->ensureOpen();

    switch (outcome.kind) {
    case DatabaseBackup::Outcome::Done:
        Dialogs::instance().information(
            this, QStringLiteral("Backup Restaurado com Sucesso! A Aplicação será fechado para atualizar os dados."));
        reiniciar();
        break;
    case DatabaseBackup::Outcome::Refused:
        // Example: source "b.gdb" and reason "arquivo inexistente" give "O arquivo b.gdb não foi
        // restaurado: arquivo inexistente." followed by "Nada foi alterado."; an empty source uses
        // the general opening instead.
        Dialogs::instance().information(
            this, (source.isEmpty() ? QStringLiteral("A restauração não foi feita")
                                    : QStringLiteral("O arquivo %1 não foi restaurado").arg(source))
                      + QStringLiteral(": %1.\nNada foi alterado.").arg(outcome.reason));
        break;
    case DatabaseBackup::Outcome::Failed:
        // Reuses the backup's failure message and adds a line saying the target file was not
        // changed.
        Dialogs::instance().information(this, copyError(source, target, outcome.reason)
                                                  + QStringLiteral("\nO arquivo de destino não foi alterado."));
        break;
    }
}

// Every window holds data read before the restore: the program starts again, as after an
// update. The databases are let go first, so the new program finds them free.
void TFBackup::reiniciar()
{
    DM->SQLConnection1->close();
    DM->SQLConnection2->close();
    // The program ends even when the new one could not be started; the user is only told to open
    // it.
    if (!iniciarPrograma(QCoreApplication::applicationFilePath(), QCoreApplication::applicationDirPath()))
        Dialogs::instance().information(
            this, QStringLiteral("O programa não pôde ser aberto novamente; abra-o em seguida para trabalhar com os "
                                 "dados restaurados."));
    // Emitted before the window closes and the application quits, so a test sees it before
    // endProgram() runs.
    emit programEndRequested();
    MaintenanceWidgets::endProgram(this);
}

// Goes through closeEvent(), so it is refused while an operation runs.
void TFBackup::btnSairClick() { close(); }
