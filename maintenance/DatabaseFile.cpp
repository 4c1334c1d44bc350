/*
 * Reads and edits a Firebird database file's first page with POSIX calls, without the engine.
 * readHeader checks the first 64 bytes for page type, page size, on-disk version and a whole
 * number of pages. clearBackupState rewrites only the two flag bytes at kFlagsOffset and leaves
 * the rest of the file as it was.
 */
#include "DatabaseFile.h"
#include "FileCopy.h"
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace DatabaseFile {

namespace {

// Reads two bytes as little-endian: 0x00 0x10 give 0x1000, that is 4096.
quint16 le16(const unsigned char *p) { return quint16(p[0] | (p[1] << 8)); }

// Closes the descriptor on every return path and leaves a failed open's -1 alone.
struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

QString readHeader(const QString &path, Header *header)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("o arquivo não existe");
    if (info.isDir())
        return QStringLiteral("é uma pasta, não um arquivo");
    Fd f{::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0)
        return QStringLiteral("não foi possível ler o arquivo (%1)").arg(FileCopy::reason(errno));
    unsigned char page[64] = {};
    const ssize_t got = ::pread(f.fd, page, sizeof page, 0);
    if (got < 0)
        return QStringLiteral("não foi possível ler o arquivo (%1)").arg(FileCopy::reason(errno));
    const QString notDatabase = QStringLiteral("o arquivo não é um banco de dados do Firebird");
    // A file shorter than 64 bytes, or whose first byte is not page type 1, is rejected before any
    // field is read.
    if (got < ssize_t(sizeof page) || page[0] != 1)
        return notDatabase;
    Header h;
    h.pageType = page[0];
    h.pageSize = le16(page + 16);
    h.ods = le16(page + 18);
    h.flags = le16(page + kFlagsOffset);
    if (h.pageSize != 4096 && h.pageSize != 8192 && h.pageSize != 16384 && h.pageSize != 32768)
        return notDatabase;
    if (h.ods != kOds12)
        return QStringLiteral("o arquivo é um banco de dados de outra versão do Firebird (ODS %1)").arg(h.ods & 0x7FFF);
    // A file cut off in the middle of a page fails here: a page size of 4096 with a 10000-byte
    // file leaves 1808 over.
    if (info.size() % h.pageSize != 0)
        return QStringLiteral("o arquivo está incompleto (cortado no meio de uma página)");
    if (header)
        *header = h;
    return {};
}

QString clearBackupState(const QString &path)
{
    Fd f{::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC)};
    if (f.fd < 0)
        return FileCopy::reason(errno);
    unsigned char flags[2];
    if (::pread(f.fd, flags, 2, kFlagsOffset) != 2)
        return QStringLiteral("não foi possível ler o cabeçalho da cópia");
    const quint16 value = le16(flags);
    if ((value & kBackupStateMask) == 0)
        return {};
    // Only the backup-state bits are cleared: flags 0x0C05 become 0x0005, written back low byte
    // first.
    const quint16 cleared = value & ~kBackupStateMask;
    const unsigned char out[2] = {static_cast<unsigned char>(cleared & 0xFF), static_cast<unsigned char>(cleared >> 8)};
    if (::pwrite(f.fd, out, 2, kFlagsOffset) != 2)
        return FileCopy::reason(errno);
    return {};
}

} // namespace DatabaseFile
