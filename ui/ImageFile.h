#pragma once
#include <QByteArray>
#include <QString>

// Picture files chosen by the user. A picture goes into the database as the file's own
// bytes, so the file is checked before anything is stored.
namespace ImageFile {

inline constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
inline constexpr int kMaxSide = 4096;

// The file dialog's filter of the pictures accepted.
inline const QString kFilter = QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp)");

// Returns the bytes of a PNG, JPEG or BMP file unchanged (the kind is read from the
// content, not the name). Throws DataError with a Portuguese message when the file
// cannot be read, is larger than 8 MiB (checked before reading), is none of those or
// does not decode whole, or is wider or taller than 4096 pixels.
QByteArray readPictureChecked(const QString &path);

} // namespace ImageFile
