#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class DataError;
class NativeTransaction;
class Transaction;

// One database connection opened with exactly four parameters: Database, User_name,
// Password and SQLDialect. A failed open can be tried again later; every cache open
// does so through ensureOpen().
//
// A connection that the engine reports as lost (server stopped, network gone, disk
// full) is closed at once by failure(); the next ensureOpen() connects again, so one
// failure is reported once and the next action works on a fresh attachment.
class Connection {
public:
    explicit Connection(QString connectionName);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QString connectionName() const { return m_name; }

    // Replaces the parameter list by the four entries; disconnects first.
    void setParams(const QString &database, const QString &userName, const QString &password,
                   const QString &sqlDialect = QStringLiteral("3"));
    QString param(const QString &key) const;

    void open();          // throws DataError with a Portuguese message
    // Runs after every attach (the first one and each one after a lost connection),
    // before the attachment is used for anything else.
    void setAttachHook(std::function<void()> hook) { m_attachHook = std::move(hook); }
    // A random number of this connection object, the same across its attachments.
    qint64 sessionId() const { return m_sessionId; }
    void ensureOpen() { if (!isOpen()) open(); }
    void close();
    bool isOpen() const;

    QSqlDatabase database() const;

    // A context variable of the attachment (namespace USER_SESSION), for the database's
    // triggers: set now when connected, and again whenever the connection is opened anew
    // (a lost connection attached again). A null value removes it.
    void setUserContext(const QString &name, const QString &value);
    QString userContext(const QString &name) const;

    // Runs `work` in one transaction (a Transaction guard; see Transaction.h). Inside
    // another guard of this connection it joins that transaction. As the outermost
    // transaction, an update conflict with another workstation rolls back and runs
    // `work` again a few times after a short pause: `work` must build every statement
    // afresh and write nothing outside the database before the commit.
    void inTransaction(const std::function<void()> &work);
    bool isInTransaction() const { return m_depth > 0; }

    // The DataError for an engine failure seen on this connection: plain Portuguese for
    // the common cases with the engine's text as detail. A lost connection is closed
    // here, so the next ensureOpen() attaches again.
    DataError failure(const QSqlError &error);
    // True once after ensureOpen() attached again following a lost connection.
    bool takeReestablished();
    bool wasLost() const { return m_lost; }

    // Turns an engine error into the text the user sees.
    static QString describe(const QSqlError &error, const QString &databasePath = {});
    static bool isUpdateConflict(const QSqlError &error);
    static bool isConnectionLost(const QSqlError &error);
    static bool isConflict(const DataError &error);
    static bool isDiskFull(const QString &engineText);
    // The engine found the file damaged (a consistency check, a bugcheck, a bad page).
    static bool isDamaged(const QString &engineText);
    static QString damagedMessage(const QString &databasePath, const QString &engineText);
    bool isDamaged() const { return m_damaged; }

    // Native code given to DataError for a lost connection.
    static constexpr int kLostCode = -902;
    static constexpr int kConflictCode = -913;
    // A row another transaction held longer than the transaction's lock timeout.
    static constexpr int kLockTimeoutCode = -1002;
    // The database is damaged: the program tells it once and ends.
    static constexpr int kDamagedCode = -1003;

private:
    friend class Transaction;
    friend class NativeTransaction;
    friend class NativeRead;
    QString m_name;
    QString m_database, m_user, m_password, m_dialect;

    // Transaction state shared by nested guards.
    int m_depth = 0;
    bool m_rollbackOnly = false;
    int m_generation = 0; // changes whenever the attachment is dropped
    std::vector<std::function<void(bool committed)>> m_finishers;
    NativeTransaction *m_native = nullptr; // the open native transaction, if any
    // Statements native transactions and reads prepared on this attachment, by text:
    // prepared and described once, freed before the attachment ends (a dropped one took
    // them along).
    struct NativeStatement {
        unsigned int handle = 0;
        QByteArray input, output; // the engine's descriptions (XSQLDA), empty until asked
    };
    std::map<QString, NativeStatement> m_nativeStatements;
    unsigned int m_nativeStatementsDb = 0; // the attachment they belong to
    qint64 m_nativeWritesSchema = 0; // the schema the kept writes were prepared under
    // The long-lived read-only READ COMMITTED transaction of NativeRead, and its attachment.
    unsigned int m_readTransaction = 0;
    unsigned int m_readTransactionDb = 0;
    bool m_lost = false;
    bool m_reestablished = false;
    std::map<QString, QString> m_userContext;
    void applyUserContext(const QString &name, const QString &value);
    void renewDriver();
    bool m_damaged = false;
    qint64 m_sessionId = 0;
    std::function<void()> m_attachHook;
};
