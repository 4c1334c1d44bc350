#pragma once
#include "Connection.h"
#include <QString>
#include <QStringList>
#include <QVariant>

// A connection of its own to one database file, for the thread that creates it (a Qt
// SQL connection belongs to one thread). Closed and forgotten when it goes out of scope.
// Statements that write run in a transaction of their own, so that a refused commit (a
// full disk) is rolled back instead of staying open with its locks.
class PrivateConnection {
public:
    PrivateConnection(const QString &path, const QString &password);
    PrivateConnection(const PrivateConnection &) = delete;
    PrivateConnection &operator=(const PrivateConnection &) = delete;

    // Each answers an empty text on success, else the engine's reason in Portuguese.
    QString open();
    QString exec(const QString &sql);
    QString scalar(const QString &sql, QVariant *value);
    QString strings(const QString &sql, QStringList *values);

private:
    Connection m_connection;
};
