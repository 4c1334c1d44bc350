#pragma once
#include <QString>

class Connection;
class TableCache;

// Rules about the accounts of TUSUARIO that more than one window needs.
namespace Accounts {

inline const QString kAdministrator = QStringLiteral("ADMINISTRADOR");
inline const QString kUser = QStringLiteral("USUARIO");

// Replaces every password still stored as plain text (databases from before hashing, an
// old backup restored) by its hash, all in one transaction. Returns how many rows changed.
int hashPlainPasswords(Connection *connection);

// Checks the typed password (already upper-cased) against the current row of the users
// cache. A row that still holds plain text and matches is re-hashed and written at once.
bool checkCurrent(TableCache *usuarios, const QString &password);

// Finds the login (upper-cased) in the users cache and checks its password as
// checkCurrent() does. An unknown login costs a hash check too, so that neither the
// answer nor its time tells a wrong login from a wrong password.
bool checkLogin(TableCache *usuarios, const QString &login, const QString &password);

// A Portuguese refusal for a new password (already upper-cased), or empty when it is fine.
QString passwordProblem(const QString &password);

// True when another row than `exceptLogin` already uses `login` in the database.
bool loginTaken(Connection *connection, const QString &login, const QString &exceptLogin = {});

// Whether `login` (compared upper-cased) is an administrator in the database now.
bool isAdministrator(Connection *connection, const QString &login);

// Administrators in the database other than `exceptLogin`.
int otherAdministrators(Connection *connection, const QString &exceptLogin);

// Leaves the users cache in browsing state: an earlier refused post may have left a row
// in editing, and every later move would try to post it again.
void dropPendingEdit(TableCache *usuarios);

} // namespace Accounts
