// Saves pictures of the updater waiting for its timer and downloading from a slow local
// server. Run it on a display (xvfb-run, see screenshots.sh) with the output folder as
// its argument.
#include "AppPaths.h"
#include "AppSettings.h"
#include "LocalHttpServer.h"
#include "Screenshots.h"
#include "UAtualizador.h"
#include "UpdateManifest.h"
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <sodium.h>

// Builds a throwaway program folder, a fresh signing key pair and a signed manifest for an 8 MB
// made-up program, then serves both from a local HTTP server that sends the program slowly. The
// settings file is pointed at that server and key and reloaded before the updater window is
// created, so the window reads the new values. One picture is saved after a second of waiting; two
// timer ticks then start the download, and a second picture is saved once the progress bar passes
// 45% or 30 seconds have gone by. Starting the program is replaced by a lambda that only reports
// success.
int main(int argc, char **argv)
{
    Screenshots::Program screenshotProgram(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Atualização Tarvelo"));
    const QString out = Screenshots::outputFolder(argc, argv);
    // The key pair and the hash below need libsodium started; if it fails the run ends with exit
    // code 1 and no pictures.
    if (sodium_init() < 0)
        return 1;

    QTemporaryDir dir;
    AppPaths::setExeFolder(dir.path());
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);

    // A made-up program of 8 MB, served slowly enough to be seen.
    QByteArray program(8 * 1024 * 1024, '\0');
    // The first 32 bytes are replaced by this 20-character marker, so the array shrinks by 12
    // bytes; the size and hash are taken afterwards and match the served bytes.
    program.replace(0, 32, "TARVELO_VERSAO=9.0.0");
    UpdateManifest m;
    m.program = QStringLiteral("PTarvelo");
    m.version = QStringLiteral("9.0.0");
    m.size = program.size();
    m.sha256 = QByteArray(32, 0);
    crypto_hash_sha256(reinterpret_cast<unsigned char *>(m.sha256.data()),
                       reinterpret_cast<const unsigned char *>(program.constData()), quint64(program.size()));
    // A day ahead, so the manifest is still valid during the run.
    m.expires = QDateTime::currentDateTimeUtc().addDays(1);
    LocalHttpServer server;
    server.setFile(QStringLiteral("/Tarvelo/Manifesto.txt"),
                   m.signedText(QByteArray(reinterpret_cast<char *>(sk), sizeof sk)));
    server.setRoute(QStringLiteral("/Tarvelo/PTarvelo"), {program, LocalHttpServer::Slow, 50, 64 * 1024});
    {
        // The settings object is scoped so its destructor writes the file before
        // AppSettings::reload reads it.
        QSettings ini(AppPaths::settingsFile(), QSettings::IniFormat);
        ini.setValue(AppSettings::kUpdateServer, server.url());
        ini.setValue(AppSettings::kUpdatePublicKey, QByteArray(reinterpret_cast<char *>(pk), sizeof pk).toBase64());
    }
    AppSettings::reload();

    auto *w = new TFAtualizador;
    w->iniciarPrograma = [](const QString &, const QString &) { return true; };
    w->show();
    QTest::qWait(1000);
    Screenshots::saveWidget(w, out, "atualizador-aguardando");
    // The first tick only counts; the download begins on the second, as the tests of the waiting
    // window check.
    w->Timer1Timer();
    w->Timer1Timer();
    // About halfway through.
    for (int i = 0; i < 600 && w->ProgressBar1->value() < program.size() * 9 / 20; ++i)
        QTest::qWait(50);
    // The loop above stops when the bar reaches 9/20 of the size (about 3.6 MB of 8 MB) or after
    // 600 waits of 50 ms, so this picture is taken even if the download stalls.
    Screenshots::saveWidget(w, out, "atualizador-baixando");
    delete w;
    QTest::qWait(300);
    return 0;
}
