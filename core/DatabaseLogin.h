#pragma once
#include <QString>

class Connection;

// Tells the business database who is logged in, so its triggers record that login with
// every movement and every change (context variable LOGIN of the attachment, kept by the
// connection across reconnections). Set after every successful login, cleared by
// "Trocar Usuário".
namespace DatabaseLogin {
inline const QString kContext = QStringLiteral("LOGIN");
void set(Connection *connection, const QString &login); // stored upper-cased, as accounts are
void clear(Connection *connection); // nobody logged in: the triggers record the database user
QString current(const Connection *connection);
}
