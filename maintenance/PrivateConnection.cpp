/*
 * Runs statements through one connection with a name of its own, turning each DataError into its
 * message so callers test for an empty text to know it succeeded.
 */
#include "PrivateConnection.h"
#include "Command.h"
#include "DataError.h"
#include "Transaction.h"
#include <QAtomicInt>
#include <QSqlQuery>

namespace {
// Shared by every instance on any thread; the atomic increment gives each connection a distinct
// name.
QAtomicInt g_serial;
}

PrivateConnection::PrivateConnection(const QString &path, const QString &password)
    : m_connection(QStringLiteral("tarvelo-maintenance-%1").arg(g_serial.fetchAndAddRelaxed(1)))
{
    m_connection.setParams(path, QStringLiteral("SYSDBA"), password);
}

QString PrivateConnection::open()
{
    try {
        m_connection.open();
    } catch (const DataError &e) {
        return e.message();
    }
    return {};
}

QString PrivateConnection::exec(const QString &sql)
{
    try {
        // Taken as written: a block's own variables (":i") are not parameters here.
        Transaction t(&m_connection);
        QSqlQuery q(m_connection.database());
        // A failing statement throws before commit(), so the transaction is never committed in
        // that case.
        if (!q.exec(sql))
            throw m_connection.failure(q.lastError());
        t.commit();
    } catch (const DataError &e) {
        return e.message();
    }
    return {};
}

// *value is assigned only when the query answers, so on failure the caller's value stays as it
// was.
QString PrivateConnection::scalar(const QString &sql, QVariant *value)
{
    try {
        *value = Query(&m_connection, {sql}).scalar();
    } catch (const DataError &e) {
        return e.message();
    }
    return {};
}

QString PrivateConnection::strings(const QString &sql, QStringList *values)
{
    try {
        QSqlQuery q = Query(&m_connection, {sql}).exec();
        // Cleared only after the query ran, so a failed query leaves the caller's list untouched;
        // each row adds its first column without surrounding spaces.
        values->clear();
        while (q.next())
            values->append(q.value(0).toString().trimmed());
    } catch (const DataError &e) {
        return e.message();
    }
    return {};
}
