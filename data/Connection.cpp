#include "Connection.h"
#include "DataError.h"
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

namespace {
constexpr int kConflictRetries = 6;
}

Connection::Connection(QString connectionName) : m_name(std::move(connectionName))
{
    QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
}

Connection::~Connection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void Connection::setParams(const QString &database, const QString &userName, const QString &password,
                           const QString &sqlDialect)
{
    close();
    m_database = database;
    m_user = userName;
    m_password = password;
    m_dialect = sqlDialect;
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    db.setDatabaseName(m_database);
    db.setUserName(m_user);
    db.setPassword(m_password);
    // The driver always speaks dialect 3; nothing else is read from anywhere.
    db.setConnectOptions(QString());
}

QString Connection::param(const QString &key) const
{
    if (key == QLatin1String("Database")) return m_database;
    if (key == QLatin1String("User_name")) return m_user;
    if (key == QLatin1String("Password")) return m_password;
    if (key == QLatin1String("SQLDialect")) return m_dialect;
    return {};
}

QSqlDatabase Connection::database() const { return QSqlDatabase::database(m_name, false); }

bool Connection::isOpen() const { return database().isOpen(); }

void Connection::open()
{
    QSqlDatabase db = database();
    if (db.isOpen())
        return;
    if (!db.isValid())
        throw DataError(QStringLiteral("O acesso a bancos Firebird não está instalado (driver QIBASE)."));
    if (!db.open())
        throw DataError(describe(db.lastError(), m_database), db.lastError().nativeErrorCode().toInt());
}

void Connection::close()
{
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
}

bool Connection::isUpdateConflict(const QSqlError &error)
{
    const QString t = error.text();
    return error.nativeErrorCode() == QLatin1String("-913") || t.contains(QLatin1String("update conflicts"))
           || t.contains(QLatin1String("deadlock"));
}

void Connection::inTransaction(const std::function<void()> &work)
{
    ensureOpen();
    QSqlDatabase db = database();
    for (int attempt = 0;; ++attempt) {
        if (!db.transaction())
            throw DataError(describe(db.lastError(), m_database));
        try {
            work();
            if (!db.commit())
                throw DataError(describe(db.lastError(), m_database));
            return;
        } catch (const DataError &e) {
            db.rollback();
            const bool conflict = e.nativeCode() == -913 || e.message().contains(QLatin1String("update conflicts"))
                                  || e.message().contains(QLatin1String("deadlock"));
            if (!conflict || attempt + 1 >= kConflictRetries)
                throw;
            QThread::msleep(5 + QRandomGenerator::global()->bounded(40));
        } catch (...) {
            db.rollback();
            throw;
        }
    }
}

QString Connection::describe(const QSqlError &error, const QString &databasePath)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (text.contains(QLatin1String("Database already opened with engine instance"))
        || (text.contains(QLatin1String("lock")) && text.contains(QLatin1String("I/O error"))))
        return QStringLiteral("O banco de dados \"%1\" já está aberto por outro programa.\n"
                              "Feche o outro programa, ou use um servidor Firebird para que várias "
                              "estações usem o mesmo banco.")
            .arg(databasePath);
    if (text.contains(QLatin1String("No such file or directory")))
        return QStringLiteral("Banco de dados não encontrado: \"%1\".").arg(databasePath);
    if (text.contains(QLatin1String("Permission denied")))
        return QStringLiteral("Sem permissão para abrir o banco de dados \"%1\".\nDetalhes: %2").arg(databasePath, text);
    if (text.contains(QLatin1String("Your user name and password are not defined")))
        return QStringLiteral("Usuário ou senha do banco de dados recusados pelo servidor (\"%1\").").arg(databasePath);
    if (text.contains(QLatin1String("violation of PRIMARY or UNIQUE KEY")))
        return QStringLiteral("Já existe um registro com esta chave.\nDetalhes: %1").arg(text);
    if (!databasePath.isEmpty() && !error.driverText().isEmpty()
        && error.driverText().contains(QLatin1String("open"), Qt::CaseInsensitive))
        return QStringLiteral("Não foi possível abrir o banco de dados \"%1\".\nDetalhes: %2").arg(databasePath, text);
    return text;
}
