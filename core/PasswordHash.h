#pragma once
#include <QString>

// Salted Argon2id hashes of account passwords (libsodium's crypto_pwhash_str format).
// Callers pass the text exactly as it is to be compared: logins and passwords are
// upper-cased before they get here.
namespace PasswordHash {

// Longest password accepted, counted on the upper-cased text. The column holds the hash,
// whatever the password's length.
inline constexpr int kMaxLength = 64;

QString hash(const QString &password);          // throws DataError when libsodium fails
bool verify(const QString &password, const QString &stored);
bool isHash(const QString &stored);             // an Argon2id string rather than plain text

// Checks a typed password against what TUSUARIO.SENHA holds: a hash, or plain text in
// databases from before hashing. `plain` tells which case matched.
bool matches(const QString &password, const QString &stored, bool *plain = nullptr);

} // namespace PasswordHash
