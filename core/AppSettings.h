#pragma once
#include <QString>
#include <QVariant>

// The program's own settings file "Tarvelo.ini" beside the program. It is created with
// the defaults when absent, readable only by its owner since it holds the database
// password. Keys are listed in the README.
namespace AppSettings {

inline const char *kDatabasePassword = "BancoDeDados/Senha";
inline const char *kMasterInitialPassword = "Login/SenhaInicialMaster";
// Base address of the update server and the publisher's Ed25519 public key (base64).
inline const char *kUpdateServer = "Atualizacao/Servidor";
inline const char *kUpdatePublicKey = "Atualizacao/ChavePublica";

QVariant value(const char *key);
void setValue(const char *key, const QVariant &value);
QVariant defaultValue(const char *key);

inline QString databasePassword() { return value(kDatabasePassword).toString(); }
inline QString masterInitialPassword() { return value(kMasterInitialPassword).toString(); }
inline QString updateServer() { return value(kUpdateServer).toString(); }
inline QString updatePublicKey() { return value(kUpdatePublicKey).toString(); }

// Writes the file with every default when it does not exist yet; an existing one is
// made readable by its owner only.
void ensureFile();
// Forget what was read, so the next value() reads the file again.
void reload();

} // namespace AppSettings
