#pragma once
#include <QString>

// Prepares the embedded Firebird engine for this process before the first connection.
namespace FirebirdEnvironment {

// The engine keeps its lock files in /tmp/firebird, a folder that belongs to whoever
// created it first; another user would then be refused. When that folder is not ours to
// use, lock files go to a private folder of this user. The engine still opens a database
// file for one process at a time, so no database is ever shared through two lock folders.
// Returns the folder chosen (empty when the default is fine).
QString prepareLockFolder();

// True when the path names a database on a Firebird server ("host:/path", "host/port:path").
bool isRemotePath(const QString &path);

} // namespace FirebirdEnvironment
