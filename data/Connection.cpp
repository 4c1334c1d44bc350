/*
 * Wraps one named Qt QIBASE connection: it keeps the four parameters, opens lazily and recovers
 * from two failure states. After a dropped attachment (m_lost) the driver is recreated on the next
 * open. After damage (m_damaged) every later open is refused. Each new attachment gets the stored
 * user session context applied again, then the attach hook runs. failure() turns a QSqlError into
 * a DataError with a Portuguese message and a code, and for damage or a lost link it also closes
 * the connection and sets the flag that open() reads. describe() chooses the message by matching
 * engine text.
 */
#include "Connection.h"
#include "DataError.h"
#include "NativeTransaction.h"
#include "Transaction.h"
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QThread>
#include <utility>

Connection::Connection(QString connectionName) : m_name(std::move(connectionName))
{
    m_sessionId = qint64(QRandomGenerator::system()->generate64() >> 1) + 1;
    // Everything else reaches the Qt connection by this name, through
    // QSqlDatabase::database(m_name, false).
    QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
}

Connection::~Connection()
{
    {
        // Kept inside its own scope so that this handle is gone before removeDatabase, which Qt
        // expects to find unused.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        NativeTransaction::releaseStatements(this);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void Connection::setParams(const QString &database, const QString &userName, const QString &password,
                           const QString &sqlDialect)
{
    // Closing first means an open attachment never goes on under the old parameters.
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
    // Any other key yields an empty string.
    return {};
}

QSqlDatabase Connection::database() const { return QSqlDatabase::database(m_name, false); }

bool Connection::isOpen() const { return database().isOpen(); }

void Connection::open()
{
    // A no-op when already attached.
    if (isOpen())
        return;
    // A damaged database is not attached again: it was told once, and nothing goes on.
    if (m_damaged)
        throw DataError(damagedMessage(m_database, QStringLiteral("o banco de dados foi fechado por estar danificado")),
                        kDamagedCode);
    // After a dropped attachment the driver is made anew: the old one, attached again
    // after a server restart, could fail every statement with "Failed to establish a
    // connection" for as long as the program ran.
    if (m_lost)
        renewDriver();
    QSqlDatabase db = database();
    if (!db.isValid())
        throw DataError(QStringLiteral("O acesso a bancos Firebird não está instalado (driver QIBASE)."));
    if (!db.open()) {
        const QSqlError error = db.lastError();
        // The flag makes every later open() throw kDamagedCode without trying to attach again.
        if (isDamaged(error.text())) {
            m_damaged = true;
            throw DataError(damagedMessage(m_database, error.databaseText()), kDamagedCode);
        }
        throw DataError(describe(error, m_database), error.nativeErrorCode().toInt());
    }
    // A new attachment starts with no context of its own.
    for (const auto &[name, value] : m_userContext)
        applyUserContext(name, value);
    // m_lost is cleared only after a successful open and context replay; m_reestablished is then
    // reported once through takeReestablished().
    if (m_lost) {
        m_lost = false;
        m_reestablished = true;
    }
    if (m_attachHook)
        m_attachHook();
    // The hook met a dropped attachment: the caller must not go on as if attached.
    if (!isOpen())
        throw DataError(QStringLiteral("A conexão com o banco de dados foi perdida: a operação não foi concluída."),
                        kLostCode);
}

void Connection::renewDriver()
{
    // Removing and re-adding under the same name gives a fresh driver object, which has no
    // parameters, so they are copied again from the members.
    QSqlDatabase::removeDatabase(m_name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
    db.setDatabaseName(m_database);
    db.setUserName(m_user);
    db.setPassword(m_password);
    db.setConnectOptions(QString());
}

void Connection::setUserContext(const QString &name, const QString &value)
{
    // A null value drops the name from the map, so later attachments skip it, yet it is still
    // applied to the open one below.
    if (value.isNull())
        m_userContext.erase(name);
    else
        m_userContext[name] = value;
    if (isOpen())
        applyUserContext(name, value);
}

QString Connection::userContext(const QString &name) const
{
    const auto it = m_userContext.find(name);
    return it == m_userContext.end() ? QString() : it->second;
}

void Connection::applyUserContext(const QString &name, const QString &value)
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', ?, ?) FROM RDB$DATABASE"));
    q.addBindValue(name);
    // A null value is bound as a null of string type rather than as an empty string.
    q.addBindValue(value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value));
    if (!q.exec() || !q.next())
        throw failure(q.lastError());
}

void Connection::close()
{
    // The engine refuses to detach an attachment with an open transaction.
    if (m_native)
        m_native->rollback();
    NativeTransaction::releaseStatements(this); // while their attachment is still there
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
    // Counts closes, so holders of an earlier value can tell the attachment has been closed since.
    ++m_generation;
    // Any transaction ended with the attachment, so the nesting depth and the rollback-only mark
    // start over.
    m_depth = 0;
    m_rollbackOnly = false;
}

// Returns the flag and clears it, so each reconnection is reported once.
bool Connection::takeReestablished() { return std::exchange(m_reestablished, false); }

bool Connection::isUpdateConflict(const QSqlError &error)
{
    const QString t = error.text();
    // The native code is compared as text; either that code or one of the two phrases counts as a
    // conflict.
    return error.nativeErrorCode() == QLatin1String("-913") || t.contains(QLatin1String("update conflicts"))
           || t.contains(QLatin1String("deadlock"));
}

bool Connection::isConflict(const DataError &e)
{
    // Same test as isUpdateConflict, but on a DataError already built, through its code or
    // message.
    return e.nativeCode() == kConflictCode || e.message().contains(QLatin1String("update conflicts"))
           || e.message().contains(QLatin1String("deadlock"));
}

bool Connection::isConnectionLost(const QSqlError &error)
{
    // Substring matches, case-insensitive; the first sign found decides.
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

DataError Connection::failure(const QSqlError &reported)
{
    QSqlError error = reported;
    // The driver starts a statement's own transaction without looking at the outcome:
    // when the engine refused to start one (a full disk), the statement then reports a
    // missing transaction instead. Starting one here gives the real reason.
    if (error.text().contains(QLatin1String("expecting explicit transaction start")) && m_depth == 0 && isOpen()) {
        QSqlDatabase db = database();
        // If the probe starts, it is rolled back at once and the original error is kept; only a
        // failed start replaces it.
        if (db.transaction())
            db.rollback();
        else if (db.lastError().isValid())
            error = db.lastError();
    }
    // The engine's own text is preferred; the general text is used when the engine gave none.
    const QString engine = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // Checked before the conflict test, so a lock time-out gets kLockTimeoutCode and its own
    // "nothing was written" message.
    if (error.text().contains(QLatin1String("lock time-out on wait transaction")))
        return DataError(QStringLiteral("O registro está sendo alterado em outra estação; nada foi gravado. "
                                        "Tente novamente.\nDetalhes: %1")
                             .arg(engine),
                         kLockTimeoutCode);
    if (isUpdateConflict(error))
        return DataError(QStringLiteral("O registro está sendo alterado em outra estação.\nDetalhes: %1").arg(engine),
                         kConflictCode);
    const QString text = error.text();
    // Reported with kLostCode, but the connection is neither closed nor marked lost.
    if (isDiskFull(text)) // the transaction was rolled back: the connection goes on
        return DataError(QStringLiteral("Não há espaço em disco para o banco de dados: nada foi gravado.\n"
                                        "Libere espaço no disco e repita a operação.\nDetalhes: %1")
                             .arg(engine),
                         kLostCode);
    // Closing and flagging here makes any later open() refuse the database.
    if (isDamaged(text)) {
        close();
        m_damaged = true;
        return DataError(damagedMessage(m_database, engine), kDamagedCode);
    }
    // Closing and marking lost makes the next open() rebuild the driver; Command::execute reaches
    // this on its single retry outside a transaction.
    if (isConnectionLost(error)) {
        close();
        m_lost = true;
        return DataError(QStringLiteral("A conexão com o banco de dados foi perdida: a operação não foi concluída.\n"
                                        "Detalhes: %1")
                             .arg(engine),
                         kLostCode);
    }
    // The native code becomes an int; text that is not a number gives 0.
    return DataError(describe(error, m_database), error.nativeErrorCode().toInt());
}

bool Connection::isDiskFull(const QString &text)
{
    // The system's own texts come in the user's language.
    return text.contains(QLatin1String("No space left on device")) || text.contains(QLatin1String("could not expand"))
           || text.contains(QStringLiteral("Não há espaço disponível no dispositivo"))
           || text.contains(QLatin1String("Disk full"), Qt::CaseInsensitive);
}

bool Connection::isDamaged(const QString &text)
{
    static const char *const signs[] = {"consistency check", "bugcheck", "database file appears corrupt",
                                        "wrong page type"};
    for (const char *s : signs)
        if (text.contains(QLatin1String(s), Qt::CaseInsensitive))
            return true;
    return false;
}

QString Connection::damagedMessage(const QString &databasePath, const QString &engine)
{
    return QStringLiteral("O banco de dados \"%1\" está danificado e não pode mais ser usado; o programa será fechado.\n"
                          "Para voltar a trabalhar, restaure o último backup: com o programa fechado em todas as "
                          "estações, guarde o arquivo danificado com outro nome e copie o arquivo do último backup "
                          "para \"%1\" (em um servidor Firebird, restaure-o no servidor com nbackup -R ou gbak -c). "
                          "Depois abra o programa de novo.\nDetalhes: %2")
        .arg(databasePath, engine);
}

QString Connection::describe(const QSqlError &error, const QString &databasePath)
{
    // The tests run in order and the first match wins; for example, a text holding both "lock" and
    // "I/O error" is reported as a database already opened elsewhere.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const auto detail = [&](const QString &lead) { return QStringLiteral("%1\nDetalhes: %2").arg(lead, text); };
    if (text.contains(QLatin1String("Database already opened with engine instance"))
        || (text.contains(QLatin1String("lock")) && text.contains(QLatin1String("I/O error"))))
        return QStringLiteral("O banco de dados \"%1\" já está aberto por outro programa.\n"
                              "Feche o outro programa, ou use um servidor Firebird para que várias "
                              "estações usem o mesmo banco.")
            .arg(databasePath);
    if (text.contains(QLatin1String("No such file or directory"))
        || text.contains(QStringLiteral("Arquivo ou diretório inexistente")))
        return QStringLiteral("Banco de dados não encontrado: \"%1\".").arg(databasePath);
    if (text.contains(QLatin1String("Permission denied")) || text.contains(QStringLiteral("Permissão negada"))
        || text.contains(QLatin1String("no permission for read-write access"), Qt::CaseInsensitive))
        return detail(QStringLiteral("Sem permissão para gravar no banco de dados \"%1\": o usuário do programa (ou "
                                     "do servidor) precisa poder ler e gravar o arquivo e a sua pasta.")
                          .arg(databasePath));
    if (text.contains(QLatin1String("Your user name and password are not defined")))
        return QStringLiteral("Usuário ou senha do banco de dados recusados pelo servidor (\"%1\").").arg(databasePath);
    if (text.contains(QLatin1String("violation of PRIMARY or UNIQUE KEY")))
        return detail(QStringLiteral("Já existe um registro com esta chave."));
    if (text.contains(QLatin1String("violation of FOREIGN KEY")))
        return detail(QStringLiteral("O registro está ligado a outros registros (por exemplo, a um inventário) e não "
                                     "pode ser excluído nem apontar para um registro que não existe."));
    if (isDiskFull(text))
        return detail(QStringLiteral("Não há espaço em disco para o banco de dados."));
    if (isDamaged(text))
        return damagedMessage(databasePath, text);
    if (text.contains(QLatin1String("not a valid database")) || text.contains(QLatin1String("file is not a database"))
        || text.contains(QLatin1String("unsupported on-disk structure"))
        || text.contains(QLatin1String("File size is less than expected")))
        return detail(QStringLiteral("O arquivo \"%1\" não pode ser lido como banco de dados (arquivo danificado ou de "
                                     "outro tipo).")
                          .arg(databasePath));
    if (isConnectionLost(error))
        return detail(QStringLiteral("A conexão com o banco de dados foi perdida."));
    if (text.contains(QLatin1String("string right truncation")))
        return detail(QStringLiteral("Um texto é longo demais para o seu campo; nada foi gravado."));
    if (text.contains(QLatin1String("overflow"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("out of range"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("arithmetic exception"), Qt::CaseInsensitive))
        return detail(QStringLiteral("Um valor numérico ficou grande demais para ser gravado; nada foi gravado."));
    if (text.contains(QLatin1String("CHECK constraint")) || text.contains(QLatin1String("validation error")))
        return detail(QStringLiteral("Um valor está fora dos limites aceitos pelo banco de dados; nada foi gravado."));
    if (text.contains(QLatin1String("lock conflict")) || text.contains(QLatin1String("deadlock")))
        return detail(QStringLiteral("O registro está sendo alterado em outra estação. Tente novamente."));
    // A message of our own raised by the database (CREATE EXCEPTION): its own text.
    static const QRegularExpression own(QStringLiteral("exception \\d+\\s*-\\s*[A-Z0-9_$]+\\s*-\\s*(.+?)(\\s*-\\s*At |$)"));
    // From "exception 5 - E_SALDO - Saldo insuficiente - At procedure X" the capture is "Saldo
    // insuficiente", the text after the second dash, up to " - At " or the end.
    if (const auto m = own.match(text); m.hasMatch())
        return detail(m.captured(1).trimmed());
    // Used only when no engine text matched above and the driver's text mentions opening.
    if (!databasePath.isEmpty() && !error.driverText().isEmpty()
        && error.driverText().contains(QLatin1String("open"), Qt::CaseInsensitive))
        return detail(QStringLiteral("Não foi possível abrir o banco de dados \"%1\".").arg(databasePath));
    return detail(QStringLiteral("O banco de dados recusou a operação."));
}
