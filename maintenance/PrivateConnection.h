#pragma once
#include <QSqlDatabase>
#include <QString>

// A connection of its own to one database file, for the thread that creates it (a Qt
// SQL connection belongs to one thread). Closed and forgotten when it goes out of scope.
class PrivateConnection {
public:
    PrivateConnection(const QString &path, const QString &password);
    ~PrivateConnection();
    PrivateConnection(const PrivateConnection &) = delete;
    PrivateConnection &operator=(const PrivateConnection &) = delete;

    // Each answers an empty text on success, else the engine's reason in Portuguese.
    QString open();
    QString exec(const QString &sql);
    QString scalar(const QString &sql, QVariant *value);
    QString strings(const QString &sql, QStringList *values);

private:
    QString m_name, m_path;
};
