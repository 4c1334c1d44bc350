#include "DatabaseBackup.h"
#include "DatabaseCheck.h"
#include "DatabaseFile.h"
#include "FileCopy.h"
#include "FirebirdEnvironment.h"
#include "PrivateConnection.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

namespace DatabaseBackup {

namespace {

Outcome refused(const QString &reason) { return {Outcome::Refused, reason, {}}; }
Outcome failed(const QString &reason) { return {Outcome::Failed, reason, {}}; }

void tell(const Steps &steps, const QString &step)
{
    if (steps)
        steps(step);
}

QString serverReason()
{
    return QStringLiteral("o banco de dados está em um servidor Firebird; os backups dele são feitos na "
                          "máquina do servidor (com nbackup ou gbak agendados lá)");
}

// Removes the temporary copy unless it was put in place.
class TemporaryFile {
public:
    explicit TemporaryFile(QString path) : m_path(std::move(path)) {}
    ~TemporaryFile()
    {
        if (!m_kept)
            QFile::remove(m_path);
    }
    const QString &path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

QString checkTargetFolder(const QString &target)
{
    const QFileInfo info(target);
    if (info.isDir())
        return QStringLiteral("o destino é uma pasta; escolha um nome de arquivo");
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("a pasta \"%1\" não existe").arg(QDir::toNativeSeparators(info.absolutePath()));
    return {};
}

// Copies the database file while the engine keeps it unchanged: from BEGIN BACKUP on,
// every write goes to a separate delta file until END BACKUP merges it back.
QString copyUnderBackupLock(const QString &source, const QString &copy, PrivateConnection &db)
{
    QString problem;
    QVariant state;
    problem = db.scalar(QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE"), &state);
    if (!problem.isEmpty())
        return problem;
    auto begin = [&db] { return db.exec(QStringLiteral("ALTER DATABASE BEGIN BACKUP")); };
    auto end = [&db] { return db.exec(QStringLiteral("ALTER DATABASE END BACKUP")); };
    // A backup killed half-way can leave the lock in effect (state not normal) without
    // the engine's record of it, or the record without the lock, since the two change in
    // separate steps. Either way the lock is ended first; only one backup runs at a time.
    if (state.toInt() != 0 && !end().isEmpty() && begin().isEmpty())
        end(); // recorded again, so that it can be ended
    problem = begin();
    if (!problem.isEmpty() && end().isEmpty())
        problem = begin(); // a record without the lock, now cleared
    if (!problem.isEmpty())
        return QStringLiteral("o banco de dados não pôde ser preparado para a cópia: %1").arg(problem);
    const QString copied = FileCopy::copy(source, copy);
    const QString ended = db.exec(QStringLiteral("ALTER DATABASE END BACKUP"));
    if (!copied.isEmpty())
        return copied;
    if (!ended.isEmpty())
        return QStringLiteral("o banco de dados não pôde sair do modo de cópia: %1").arg(ended);
    return DatabaseFile::clearBackupState(copy);
}

// The copy under the engine's backup lock, and afterwards no delta file left behind: a
// BEGIN BACKUP refused half-way (a full disk) can leave an empty one that the engine,
// back in its normal state, never uses again.
QString copyConsistently(const QString &source, const QString &copy, const QString &password)
{
    PrivateConnection db(source, password);
    if (const QString problem = db.open(); !problem.isEmpty())
        return problem;
    const QString result = copyUnderBackupLock(source, copy, db);
    QVariant state;
    const QString delta = source + QStringLiteral(".delta");
    if (db.scalar(QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE"), &state).isEmpty() && state.toInt() == 0
        && QFileInfo::exists(delta))
        QFile::remove(delta);
    return result;
}

} // namespace

std::mutex &exclusive()
{
    static std::mutex m;
    return m;
}

QString temporaryName(const QString &target) { return QFileInfo(target).absoluteFilePath() + QStringLiteral(".copia-em-andamento"); }

QString safetyCopyName(const QString &target, const QDateTime &when)
{
    const QFileInfo info(target);
    const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    QString name = QStringLiteral("%1/%2_antes_da_restauracao_%3%4").arg(info.absolutePath(), info.completeBaseName(), stamp, suffix);
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QStringLiteral("%1/%2_antes_da_restauracao_%3_%4%5")
                   .arg(info.absolutePath(), info.completeBaseName(), stamp)
                   .arg(n)
                   .arg(suffix);
    return name;
}

Outcome backup(const QString &source, const QString &target, const QString &password, const Steps &steps)
{
    if (FirebirdEnvironment::isRemotePath(source))
        return refused(serverReason());
    if (target.trimmed().isEmpty())
        return refused(QStringLiteral("nenhum arquivo de destino foi escolhido"));
    const QFileInfo src(source);
    if (!src.exists())
        return refused(QStringLiteral("o banco de dados \"%1\" não existe").arg(source));
    if (!src.isFile())
        return refused(QStringLiteral("\"%1\" não é um arquivo").arg(source));
    QString problem = checkTargetFolder(target);
    if (!problem.isEmpty())
        return refused(problem);
    if (FileCopy::sameFile(source, target))
        return refused(QStringLiteral("o destino é o próprio banco de dados"));

    TemporaryFile copy(temporaryName(target));
    tell(steps, QStringLiteral("Copiando o banco de dados..."));
    problem = copyConsistently(source, copy.path(), password);
    if (!problem.isEmpty())
        return failed(problem);
    tell(steps, QStringLiteral("Verificando a cópia..."));
    problem = DatabaseCheck::validate(copy.path());
    if (!problem.isEmpty())
        return failed(QStringLiteral("a cópia não passou na verificação: %1").arg(problem));
    tell(steps, QStringLiteral("Gravando o backup..."));
    problem = FileCopy::replace(copy.path(), target);
    if (!problem.isEmpty())
        return failed(problem);
    copy.keep();
    return {};
}

Outcome restore(const QString &source, const QString &target, const QString &password, const QDateTime &when,
                const Steps &steps)
{
    if (FirebirdEnvironment::isRemotePath(source) || FirebirdEnvironment::isRemotePath(target))
        return refused(serverReason());
    if (source.trimmed().isEmpty())
        return refused(QStringLiteral("nenhum arquivo de backup foi escolhido"));
    if (target.trimmed().isEmpty())
        return refused(QStringLiteral("nenhum arquivo de destino foi escolhido"));
    QString problem = DatabaseFile::readHeader(source);
    if (!problem.isEmpty())
        return refused(problem);
    problem = checkTargetFolder(target);
    if (!problem.isEmpty())
        return refused(problem);
    if (FileCopy::sameFile(source, target))
        return refused(QStringLiteral("o backup e o destino são o mesmo arquivo"));

    // Everything is checked on a copy beside the target, so the backup itself is never
    // touched and the target changes only in one final step.
    TemporaryFile copy(temporaryName(target));
    tell(steps, QStringLiteral("Copiando o backup..."));
    problem = FileCopy::copy(source, copy.path());
    if (!problem.isEmpty())
        return failed(problem);
    problem = DatabaseFile::clearBackupState(copy.path());
    if (!problem.isEmpty())
        return failed(problem);
    tell(steps, QStringLiteral("Verificando o backup..."));
    // The engine's own words are English and name the copy beside the target: the user
    // is told in Portuguese about the file they chose.
    problem = DatabaseCheck::validate(copy.path());
    if (!problem.isEmpty())
        return refused(QStringLiteral("o arquivo está danificado ou incompleto e não passou na verificação do banco "
                                      "de dados"));
    problem = DatabaseCheck::businessTables(copy.path(), password);
    if (problem.contains(copy.path()) || problem.startsWith(QLatin1String("o banco de dados não abre")))
        return refused(QStringLiteral("o arquivo não abre como banco de dados (está danificado ou incompleto)"));
    if (!problem.isEmpty())
        return refused(problem);

    tell(steps, QStringLiteral("Substituindo o banco de dados..."));
    Outcome done;
    if (QFileInfo::exists(target)) {
        done.safetyCopy = safetyCopyName(target, when);
        problem = FileCopy::keepAs(target, done.safetyCopy);
        if (!problem.isEmpty())
            return failed(QStringLiteral("não foi possível guardar uma cópia de segurança do arquivo atual: %1").arg(problem));
    }
    problem = FileCopy::replace(copy.path(), target);
    if (!problem.isEmpty()) {
        if (!done.safetyCopy.isEmpty())
            QFile::remove(done.safetyCopy);
        return failed(problem);
    }
    copy.keep();
    return done;
}

} // namespace DatabaseBackup
