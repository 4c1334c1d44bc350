#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>

// One database connection opened with exactly four parameters: Database, User_name,
// Password and SQLDialect. A failed open can be tried again later; every cache open
// does so through ensureOpen().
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
    void ensureOpen() { if (!isOpen()) open(); }
    void close();
    bool isOpen() const;

    QSqlDatabase database() const;

    // Runs `work` in one transaction; rolls back and rethrows on failure. Update
    // conflicts with another workstation are retried a few times after a short pause.
    void inTransaction(const std::function<void()> &work);

    // Turns an engine error into the text the user sees.
    static QString describe(const QSqlError &error, const QString &databasePath = {});
    static bool isUpdateConflict(const QSqlError &error);

private:
    QString m_name;
    QString m_database, m_user, m_password, m_dialect;
};
