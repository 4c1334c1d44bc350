/*
 * Hashes passwords with libsodium's Argon2id string format and checks typed passwords against
 * stored values. A stored value counts as a hash only when it starts with the Argon2id prefix;
 * anything else is treated as plain text, which matches() compares directly and flags so the
 * caller can re-hash it. Every libsodium call is preceded by one shared initialisation.
 */
#include "PasswordHash.h"
#include "DataError.h"
#include <sodium.h>

namespace PasswordHash {

namespace {

// At least 19 MiB and two passes: the OWASP floor for Argon2id.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19u * 1024u * 1024u;

void ensureInit()
{
    // The result is cached on the first call; sodium_init returns a negative value only on
    // failure.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw DataError(QStringLiteral("Não foi possível iniciar a biblioteca de criptografia."));
}

} // namespace

QString hash(const QString &password)
{
    ensureInit();
    const QByteArray utf8 = password.toUtf8();
    // crypto_pwhash_STRBYTES holds the whole NUL-terminated hash string.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), size_t(utf8.size()), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw DataError(QStringLiteral("Memória insuficiente para proteger a senha."));
    // The hash string is plain ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(out);
}

bool isHash(const QString &stored) { return stored.startsWith(QLatin1String("$argon2id$")); }

bool verify(const QString &password, const QString &stored)
{
    // A plain-text value is never passed to libsodium as a hash: it just fails.
    if (!isHash(stored))
        return false;
    ensureInit();
    const QByteArray utf8 = password.toUtf8();
    const QByteArray h = stored.toLatin1();
    return crypto_pwhash_str_verify(h.constData(), utf8.constData(), size_t(utf8.size())) == 0;
}

bool matches(const QString &password, const QString &stored, bool *plain)
{
    const bool isPlain = !isHash(stored);
    if (plain)
        *plain = isPlain;
    // Exact comparison, case included; callers pass the password already upper-cased.
    if (isPlain)
        return password == stored; // a row written before hashing; the caller re-hashes it
    return verify(password, stored);
}

} // namespace PasswordHash
