/*
 * Stores, clears and reads the login under the connection's LOGIN user-context key; clearing
 * stores an empty string.
 */
#include "DatabaseLogin.h"
#include "Connection.h"

namespace DatabaseLogin {

void set(Connection *connection, const QString &login) { connection->setUserContext(kContext, login.toUpper()); }

void clear(Connection *connection) { connection->setUserContext(kContext, QString()); }

QString current(const Connection *connection) { return connection->userContext(kContext); }

} // namespace DatabaseLogin
