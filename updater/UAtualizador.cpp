/*
 * Drives a whole update in one window. A 3-second timer starts the work on its second tick. The
 * work downloads the manifest beside the program under a ".novo" name, and DownloadFile1Finish
 * passes control by m_fase to manifestoBaixado or programaBaixado. manifestoBaixado checks the
 * signature, fields and version, then downloads the program capped at the manifest's size.
 * programaBaixado checks size and hash and hands the file to ProgramInstaller. Every path ends in
 * concluir, which reports, restarts the main program and closes. m_ocupado stays true from the
 * first download to concluir and blocks closing.
 */
#include "UAtualizador.h"
#include "ProgramStart.h"
#include "AppPaths.h"
#include "AppSettings.h"
#include "Dialogs.h"
#include "DownloadFile.h"
#include "Formats.h"
#include "ProgramInstaller.h"
#include "ProgramVersion.h"
#include "VersionNumber.h"
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>

namespace {

const QString kManifest = QStringLiteral("Manifesto.txt");
const QString kUntouched = QStringLiteral(" O programa instalado não foi alterado.");
// This limit caps both the manifest download and how much of the downloaded file is read.
constexpr quint64 kManifestMaxBytes = 64 * 1024;

QString waitText() { return QStringLiteral("Aguarde a Atualização do Sistema..."); }

// Returns at most kManifestMaxBytes, or empty when the file cannot be opened. Empty text carries
// no signature line, so read() reports NotSigned.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(kManifestMaxBytes) : QByteArray();
}

} // namespace

TFAtualizador::TFAtualizador(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FAtualizador"));
    setWindowTitle(QStringLiteral("Atualização Tarvelo"));
    setFixedSize(430, 110);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 16);
    Label1 = new QLabel(waitText(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont font(QStringLiteral("Arial"), 11);
    font.setBold(true);
    font.setItalic(true);
    Label1->setFont(font);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setMinimum(0);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);

    DownloadFile1 = new TDownloadFile(this);
    DownloadFile1->setObjectName(QStringLiteral("DownloadFile1"));
    connect(DownloadFile1, &TDownloadFile::OnProgress, this, &TFAtualizador::DownloadFile1Progress);
    connect(DownloadFile1, &TDownloadFile::OnFinish, this, &TFAtualizador::DownloadFile1Finish);

    // The default starter; iniciarPrograma is public, so it can be swapped before the timer fires.
    iniciarPrograma = [](const QString &program, const QString &folder) {
        return ProgramStart::startDetached(program, folder);
    };

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, &TFAtualizador::Timer1Timer);
    // Counters are reset before the timer starts, so the first tick always counts as 1.
    FormCreate();
    Timer1->start();

    // The window is centred only after its fixed size is set, because rect() is used for the
    // offset.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFAtualizador::FormCreate()
{
    m_contador = 0;
    m_iniciar = false;
}

// 50 gives "50.00". 0.5 gives "0.50", then ".50". The dot then becomes Formats::locale()'s decimal
// point, for example ",50" with a comma locale.
QString TFAtualizador::percentText(double percent)
{
    // "###.00": two decimals, no leading zero, the regional decimal separator.
    QString s = QString::number(percent, 'f', 2);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    return s.replace(QLatin1Char('.'), Formats::locale().decimalPoint());
}

// Tick 1 does nothing. Tick 2, about 6 s after construction, starts the download. Later ticks
// reset m_iniciar, so a later call to iniciar_download returns at once.
void TFAtualizador::Timer1Timer()
{
    ++m_contador;
    if (m_contador == 2) {
        m_iniciar = true;
        iniciar_download();
    } else {
        m_iniciar = false;
    }
}

QString TFAtualizador::url(const QString &path) const
{
    QString base = AppSettings::updateServer().trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/Tarvelo/") + path;
}

void TFAtualizador::iniciar_download()
{
    if (!m_iniciar)
        return;
    // Set before the transfer starts, so closeEvent refuses to close from this point on.
    m_ocupado = true;
    m_pasta = AppPaths::exeFolder();
    m_fase = Fase::Manifesto;
    baixar(kManifest, kManifest + QStringLiteral(".novo"), kManifestMaxBytes);
}

void TFAtualizador::baixar(const QString &path, const QString &file, quint64 maxBytes)
{
    DownloadFile1->UrlToDownload = url(path);
    DownloadFile1->FileName = m_pasta + file;
    DownloadFile1->limits.maxBytes = maxBytes;
    DownloadFile1->StartDownload();
}

// The file size is in 32-bit bytes, but the bar holds int. Above INT_MAX both values are shifted
// down by 10: 3 GiB (3221225472) shows as 3145728. The percentage is taken from the shifted bar
// values.
void TFAtualizador::DownloadFile1Progress(QObject *, quint32 ReceivedBytes, quint32 CalculatedFileSize)
{
    m_ocupado = true;
    // The bar counts in int; large files count in KiB.
    const int shift = CalculatedFileSize > quint32(INT_MAX) ? 10 : 0;
    ProgressBar1->setMaximum(int(CalculatedFileSize >> shift));
    ProgressBar1->setValue(int(std::min(ReceivedBytes, CalculatedFileSize) >> shift));
    if (ProgressBar1->maximum() > 0) {
        m_porcentagem = double(ProgressBar1->value()) / ProgressBar1->maximum() * 100;
        Label1->setText(waitText() + QLatin1Char(' ') + percentText(m_porcentagem) + QLatin1Char('%'));
    } else {
        // No size yet: the bar runs as a busy indicator and the label counts megabytes.
        Label1->setText(waitText() + QLatin1Char(' ')
                        + Formats::locale().toString(ReceivedBytes / 1048576.0, 'f', 1) + QStringLiteral(" MB"));
    }
}

// A failed transfer in either phase ends in recusar, so nothing is installed.
void TFAtualizador::DownloadFile1Finish(QObject *, bool, const DownloadResult &Result)
{
    if (!Result.ok()) {
        recusar(QStringLiteral("A atualização não foi baixada. ") + Result.message());
        return;
    }
    if (m_fase == Fase::Manifesto)
        manifestoBaixado();
    else
        programaBaixado();
}

void TFAtualizador::manifestoBaixado()
{
    // The downloaded manifest is deleted right after it is read, whatever the outcome.
    const QString file = m_pasta + kManifest + QStringLiteral(".novo");
    const QByteArray text = readFile(file);
    QFile::remove(file);
    // The configured key must decode to exactly 32 bytes; any other text gives an empty key, which
    // read() reports as NoKey.
    const QByteArray key = UpdateManifest::decodeKey(AppSettings::updatePublicKey(), 32);
    UpdateManifest m;
    switch (UpdateManifest::read(text, key, programName(), QDateTime::currentDateTimeUtc(), &m)) {
    case UpdateManifest::Valid:
        break;
    case UpdateManifest::NoKey:
        recusar(QStringLiteral("A chave pública do publicador não está configurada (Atualizacao/ChavePublica em "
                               "Tarvelo.ini); sem ela nenhuma atualização pode ser conferida."));
        return;
    case UpdateManifest::NotSigned:
    case UpdateManifest::BadSignature:
        recusar(QStringLiteral("A atualização publicada não foi assinada pelo publicador do Tarvelo e foi recusada."));
        return;
    case UpdateManifest::Malformed:
    case UpdateManifest::WrongProgram:
        recusar(QStringLiteral("O manifesto da atualização publicada é inválido e foi recusado."));
        return;
    case UpdateManifest::Expired:
        recusar(QStringLiteral("A publicação da atualização expirou e foi recusada; o publicador precisa "
                               "publicá-la de novo."));
        return;
    }
    // A published version equal to the installed one is refused, as is an older one: 2.1.0 against
    // 2.1.0 compares to 0. When no installed version is found, only the published version's format
    // is checked.
    const QString installed = ProgramVersion::ofFile(m_pasta + programName());
    if (!VersionNumber::isValid(m.version)
        || (!installed.isEmpty() && VersionNumber::compare(m.version, installed) <= 0)) {
        recusar(QStringLiteral("A versão publicada (%1) não é mais nova que a instalada (%2); a atualização foi "
                               "recusada.")
                    .arg(m.version, installed));
        return;
    }
    m_manifesto = m;
    m_fase = Fase::Programa;
    // The manifest's size caps the program download.
    baixar(programName(), programName() + QStringLiteral(".novo"), quint64(m.size));
}

void TFAtualizador::programaBaixado()
{
    const QString file = m_pasta + programName() + QStringLiteral(".novo");
    // The file must match both the signed size and the signed hash. A failed hash read returns
    // empty, which never equals the 32-byte signed hash.
    if (QFileInfo(file).size() != m_manifesto.size || fileSha256(file) != m_manifesto.sha256) {
        QFile::remove(file);
        recusar(QStringLiteral("O programa baixado não confere com a assinatura do publicador (foi alterado ou "
                               "chegou incompleto) e foi recusado."));
        return;
    }
    const QString erro = ProgramInstaller::install(file, m_pasta + programName());
    if (!erro.isEmpty()) {
        QFile::remove(file);
        recusar(QStringLiteral("Não foi possível substituir o programa instalado: %1.").arg(erro));
        return;
    }
    concluir(QStringLiteral("Atualização Concluída com Sucesso!"), true);
}

void TFAtualizador::recusar(const QString &motivo) { concluir(motivo + kUntouched, false); }

// m_ocupado is cleared first, so the close() below is accepted. The main program is started again
// whether the update succeeded or not.
void TFAtualizador::concluir(const QString &mensagem, bool sucesso)
{
    m_ocupado = false;
    if (sucesso)
        Dialogs::instance().success(this, mensagem);
    else
        Dialogs::instance().warning(this, mensagem);
    iniciarPrograma(m_pasta + programName(), m_pasta);
    close();
}

void TFAtualizador::closeEvent(QCloseEvent *event)
{
    // Refused without a word while a transfer runs.
    if (m_ocupado) {
        event->ignore();
        return;
    }
    event->accept();
    // Closing this window ends the updater.
    QCoreApplication::quit(); // its one window: closing it ends the updater
}
