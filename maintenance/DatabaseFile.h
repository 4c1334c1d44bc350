#pragma once
#include <QString>
#include <QtGlobal>

// What can be learnt about a Firebird database file from its header page, without
// the engine: whether it is a Firebird 3 database at all, and the backup-state bits
// that a copy taken under the engine's backup lock carries.
namespace DatabaseFile {

struct Header {
    quint8 pageType = 0;
    quint16 pageSize = 0;
    quint16 ods = 0;
    quint16 flags = 0;
};

constexpr quint16 kOds12 = 0x800C;            // Firebird 3
constexpr quint16 kBackupStateMask = 0x0C00;  // header flags: stalled or merging
constexpr int kFlagsOffset = 42;

// Reads the header page. Returns an empty text when it looks like a Firebird 3 database
// file, else the reason in Portuguese ("o arquivo não existe", ...).
QString readHeader(const QString &path, Header *header = nullptr);

// Clears the backup-state bits of a copy taken while the database was locked for
// backup, so the copy opens as a normal database (what `nbackup -F` does).
QString clearBackupState(const QString &path);

} // namespace DatabaseFile
