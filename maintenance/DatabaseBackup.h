#pragma once
#include <QDateTime>
#include <QString>
#include <functional>
#include <mutex>

// Backup and restore of a database file that may be in use. A backup is a copy taken
// under the engine's backup lock, validated, and only then put in the target's place; a
// restore accepts only a valid database of this system and keeps the file it replaces.
namespace DatabaseBackup {

struct Outcome {
    enum Kind { Done, Refused, Failed } kind = Done;
    QString reason;      // in Portuguese, when not Done
    QString safetyCopy;  // restore: where the replaced file was kept ("" when there was none)
    bool ok() const { return kind == Done; }
};

// Told the step a backup or restore is at ("Verificando a cópia"), on the thread that
// runs it.
using Steps = std::function<void(const QString &step)>;

// One backup or restore at a time in the process; whoever runs one holds this.
std::mutex &exclusive();

// Copies the database `source` to `target`, replacing it only with a good copy. The
// caller holds exclusive().
Outcome backup(const QString &source, const QString &target, const QString &password, const Steps &steps = {});

// Replaces `target` by the backup `source` after checking that it is a valid database of
// this system. Nobody may be connected to `target`. The caller holds exclusive().
Outcome restore(const QString &source, const QString &target, const QString &password,
                const QDateTime &when = QDateTime::currentDateTime(), const Steps &steps = {});

// The name the replaced file keeps beside the target: "TARVELO_antes_da_restauracao_
// 2026-12-16_13-45-02.GDB".
QString safetyCopyName(const QString &target, const QDateTime &when);

// The temporary file beside the target into which a copy is written first.
QString temporaryName(const QString &target);

} // namespace DatabaseBackup
