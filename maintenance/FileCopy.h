#pragma once
#include <QString>

// File operations a backup relies on, each answering with an empty text on success or
// the reason in Portuguese.
namespace FileCopy {

// Writes every byte of `from` into `to` (created or emptied), then flushes `to` to disk.
QString copy(const QString &from, const QString &to);

// Puts `temp` in the place of `target` in one step (both in the same folder) and makes
// the change durable; `target` is never missing or half-written on the way.
QString replace(const QString &temp, const QString &target);

// Gives `path` a second name, `alias`, sharing its bytes (a copy where links are not
// possible). Used to keep the file a restore replaces.
QString keepAs(const QString &path, const QString &alias);

// True when both names lead to the same file.
bool sameFile(const QString &a, const QString &b);

// A system error number in plain Portuguese.
QString reason(int error);

} // namespace FileCopy
