#include "PrivateConnection.h"
#include "Connection.h"
#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
QAtomicInt g_serial;
}

PrivateConnection::PrivateConnection(const QString &path, const QString &password)
    : m_name(QStringLiteral("tarvelo-maintenance-%1").arg(g_serial.fetchAndAddRelaxed(1))), m_path(path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
    db.setDatabaseName(path);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setPassword(password);
}

PrivateConnection::~PrivateConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QString PrivateConnection::open()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.isValid())
        return QStringLiteral("o acesso a bancos Firebird não está instalado (driver QIBASE)");
    if (!db.open())
        return Connection::describe(db.lastError(), m_path);
    return {};
}

QString PrivateConnection::exec(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    if (!q.exec(sql))
        return Connection::describe(q.lastError(), m_path);
    return {};
}

QString PrivateConnection::scalar(const QString &sql, QVariant *value)
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return Connection::describe(q.lastError(), m_path);
    *value = q.next() ? q.value(0) : QVariant();
    return {};
}

QString PrivateConnection::strings(const QString &sql, QStringList *values)
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return Connection::describe(q.lastError(), m_path);
    values->clear();
    while (q.next())
        values->append(q.value(0).toString().trimmed());
    return {};
}
