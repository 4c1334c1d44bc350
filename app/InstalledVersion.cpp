/*
 * Records the running program's version in the TVERSAO table, inside one transaction on the
 * business connection. It reads the first stored version and inserts the program's version when
 * the table has no row. Otherwise it raises the stored version only when the program's is newer.
 * Any failed prepare or exec throws DataError out of the transaction body.
 */
#include "InstalledVersion.h"
#include "Connection.h"
#include "DataError.h"
#include "VersionNumber.h"
#include <QSqlQuery>

namespace InstalledVersion {

namespace {

// Prepares `sql` on `q`, binds `binds` positionally in list order to its `?` marks, then executes
// it; a failure at either step throws DataError with the connection's description of the error, so
// callers never check a return value.
void run(QSqlQuery &q, const QString &sql, const QVariantList &binds = {})
{
    if (!q.prepare(sql))
        throw DataError(Connection::describe(q.lastError()));
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        throw DataError(Connection::describe(q.lastError()));
}

} // namespace

bool registrar(Connection *business, const QString &programVersion)
{
    // Rejected before the database is touched: a text that is not a dotted number, or one longer
    // than 10 characters such as "1.2.3.4.5.6", returns false with no query run.
    if (!VersionNumber::isValid(programVersion) || programVersion.size() > 10)
        return false;
    bool changed = false;
    business->ensureOpen();
    business->inTransaction([&] {
        changed = false;
        QSqlQuery q(business->database());
        run(q, QStringLiteral("SELECT FIRST 1 VERSAO FROM TVERSAO"));
        // An empty table means no program has started on this database yet, so the version is
        // inserted rather than compared.
        if (!q.next()) {
            run(q, QStringLiteral("INSERT INTO TVERSAO (VERSAO, DATA_AUTALIZACAO, HORA_ATUALIZACAO) "
                                  "VALUES (?, CURRENT_DATE, CURRENT_TIME)"),
                {programVersion});
            changed = true;
            return;
        }
        const QString stored = q.value(0).toString();
        // A text that is not a dotted number cannot be compared: it stays as it is.
        if (!VersionNumber::isValid(stored) || VersionNumber::compare(programVersion, stored) <= 0)
            return;
        // Addressed by the value read: a workstation that recorded a version meanwhile wins.
        run(q, QStringLiteral("UPDATE TVERSAO SET VERSAO = ?, DATA_AUTALIZACAO = CURRENT_DATE, "
                              "HORA_ATUALIZACAO = CURRENT_TIME WHERE VERSAO = ?"),
            {programVersion, stored});
        // Zero rows affected means VERSAO no longer held `stored` when the update ran, so the
        // result stays false.
        changed = q.numRowsAffected() > 0;
    });
    return changed;
}

} // namespace InstalledVersion
