/*
 * Chooses where the embedded Firebird engine keeps its lock files, and tells server paths from
 * local database paths. prepareLockFolder keeps a FIREBIRD_LOCK that is already set. It also keeps
 * the shared default when that folder is missing or usable. Otherwise it creates a per-user folder
 * and exports it through the environment, so it must run before the first connection.
 */
#include "FirebirdEnvironment.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace FirebirdEnvironment {

static bool usable(const QString &dir)
{
    return ::access(QFile::encodeName(dir).constData(), R_OK | W_OK | X_OK) == 0;
}

QString prepareLockFolder()
{
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return qEnvironmentVariable("FIREBIRD_LOCK");
    const QString shared = QStringLiteral("/tmp/firebird");
    if (!QFileInfo::exists(shared) || usable(shared))
        return {};
    const QString own = QStringLiteral("/tmp/tarvelo-firebird-%1").arg(::getuid());
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    struct stat st {};
    // lstat does not follow a symbolic link, so a link at this path fails S_ISDIR, and a folder of
    // another user fails the uid check; the mkdir result is ignored because the folder may already
    // exist.
    if (::lstat(QFile::encodeName(own).constData(), &st) != 0 || st.st_uid != ::getuid() || !S_ISDIR(st.st_mode))
        return {}; // not ours: leave the engine to report the problem
    qputenv("FIREBIRD_LOCK", QFile::encodeName(own));
    return own;
}

bool isRemotePath(const QString &path)
{
    // "server:/path", "server/3051:/path", "127.0.0.1:C:\path"; a plain absolute path is local.
    static const QRegularExpression remote(QStringLiteral("^[A-Za-z0-9_.\\-\\[\\]]+(/[0-9A-Za-z]+)?:"));
    return !path.startsWith('/') && remote.match(path).hasMatch();
}

} // namespace FirebirdEnvironment
