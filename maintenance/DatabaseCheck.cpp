#include "DatabaseCheck.h"
#include "PrivateConnection.h"
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace DatabaseCheck {

namespace {

QString gfixProgram()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("gfix"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/gfix") : found;
}

// The first lines the tool printed, enough for the user to see what is wrong.
QString firstLines(const QByteArray &output)
{
    QStringList lines = QString::fromLocal8Bit(output).split(u'\n', Qt::SkipEmptyParts);
    for (QString &l : lines)
        l = l.trimmed();
    lines.removeAll(QString());
    return lines.mid(0, 3).join(QStringLiteral("; "));
}

// Runs in the checker's process before it starts. It must not inherit the files this
// program holds open: an inherited database file keeps the engine's lock on it for as long
// as the checker runs. And it ends with this program, so a killed backup leaves no
// checker behind holding the copy.
void detachChild()
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
        for (int fd = 3; fd < 65536; ++fd)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

} // namespace

QString validate(const QString &path)
{
    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.setChildProcessModifier(detachChild);
    // The embedded engine checks no password; none goes on a command line.
    gfix.start(gfixProgram(), {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-n"),
                               QStringLiteral("-user"), QStringLiteral("SYSDBA"), path});
    if (!gfix.waitForStarted(30000))
        return QStringLiteral("o verificador de bancos de dados (gfix) não pôde ser executado");
    if (!gfix.waitForFinished(-1) || gfix.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("o verificador de bancos de dados (gfix) parou antes de terminar");
    const QByteArray output = gfix.readAll();
    // Warnings alone do not make a copy unusable: a database that once went down in the
    // middle of a backup keeps page-scan warnings that matter only to incremental copies.
    static const QRegularExpression errorCount(QStringLiteral("errors\\s*:\\s*([0-9]+)"));
    bool errors = gfix.exitCode() != 0 || output.contains("corrupt");
    for (auto it = errorCount.globalMatch(QString::fromLocal8Bit(output)); it.hasNext();)
        errors |= it.next().captured(1).toInt() > 0;
    if (errors)
        return QStringLiteral("a verificação do banco de dados encontrou erros (%1)")
            .arg(firstLines(output).isEmpty() ? QStringLiteral("código %1").arg(gfix.exitCode()) : firstLines(output));
    return {};
}

QString businessTables(const QString &path, const QString &password)
{
    static const QStringList expected = {
        QStringLiteral("TFORNECEDOR"), QStringLiteral("TPRODUTO"),     QStringLiteral("TGRUPO"),
        QStringLiteral("TSUBGRUPO"),   QStringLiteral("TMOVIMENTACAO"), QStringLiteral("TUSUARIO"),
        QStringLiteral("TVERSAO"),     QStringLiteral("TCLIENTE"),     QStringLiteral("TEMPRESA"),
        QStringLiteral("CENTRO_CUSTO"),
    };
    PrivateConnection db(path, password);
    QString failed = db.open();
    if (!failed.isEmpty())
        return QStringLiteral("o banco de dados não abre: %1").arg(failed);
    QStringList present;
    failed = db.strings(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                                       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
                        &present);
    if (!failed.isEmpty())
        return failed;
    QStringList missing;
    for (const QString &t : expected)
        if (!present.contains(t))
            missing << t;
    if (!missing.isEmpty())
        return QStringLiteral("não é um banco de dados do Tarvelo (faltam as tabelas %1)")
            .arg(missing.join(QStringLiteral(", ")));
    return {};
}

} // namespace DatabaseCheck
