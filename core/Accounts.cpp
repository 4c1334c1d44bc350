/*
 * Implements the account rules over TUSUARIO: turning stored plain-text passwords into hashes,
 * checking a typed password against the users cache, and the count queries the windows ask before
 * saving. Every check goes through PasswordHash. A plain-text row is upgraded either all at once
 * by hashPlainPasswords or one at a time when checkCurrent finds it matches. The count queries
 * read the database, not the cache, so they see rows saved through other connections or windows.
 */
#include "Accounts.h"
#include "Command.h"
#include "Connection.h"
#include "PasswordHash.h"
#include "TableCache.h"
#include <QSqlQuery>
#include <utility>
#include <vector>

namespace Accounts {

int hashPlainPasswords(Connection *connection)
{
    int changed = 0;
    connection->inTransaction([&] {
        // Set to zero inside the body, so each run of the body counts from nothing.
        changed = 0;
        Query read(connection, {QStringLiteral("SELECT LOGIN, SENHA FROM TUSUARIO")});
        // Rows are collected first and the select is finished before any update, so no update runs
        // while the read's cursor is still open on the same table.
        std::vector<std::pair<QString, QString>> plain;
        QSqlQuery q = read.exec();
        while (q.next()) {
            const QString senha = q.value(1).toString();
            if (!PasswordHash::isHash(senha))
                plain.emplace_back(q.value(0).toString(), senha);
        }
        q.finish();
        Query write(connection, {QStringLiteral("UPDATE TUSUARIO SET SENHA = :senha WHERE LOGIN = :login")});
        // One update per plain row, keyed by login; changed therefore counts plain passwords
        // found, not hashes already in place.
        for (const auto &[login, senha] : plain) {
            write.setParam(QStringLiteral("senha"), PasswordHash::hash(senha));
            write.setParam(QStringLiteral("login"), login);
            write.exec();
            ++changed;
        }
    });
    return changed;
}

bool checkCurrent(TableCache *usuarios, const QString &password)
{
    Field *senha = usuarios->fieldByName(QStringLiteral("SENHA"));
    bool plain = false;
    // matches reports through plain whether the stored value was plain text; a wrong password
    // returns before anything is written.
    if (!PasswordHash::matches(password, senha->asString(), &plain))
        return false;
    if (plain) {
        // The matching plain row is replaced by its hash in the cache, posted and sent to the
        // database at once, so the plain text does not stay stored.
        senha->setValue(PasswordHash::hash(password));
        usuarios->post();
        usuarios->applyUpdates(0);
    }
    return true;
}

bool checkLogin(TableCache *usuarios, const QString &login, const QString &password)
{
    if (usuarios->locate(QStringLiteral("LOGIN"), login))
        return checkCurrent(usuarios, password);
    // Built once (static), so an unknown login pays one Argon2id verify like a known one; its
    // result is ignored and the answer is always false.
    static const QString decoy = PasswordHash::hash(QStringLiteral("SEM-CONTA"));
    PasswordHash::verify(password, decoy);
    return false;
}

QString passwordProblem(const QString &password)
{
    if (password.isEmpty())
        return QStringLiteral("A senha não pode ficar em branco. Digite a senha e repita-a.");
    // size() counts UTF-16 code units, not bytes of the UTF-8 that gets hashed.
    if (password.size() > PasswordHash::kMaxLength)
        return QStringLiteral("A senha pode ter no máximo %1 caracteres.").arg(PasswordHash::kMaxLength);
    return {};
}

bool loginTaken(Connection *connection, const QString &login, const QString &exceptLogin)
{
    // No query for an empty login or one equal to exceptLogin, so a row keeping its own login is
    // never reported as a clash.
    if (login.isEmpty() || login == exceptLogin)
        return false;
    Query q(connection, {QStringLiteral("SELECT COUNT(*) FROM TUSUARIO WHERE LOGIN = :login")});
    q.setParam(QStringLiteral("login"), login);
    return q.scalar().toInt() > 0;
}

int otherAdministrators(Connection *connection, const QString &exceptLogin)
{
    Query q(connection, {QStringLiteral("SELECT COUNT(*) FROM TUSUARIO WHERE TIPO = :tipo AND LOGIN <> :login")});
    q.setParam(QStringLiteral("tipo"), kAdministrator);
    q.setParam(QStringLiteral("login"), exceptLogin);
    return q.scalar().toInt();
}

bool isAdministrator(Connection *connection, const QString &login)
{
    Query q(connection, {QStringLiteral("SELECT COUNT(*) FROM TUSUARIO WHERE LOGIN = :login AND TIPO = :tipo")});
    // Upper-cased here because accounts are stored upper-cased, so callers may pass the login as
    // typed.
    q.setParam(QStringLiteral("login"), login.toUpper());
    q.setParam(QStringLiteral("tipo"), kAdministrator);
    return q.scalar().toInt() > 0;
}

void dropPendingEdit(TableCache *usuarios)
{
    // Only a row in editing or inserting is cancelled; a cache already browsing is left as it is.
    if (usuarios->state() == DataSetState::Edit || usuarios->state() == DataSetState::Insert)
        usuarios->cancel();
}

} // namespace Accounts
