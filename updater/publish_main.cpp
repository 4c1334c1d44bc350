// The publisher's tool: makes the signing key pair once and writes the files of a
// release for the update server (Versao.txt, the program, the signed Manifesto.txt).
#include "ProgramVersion.h"
#include "UpdateManifest.h"
#include "VersionNumber.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <sodium.h>

namespace {

// Prints the message with the tool's prefix to stderr and returns exit status 1, so callers can
// return its result straight from main.
int fail(const QString &text)
{
    std::fprintf(stderr, "tarvelo_publish: %s\n", qPrintable(text));
    return 1;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so an open failure
// or short write leaves any earlier file at that path untouched. A failure to set permissions also
// returns false.
bool writeFile(const QString &path, const QByteArray &data, QFileDevice::Permissions perms)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return false;
    if (!f.commit())
        return false;
    return QFile::setPermissions(path, perms);
}

// kPrivate gives read and write to the owner only; kPublic adds read for group and others.
const QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions kPublic = kPrivate | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// A key pair is generated only while the secret key file is absent, so running this again never
// replaces an existing key. Either way it prints the public key file as stored on disk.
int makeKeys(const QString &folder)
{
    const QString secretPath = folder + "/publicador.chave", publicPath = folder + "/publicador.pub";
    if (!QFile::exists(secretPath)) {
        if (!QDir().mkpath(folder))
            return fail("não foi possível criar " + folder);
        // The execute bit lets the owner enter the folder. The result of this call is not checked.
        QFile::setPermissions(folder, kPrivate | QFileDevice::ExeOwner);
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        // Both keys are stored as base64 text followed by a newline, the form that decodeKey reads
        // back.
        const QByteArray secret = QByteArray(reinterpret_cast<char *>(sk), sizeof sk).toBase64() + "\n";
        const QByteArray pub = QByteArray(reinterpret_cast<char *>(pk), sizeof pk).toBase64() + "\n";
        // Clears the raw secret key bytes from the stack once their base64 copy exists.
        sodium_memzero(sk, sizeof sk);
        if (!writeFile(secretPath, secret, kPrivate) || !writeFile(publicPath, pub, kPublic))
            return fail("não foi possível gravar as chaves em " + folder);
    }
    QFile pub(publicPath);
    if (!pub.open(QIODevice::ReadOnly))
        return fail("falta " + publicPath);
    std::printf("%s", pub.readAll().constData());
    return 0;
}

int publish(const QString &secretPath, const QString &program, const QString &out, int days)
{
    QFile keyFile(secretPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        return fail("não foi possível ler a chave privada " + secretPath);
    // decodeKey returns empty for malformed text, and publishing stops before any file is written.
    const QByteArray secret = UpdateManifest::decodeKey(QString::fromLatin1(keyFile.readAll()), crypto_sign_SECRETKEYBYTES);
    if (secret.isEmpty())
        return fail("chave privada inválida em " + secretPath);

    UpdateManifest m;
    // Only the file name, without its folder, is signed and used as the name of the copy on the
    // server.
    m.program = QFileInfo(program).fileName();
    m.version = ProgramVersion::ofFile(program);
    if (m.version.isEmpty() || !VersionNumber::isValid(m.version))
        return fail(program + " não traz a versão do programa");
    if (m.version.size() > 10)
        return fail("a versão " + m.version + " passa de 10 caracteres (TVERSAO.VERSAO)");
    m.size = QFileInfo(program).size();
    m.sha256 = fileSha256(program);
    // The expiry is counted from the current UTC time. For example, with the default of 90 days, a
    // file published now stops being accepted 90 days later.
    m.expires = QDateTime::currentDateTimeUtc().addDays(days);
    // This checks whether the hash could be read. The check comes before the output folder is
    // created or any file is written.
    if (m.sha256.isEmpty())
        return fail("não foi possível ler " + program);

    const QString folder = out + "/Tarvelo";
    QFile source(program);
    if (!QDir().mkpath(folder) || !source.open(QIODevice::ReadOnly))
        return fail("não foi possível preparar " + folder);
    // Program and manifest first, the version text last: a workstation that sees the
    // new version finds its files already in place.
    if (!writeFile(folder + "/" + m.program, source.readAll(), kPublic | QFileDevice::ExeOwner)
        || !writeFile(folder + "/Manifesto.txt", m.signedText(secret), kPublic)
        || !writeFile(folder + "/Versao.txt", m.version.toLatin1() + "\r\n", kPublic))
        return fail("não foi possível gravar os arquivos em " + folder);
    std::printf("publicado %s %s (%lld bytes), válido até %s, em %s\n", qPrintable(m.program),
                qPrintable(m.version), static_cast<long long>(m.size),
                qPrintable(m.expires.toString(Qt::ISODate)), qPrintable(folder));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // sodium_init must succeed before any crypto_sign call; a negative result means the library
    // cannot be used.
    if (sodium_init() < 0)
        return fail("libsodium não iniciou");
    const QStringList args = [&] {
        QStringList l;
        for (int i = 1; i < argc; ++i)
            l << QString::fromLocal8Bit(argv[i]);
        return l;
    }();
    if (args.size() == 2 && args[0] == "chaves")
        return makeKeys(args[1]);
    if (args.size() == 2 && args[0] == "versao") {
        const QString v = ProgramVersion::ofFile(args[1]);
        if (v.isEmpty())
            return fail(args[1] + " não traz a versão do programa");
        std::printf("%s\n", qPrintable(v));
        return 0;
    }
    // Four arguments use the default of 90 days. A fifth argument must be a positive integer, so
    // "publicar k p s 30" gives 30 days, while "0" or "abc" is rejected.
    if ((args.size() == 4 || args.size() == 5) && args[0] == "publicar") {
        bool ok = true;
        const int days = args.size() == 5 ? args[4].toInt(&ok) : 90;
        if (!ok || days <= 0)
            return fail("validade em dias inválida");
        return publish(args[1], args[2], args[3], days);
    }
    // Unrecognised arguments print the usage text and return 2, which keeps wrong usage apart from
    // the status 1 that fail returns.
    std::fprintf(stderr, "uso: tarvelo_publish chaves PASTA\n"
                         "     tarvelo_publish versao PROGRAMA\n"
                         "     tarvelo_publish publicar CHAVE_PRIVADA PROGRAMA SAIDA [DIAS]\n");
    return 2;
}
