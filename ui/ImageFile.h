#pragma once
#include <QByteArray>
#include <QString>

// Picture files chosen by the user. A picture goes into the database as the file's own
// bytes, so the file is checked before anything is stored.
namespace ImageFile {

inline constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
inline constexpr int kMaxSide = 4096;

// Returns the bytes of a bitmap file unchanged. Throws DataError with a Portuguese
// message when the file cannot be read, is larger than 8 MiB (checked before reading),
// is not a bitmap that decodes, or is wider or taller than 4096 pixels.
QByteArray readBitmapChecked(const QString &path);

} // namespace ImageFile
