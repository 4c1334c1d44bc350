/*
 * Downloads the published version text next to the executable and waits for it in a local event
 * loop. It then compares the text's first line with this program's version and, when they differ,
 * starts the updater through the replaceable iniciarPrograma. Each failure or refusal is shown to
 * the user as a message and returns false, so only a started updater returns true.
 */
#include "UpdateCheck.h"
#include "ProgramStart.h"
#include "AppPaths.h"
#include "AppSettings.h"
#include "Dialogs.h"
#include "DownloadFile.h"
#include "ProgramVersion.h"
#include <QEventLoop>
#include <QFile>

namespace {
constexpr quint64 kVersionFileMaxBytes = 64 * 1024;
}

UpdateCheck::UpdateCheck(TDownloadFile *download, QWidget *parent) : m_download(download), m_parent(parent)
{
    // By default the updater is started through ProgramStart; a test assigns another function here
    // before calling executar.
    iniciarPrograma = [](const QString &program, const QString &folder) {
        return ProgramStart::startDetached(program, folder);
    };
}

QString UpdateCheck::versionUrl()
{
    // Trailing slashes are chopped so the path is joined with exactly one, e.g. a server set as
    // "srv//" gives "srv/Tarvelo/Versao.txt".
    QString base = AppSettings::updateServer().trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/Tarvelo/Versao.txt");
}

QString UpdateCheck::firstLine(const QByteArray &text)
{
    // Single-byte text; the line ends at LF or CR LF, and nothing else is trimmed.
    QByteArray line = text.left(text.indexOf('\n') < 0 ? text.size() : text.indexOf('\n'));
    // With no LF the whole text is the line, e.g. "1.2\r\nx" gives "1.2"; spaces are kept, so "1.2
    // " would not equal "1.2".
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromLatin1(line);
}

bool UpdateCheck::executar()
{
    const QString folder = AppPaths::exeFolder();
    m_download->UrlToDownload = versionUrl();
    m_download->FileName = folder + QStringLiteral("Versao.txt");
    // The size cap is the same one the read below uses, and the whole download must end within 60
    // seconds.
    m_download->limits.maxBytes = kVersionFileMaxBytes;
    m_download->limits.totalSeconds = 60;

    // Wait for the end while the window keeps processing its events.
    QEventLoop loop;
    bool done = false, baixado = false;
    QString misuse;
    // The lambdas capture these locals by reference, which is why both connections are removed
    // before the function returns.
    auto finished = QObject::connect(m_download, &TDownloadFile::OnFinish, &loop,
                                     [&](QObject *, bool, const DownloadResult &r) {
                                         done = true;
                                         baixado = r.ok();
                                         loop.quit();
                                     });
    auto refused = QObject::connect(m_download, &TDownloadFile::OnError, &loop,
                                    [&](QObject *, TDownloadFile::ErrorCode, const QString &msg) { misuse = msg; });
    m_download->StartDownload();
    // When StartDownload already reported an error or finished before returning, the loop is
    // skipped, since a quit that came before exec would not end it.
    if (misuse.isEmpty() && !done)
        loop.exec();
    QObject::disconnect(finished);
    QObject::disconnect(refused);
    if (!misuse.isEmpty()) {
        Dialogs::instance().information(m_parent, misuse);
        return false;
    }
    if (!done)
        return false; // the program is ending: the wait was cut short

    if (!baixado) {
        Dialogs::instance().information(
            m_parent,
            QStringLiteral("Arquivo de Leitura não Baixado, cheque a Conexão com a Internet ou o Antí-Vírus/Firewall!"));
        return false;
    }
    QFile file(m_download->FileName);
    // A file that cannot be opened is compared as an empty text rather than treated as an error.
    const QString publicada = file.open(QIODevice::ReadOnly) ? firstLine(file.read(kVersionFileMaxBytes)) : QString();
    if (publicada == ProgramVersion::current()) {
        Dialogs::instance().information(m_parent, QStringLiteral("O programa Tarvelo já está atualizado!"));
        return false;
    }
    // The folder is joined to the updater's name without a separator, in the same way as
    // Versao.txt above.
    if (!iniciarPrograma(folder + updaterName(), folder)) {
        Dialogs::instance().information(
            m_parent, QStringLiteral("Não foi possível iniciar o programa de atualização (%1).").arg(updaterName()));
        return false;
    }
    return true;
}
