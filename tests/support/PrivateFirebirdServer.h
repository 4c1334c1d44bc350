#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A Firebird server of the test's own, listening on 127.0.0.1 only, for tests where
// several processes share one database. It never touches the system's server, its
// configuration or its security database: it runs from a private copy of the Firebird
// root with its own security database, lock folder and port.
//
//   PrivateFirebirdServer server;                    // on a free port of its own
//   if (!server.start())
//       QSKIP(qPrintable(server.error()));          // or QFAIL: no server package here
//   const QString file = server.addDatabase(TestDatabase::businessTemplate(), "TARVELO.GDB");
//   connection.setParams(server.remotePath(file), "SYSDBA", server.password());
//   ...
//   server.stop();   // connections see a lost server; start() brings it back
//
// The destructor stops the server (SIGTERM, then SIGKILL after 10 s) and removes every
// file. Run as root, the server runs as the user firebird, as a system install would.
class PrivateFirebirdServer {
public:
    // Listens on a port that is free when the server first starts, so two checkouts
    // testing on one machine never meet; stop() and start() keep that port.
    explicit PrivateFirebirdServer(QString password = QStringLiteral("tarvelo-test"));
    ~PrivateFirebirdServer();
    PrivateFirebirdServer(const PrivateFirebirdServer &) = delete;
    PrivateFirebirdServer &operator=(const PrivateFirebirdServer &) = delete;

    // Prepares the private root on first use, starts the server and waits until it
    // answers (at most 20 s). False with error() when it cannot.
    bool start();
    void stop();
    bool isRunning() const;
    QString error() const { return m_error; }

    int port() const { return m_port; }
    QString password() const { return m_password; }
    QString databaseFolder() const; // writable by the server; ends with '/'

    // Copies a database file into databaseFolder() under `name`, readable and writable
    // by the server; returns its local path.
    QString addDatabase(const QString &sourceFile, const QString &name);
    // "127.0.0.1/<port>:<local path>", the name a connection opens.
    QString remotePath(const QString &localPath) const;

private:
    bool prepare();
    bool run(const QString &program, const QStringList &args, const QByteArray &input = {});
    bool portAnswers() const;
    static int freePort();
    void giveToServer(const QString &path) const;

    int m_port = 0;
    QString m_password;
    QTemporaryDir m_dir;
    bool m_prepared = false;
    std::unique_ptr<QProcess> m_server;
    QString m_error;
};
