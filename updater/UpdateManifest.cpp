/*
 * Reads and writes the update manifest: "key=value" lines followed by a final "assinatura=" line.
 * That line holds a base64 Ed25519 detached signature, made with libsodium, over every byte before
 * it. signedText builds the text a publisher signs. read() checks the signature first, then parses
 * only the signed bytes. fileSha256 hashes the downloaded program so it can be compared with the
 * manifest.
 */
#include "UpdateManifest.h"
#include <QFile>
#include <QMap>
#include <sodium.h>

namespace {

const QByteArray kSignatureKey = "assinatura=";

bool sodiumReady()
{
    // Initialised once per process. sodium_init returns a negative value only on failure; a repeat
    // call returns 1, which still counts as ready.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Writes the fixed field order and format that signedText signs. read() verifies the raw bytes it
// receives, so it does not rebuild this text.
QByteArray body(const UpdateManifest &m)
{
    QByteArray b;
    b += "programa=" + m.program.toUtf8() + "\n";
    b += "versao=" + m.version.toUtf8() + "\n";
    b += "tamanho=" + QByteArray::number(m.size) + "\n";
    b += "sha256=" + m.sha256.toHex() + "\n";
    b += "expira=" + m.expires.toUTC().toString(Qt::ISODate).toUtf8() + "\n";
    return b;
}

} // namespace

QByteArray UpdateManifest::decodeKey(const QString &text, int expectedBytes)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Malformed base64 or a wrong length gives an empty key, which read() rejects as NoKey.
    if (!decoded || decoded.decoded.size() != expectedBytes)
        return {};
    return decoded.decoded;
}

QByteArray UpdateManifest::signedText(const QByteArray &secretKey) const
{
    if (!sodiumReady() || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    const QByteArray b = body(*this);
    QByteArray sig(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(b.constData()), quint64(b.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return b + kSignatureKey + sig.toBase64() + "\n";
}

UpdateManifest::Check UpdateManifest::read(const QByteArray &file, const QByteArray &publicKey,
                                           const QString &expectedProgram, const QDateTime &now,
                                           UpdateManifest *out)
{
    if (!sodiumReady() || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return NoKey;
    // The last "assinatura=" line is the split point, and `at` is the byte just after its newline.
    // The signed part therefore ends with that newline, as in signedText. If no such line is
    // found, lastIndexOf gives -1 and `at` becomes 0, which the next check reports as NotSigned.
    const qsizetype at = file.startsWith(kSignatureKey) ? 0 : file.lastIndexOf("\n" + kSignatureKey) + 1;
    if (at <= 0 && !file.startsWith(kSignatureKey))
        return NotSigned;
    const QByteArray signedPart = file.left(at);
    const QByteArray sig = QByteArray::fromBase64(file.mid(at + kSignatureKey.size()).trimmed());
    if (sig.size() != crypto_sign_BYTES
        || crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(sig.constData()),
                                       reinterpret_cast<const unsigned char *>(signedPart.constData()),
                                       quint64(signedPart.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
               != 0)
        return BadSignature;

    // Only what the signature covers is read from here on.
    QMap<QByteArray, QByteArray> fields;
    for (const QByteArray &line : signedPart.split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf('=');
        // A line with no '=', an empty key or a repeated key makes the whole manifest Malformed,
        // so a field cannot be given twice.
        if (eq <= 0 || fields.contains(line.left(eq)))
            return Malformed;
        fields.insert(line.left(eq), line.mid(eq + 1));
    }
    UpdateManifest m;
    bool sizeOk = false;
    m.program = QString::fromUtf8(fields.value("programa"));
    m.version = QString::fromUtf8(fields.value("versao"));
    m.size = fields.value("tamanho").toLongLong(&sizeOk);
    m.sha256 = QByteArray::fromHex(fields.value("sha256"));
    m.expires = QDateTime::fromString(QString::fromLatin1(fields.value("expira")), Qt::ISODate);
    // The digest is checked both as 64 hex characters and as 32 decoded bytes. The size must parse
    // and be positive, and the expiry must be a valid ISO date.
    if (m.program.isEmpty() || m.version.isEmpty() || !sizeOk || m.size <= 0 || m.sha256.size() != 32
        || fields.value("sha256").size() != 64 || !m.expires.isValid())
        return Malformed;
    if (m.program != expectedProgram)
        return WrongProgram;
    if (m.expires <= now)
        return Expired;
    *out = m;
    return Valid;
}

QByteArray fileSha256(const QString &path)
{
    if (!sodiumReady())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    // The file is mapped whole. A zero-byte file skips the mapping and hashes empty input.
    if (f.size() > 0) {
        const uchar *data = f.map(0, f.size());
        if (!data)
            return {};
        crypto_hash_sha256_update(&state, data, quint64(f.size()));
    }
    QByteArray digest(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256_final(&state, reinterpret_cast<unsigned char *>(digest.data()));
    return digest;
}
