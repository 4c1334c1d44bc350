#include "ProgramInstaller.h"
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace ProgramInstaller {

QString install(const QString &newFile, const QString &installed)
{
    const QFileDevice::Permissions exec = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther;
    if (!QFile::setPermissions(newFile, exec))
        return QStringLiteral("não foi possível tornar o novo programa executável");

    // Keep the installed program under a second name: a hard link costs nothing and
    // leaves the installed name in place until the rename below.
    const QString previous = previousCopy(installed);
    if (QFile::exists(installed)) {
        QFile::remove(previous);
        const QByteArray from = QFile::encodeName(installed), to = QFile::encodeName(previous);
        if (::link(from.constData(), to.constData()) != 0 && !QFile::copy(installed, previous))
            return QStringLiteral("não foi possível guardar uma cópia do programa instalado");
    }
    const QByteArray from = QFile::encodeName(newFile), to = QFile::encodeName(installed);
    if (std::rename(from.constData(), to.constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

} // namespace ProgramInstaller
