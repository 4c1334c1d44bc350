/*
 * Copies, renames and links files with POSIX calls so that what it writes is on disk before it is
 * used, and turns errno values into Portuguese reasons. copy syncs the new file's data before
 * closing it. replace renames a finished temporary over the target with the target's mode and
 * owner, then syncs the folder so the rename survives a crash. keepAs gives a file a second name,
 * by hard link where it can. Each returns an empty text on success.
 */
#include "FileCopy.h"
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace FileCopy {

namespace {

QByteArray native(const QString &path) { return QFile::encodeName(path); }

// Closes the descriptor on scope exit unless release hands it back, which copy uses to check the
// result of close itself.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Lets the kernel move the bytes (as cp does); falls back to read and write where the
// file system cannot.
bool copyBytes(int in, int out, off_t size)
{
    off_t done = 0;
    while (done < size) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(size - done), 0);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n == 0)
            break; // the source ended early
        if (errno == EINTR)
            continue;
        // These errors say only that the kernel cannot copy between these files. Any other, such
        // as ENOSPC, ends the copy with errno left for the caller's message.
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return false;
        // The fallback goes on from offset done in 1 MiB reads until the source reads 0 bytes.
        std::vector<char> buffer(1 << 20);
        for (;;) {
            const ssize_t r = ::pread(in, buffer.data(), buffer.size(), done);
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                return false;
            if (r == 0)
                return true;
            // pwrite may write less than asked, so each chunk is written until all r bytes are
            // out.
            for (ssize_t w = 0; w < r;) {
                const ssize_t k = ::pwrite(out, buffer.data() + w, size_t(r - w), done + w);
                if (k < 0 && errno == EINTR)
                    continue;
                if (k < 0)
                    return false;
                w += k;
            }
            done += r;
        }
    }
    return true;
}

// The folder is synced so a new name survives a crash; a folder that will not open is skipped.
QString syncFolder(const QString &file)
{
    Fd dir(::open(native(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return {};
}

} // namespace

QString reason(int error)
{
    switch (error) {
    case ENOENT: return QStringLiteral("o arquivo ou a pasta não existe");
    case EACCES:
    case EPERM: return QStringLiteral("sem permissão de acesso");
    case ENOSPC: return QStringLiteral("não há espaço livre no disco");
    case EDQUOT: return QStringLiteral("a cota de disco do usuário acabou");
    case EISDIR: return QStringLiteral("o nome é de uma pasta");
    case ENOTDIR: return QStringLiteral("parte do caminho não é uma pasta");
    case EROFS: return QStringLiteral("o disco é somente leitura");
    case EIO: return QStringLiteral("erro de leitura ou gravação no disco");
    case ENAMETOOLONG: return QStringLiteral("o nome do arquivo é longo demais");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString copy(const QString &from, const QString &to)
{
    Fd in(::open(native(from).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return QStringLiteral("não foi possível ler \"%1\": %2").arg(from, reason(errno));
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        return reason(errno);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("\"%1\" não é um arquivo comum").arg(from);
    // O_TRUNC drops what an earlier run left under this name, and 0600 keeps the copy private
    // until replace gives it the target's mode.
    Fd out(::open(native(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (out.get() < 0)
        return QStringLiteral("não foi possível gravar \"%1\": %2").arg(to, reason(errno));
    if (!copyBytes(in.get(), out.get(), st.st_size))
        return QStringLiteral("a cópia parou no meio: %1").arg(reason(errno));
    if (::fdatasync(out.get()) != 0)
        return QStringLiteral("não foi possível gravar \"%1\" no disco: %2").arg(to, reason(errno));
    if (::close(out.release()) != 0)
        return QStringLiteral("não foi possível gravar \"%1\": %2").arg(to, reason(errno));
    return {};
}

QString replace(const QString &temp, const QString &target)
{
    // The new file keeps the permissions and owner of the one it replaces, so a database
    // shared with a server's account stays reachable for it.
    struct stat old {};
    if (::stat(native(target).constData(), &old) == 0) {
        ::chmod(native(temp).constData(), old.st_mode & 07777);
        if (::chown(native(temp).constData(), old.st_uid, old.st_gid) != 0) {
            // Only the superuser may give a file away; the permissions above still hold.
        }
    }
    // rename changes the name in one step, so the target is either the old file or the whole new
    // one; it needs both names on the same file system.
    if (::rename(native(temp).constData(), native(target).constData()) != 0)
        return QStringLiteral("não foi possível pôr a cópia no lugar de \"%1\": %2").arg(target, reason(errno));
    return syncFolder(target);
}

QString keepAs(const QString &path, const QString &alias)
{
    // A hard link keeps the file under both names without copying. If linking fails, a full copy
    // is written instead, and a partial one is removed.
    if (::link(native(path).constData(), native(alias).constData()) == 0)
        return syncFolder(alias);
    const QString failed = copy(path, alias);
    if (!failed.isEmpty()) {
        QFile::remove(alias);
        return failed;
    }
    return syncFolder(alias);
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    if (::stat(native(a).constData(), &sa) != 0 || ::stat(native(b).constData(), &sb) != 0)
        return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace FileCopy
