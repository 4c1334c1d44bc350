/*
 * Runs a Firebird server for tests from a private copy of the system's Firebird root inside a
 * temporary folder, with its own security database, lock folder and loopback port. start() may
 * swap the port while nothing is prepared yet, then prepare() copies the root and security
 * database once, appends the port, bind address, security path and server mode to firebird.conf,
 * and sets SYSDBA's password with isql-fb before any server runs. run() and the server process
 * both get FIREBIRD and FIREBIRD_LOCK pointing into the temporary folder, so every tool reads the
 * private configuration. As root, files are handed to the firebird user and the server runs as
 * that user through setpriv.
 */
#include "PrivateFirebirdServer.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <pwd.h>
#include <unistd.h>

namespace {
// Paths of the system install; prepare() refuses to go on when the server binary or the system
// security database is absent.
const char *const kSystemRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
const char *const kSystemSecurity = "/var/lib/firebird/3.0/system/security3.fdb";
const char *const kServer = "/usr/sbin/firebird";

// Effective uid, so a setuid run also counts as root.
bool asRoot() { return ::geteuid() == 0; }
} // namespace

// The port is picked while constructing; it is 0 when no probe port could be had, and start() may
// replace it before preparing.
PrivateFirebirdServer::PrivateFirebirdServer(QString password)
    : m_port(freePort()), m_password(std::move(password)), m_dir(QDir::tempPath() + "/tarvelo-fbserver-XXXXXX")
{
}

// A port nobody listens on now, chosen by the system.
int PrivateFirebirdServer::freePort()
{
    // Port 0 lets the system pick a free port; the probe closes when it leaves scope, so another
    // process can take the port before the server binds it, which start() checks.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

PrivateFirebirdServer::~PrivateFirebirdServer() { stop(); }

// The trailing slash lets addDatabase() append a bare file name.
QString PrivateFirebirdServer::databaseFolder() const { return m_dir.path() + "/db/"; }

QString PrivateFirebirdServer::remotePath(const QString &localPath) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(localPath);
}

bool PrivateFirebirdServer::run(const QString &program, const QStringList &args, const QByteArray &input)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The same environment the server gets, so isql-fb and cp see the private root and lock
    // folder.
    env.insert("FIREBIRD", m_dir.path() + "/root");
    env.insert("FIREBIRD_LOCK", m_dir.path() + "/lock");
    p.setProcessEnvironment(env);
    // Merged channels make the error message carry whatever the tool wrote to stderr as well.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        m_error = QStringLiteral("Não foi possível executar %1.").arg(program);
        return false;
    }
    if (!input.isEmpty())
        p.write(input);
    // Closing stdin ends isql-fb's input after the script, even when none was given.
    p.closeWriteChannel();
    // A crash, a timeout of 60 s or a non-zero exit code all count as failure.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("%1 falhou: %2").arg(program, QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

void PrivateFirebirdServer::giveToServer(const QString &path) const
{
    // Only root may change owners; otherwise the files stay with the test's user, who then also
    // runs the server.
    if (!asRoot())
        return;
    // Numeric uid:gid; without a firebird user nothing is changed.
    if (const passwd *pw = ::getpwnam("firebird"))
        QProcess::execute("chown", {"-R", QStringLiteral("%1:%2").arg(pw->pw_uid).arg(pw->pw_gid), path});
}

bool PrivateFirebirdServer::prepare()
{
    // Preparing happens once, so a stop() and start() reuses the root, the port and the databases
    // already added.
    if (m_prepared)
        return true;
    if (!m_dir.isValid() || !QFile::exists(kServer) || !QFile::exists(kSystemSecurity)) {
        m_error = QStringLiteral("O servidor Firebird (firebird3.0-server) não está instalado.");
        return false;
    }
    const QString root = m_dir.path() + "/root";
    // A real copy: the .conf files of the system root are links into /etc/firebird.
    if (!run("cp", {"-rL", kSystemRoot, root}))
        return false;
    const QString security = root + "/security3.fdb";
    // QFile::copy does not overwrite, so a security database that came along with the copied root
    // is removed first.
    QFile::remove(security);
    if (!QFile::copy(kSystemSecurity, security))
        return false;
    QFile::setPermissions(security, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    QFile conf(root + "/firebird.conf");
    if (!conf.open(QIODevice::Append)) {
        m_error = QStringLiteral("Não foi possível escrever %1.").arg(conf.fileName());
        return false;
    }
    // The leading newline keeps the first setting off the last line of the file when that line has
    // no line break.
    conf.write(QStringLiteral("\nRemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n"
                              "ServerMode = Super\n")
                   .arg(m_port)
                   .arg(security)
                   .toUtf8());
    conf.close();
    QDir().mkpath(m_dir.path() + "/lock");
    QDir().mkpath(databaseFolder());
    // SYSDBA's password in the private security database, set before the server runs.
    if (!run("isql-fb", {"-q", "-user", "SYSDBA", security},
             QStringLiteral("create or alter user SYSDBA password '%1' using plugin Srp; commit;\n")
                 .arg(QString(m_password).replace('\'', "''"))
                 .toUtf8()))
        return false;
    // Others may enter and read the folder, so a server running as the firebird user can reach the
    // root, lock and db folders beneath it.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    giveToServer(m_dir.path());
    m_prepared = true;
    return true;
}

bool PrivateFirebirdServer::portAnswers() const
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_port));
    // True as soon as anything accepts a connection within 200 ms.
    return s.waitForConnected(200);
}

bool PrivateFirebirdServer::start()
{
    if (isRunning())
        return true;
    // Taken since it was chosen: another port, before the configuration names it and
    // while no connection uses it yet.
    for (int tries = 0; !m_prepared && portAnswers() && tries < 5; ++tries)
        m_port = freePort();
    if (!prepare())
        return false;
    // Still taken after preparing: the server could not bind, so this fails instead.
    if (portAnswers()) {
        m_error = QStringLiteral("A porta %1 já está em uso.").arg(m_port);
        return false;
    }
    m_server = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FIREBIRD", m_dir.path() + "/root");
    env.insert("FIREBIRD_LOCK", m_dir.path() + "/lock");
    m_server->setProcessEnvironment(env);
    // The server's stderr shows in the test's own output.
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (asRoot() && ::getpwnam("firebird"))
        m_server->start("setpriv", {"--reuid=firebird", "--regid=firebird", "--init-groups", kServer});
    else
        m_server->start(kServer, {});
    // On failure m_server is reset, so isRunning() stays false and a later start() tries again.
    if (!m_server->waitForStarted(10000)) {
        m_error = QStringLiteral("O servidor Firebird não iniciou.");
        m_server.reset();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // Polls every 50 ms; gives up when the process has exited or 20 s have passed, stopping
    // whatever is left.
    while (!portAnswers()) {
        if (m_server->state() != QProcess::Running || waited.elapsed() > 20000) {
            m_error = QStringLiteral("O servidor Firebird não respondeu na porta %1.").arg(m_port);
            stop();
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

bool PrivateFirebirdServer::isRunning() const { return m_server && m_server->state() == QProcess::Running; }

void PrivateFirebirdServer::stop()
{
    if (!m_server)
        return;
    if (m_server->state() == QProcess::Running) {
        // SIGTERM is sometimes ignored; forced writes make a kill safe.
        m_server->terminate();
        // SIGTERM gets 10 s, then SIGKILL gets 5 s more.
        if (!m_server->waitForFinished(10000)) {
            m_server->kill();
            m_server->waitForFinished(5000);
        }
    }
    // Reset even when the process had already exited, so the next start() builds a new process.
    m_server.reset();
}

QString PrivateFirebirdServer::addDatabase(const QString &sourceFile, const QString &name)
{
    const QString target = databaseFolder() + name;
    // Removed first because QFile::copy does not replace an existing file; an existing database of
    // that name is thus replaced by the source.
    QFile::remove(target);
    QFile::copy(sourceFile, target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    // The whole folder is handed over each time, including files added earlier.
    giveToServer(databaseFolder());
    return target;
}
