#include "Connection.h"
#include "DataError.h"
#include "Transaction.h"
#include <QRandomGenerator>
#include <QThread>
#include <utility>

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
    if (m_lost) {
        m_lost = false;
        m_reestablished = true;
    }
}

void Connection::close()
{
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
    ++m_generation;
    m_depth = 0;
    m_rollbackOnly = false;
}

bool Connection::takeReestablished() { return std::exchange(m_reestablished, false); }

bool Connection::isUpdateConflict(const QSqlError &error)
{
    const QString t = error.text();
    return error.nativeErrorCode() == QLatin1String("-913") || t.contains(QLatin1String("update conflicts"))
           || t.contains(QLatin1String("deadlock"));
}

bool Connection::isConflict(const DataError &e)
{
    return e.nativeCode() == kConflictCode || e.message().contains(QLatin1String("update conflicts"))
           || e.message().contains(QLatin1String("deadlock"));
}

bool Connection::isConnectionLost(const QSqlError &error)
{
    static const char *const signs[] = {
        "Error writing data to the connection", "Error reading data from the connection", "connection shutdown",
        "connection lost", "Connection lost", "Unable to complete network request", "Connection shutdown",
        "connection is not active", "invalid database handle", "Error while trying to write to file",
        "database shutdown"};
    const QString t = error.text();
    for (const char *s : signs)
        if (t.contains(QLatin1String(s), Qt::CaseInsensitive))
            return true;
    return false;
}

void Connection::inTransaction(const std::function<void()> &work)
{
    Transaction::run(this, [&](Transaction &) { work(); });
}

DataError Connection::failure(const QSqlError &error)
{
    const QString engine = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (isUpdateConflict(error))
        return DataError(QStringLiteral("O registro está sendo alterado em outra estação.\nDetalhes: %1").arg(engine),
                         kConflictCode);
    const QString text = error.text();
    if (text.contains(QLatin1String("No space left on device")) || text.contains(QLatin1String("could not expand"))
        || text.contains(QLatin1String("Disk full"), Qt::CaseInsensitive)) {
        close();
        m_lost = true;
        return DataError(QStringLiteral("Não há espaço livre no disco do banco de dados: nada foi gravado.\n"
                                        "Libere espaço no disco e repita a operação.\nDetalhes: %1")
                             .arg(engine),
                         kLostCode);
    }
    if (isConnectionLost(error)) {
        close();
        m_lost = true;
        return DataError(QStringLiteral("A conexão com o banco de dados foi perdida: a operação não foi concluída.\n"
                                        "Detalhes: %1")
                             .arg(engine),
                         kLostCode);
    }
    return DataError(describe(error, m_database), error.nativeErrorCode().toInt());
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
    if (text.contains(QLatin1String("violation of FOREIGN KEY")))
        return QStringLiteral("O registro está ligado a outros registros (por exemplo, a um inventário) e não pode "
                              "ser excluído nem apontar para um registro que não existe.\nDetalhes: %1")
            .arg(text);
    if (text.contains(QLatin1String("No space left on device")))
        return QStringLiteral("Não há espaço livre no disco do banco de dados.\nDetalhes: %1").arg(text);
    if (text.contains(QLatin1String("not a valid database")) || text.contains(QLatin1String("file is not a database"))
        || text.contains(QLatin1String("database file appears corrupt")) || text.contains(QLatin1String("wrong page type"))
        || text.contains(QLatin1String("unsupported on-disk structure"))
        || text.contains(QLatin1String("File size is less than expected")))
        return QStringLiteral("O arquivo \"%1\" não pode ser lido como banco de dados (arquivo danificado ou de "
                              "outro tipo).\nDetalhes: %2")
            .arg(databasePath, text);
    if (isConnectionLost(error))
        return QStringLiteral("A conexão com o banco de dados foi perdida.\nDetalhes: %1").arg(text);
    if (!databasePath.isEmpty() && !error.driverText().isEmpty()
        && error.driverText().contains(QLatin1String("open"), Qt::CaseInsensitive))
        return QStringLiteral("Não foi possível abrir o banco de dados \"%1\".\nDetalhes: %2").arg(databasePath, text);
    return text;
}
