#include "ImageFile.h"
#include "DataError.h"
#include "Formats.h"
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace {

quint32 le32(const QByteArray &b, int at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16
        | quint32(uchar(b[at + 3])) << 24;
}

quint16 le16(const QByteArray &b, int at) { return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8); }

// An uncompressed bitmap must hold every row its header announces; the decoder would
// otherwise return a picture made up from what is missing.
bool pixelsComplete(const QByteArray &bytes)
{
    if (bytes.size() < 26)
        return false;
    const quint32 offset = le32(bytes, 10);
    const quint32 header = le32(bytes, 14);
    qint64 width, height;
    int bpp;
    quint32 compression = 0;
    if (header == 12) { // OS/2 core header
        width = le16(bytes, 18);
        height = le16(bytes, 20);
        bpp = le16(bytes, 24);
    } else {
        if (bytes.size() < 34)
            return false;
        width = qint32(le32(bytes, 18));
        height = qint32(le32(bytes, 22));
        bpp = le16(bytes, 28);
        compression = le32(bytes, 30);
    }
    if (compression != 0 && compression != 3 && compression != 6)
        return true; // run-length data: its length is not fixed by the header
    const qint64 stride = ((qint64(bpp) * std::abs(width) + 31) / 32) * 4;
    return qint64(offset) + stride * std::abs(height) <= bytes.size();
}

} // namespace

namespace ImageFile {

QByteArray readBitmapChecked(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(name));
    // Size first: a large file is refused before anything of it is read or decoded.
    if (file.size() > kMaxBytes)
        throw DataError(QStringLiteral("O arquivo \"%1\" é grande demais (%2 MB); o limite para imagens é de 8 MB.")
                            .arg(name)
                            .arg(Formats::locale().toString(double(file.size()) / (1024.0 * 1024.0), 'f', 1)));
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size())
        throw DataError(QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(name));

    const QString notBitmap = QStringLiteral("O arquivo \"%1\" não é uma imagem bitmap (BMP) válida.").arg(name);
    if (!bytes.startsWith("BM"))
        throw DataError(notBitmap);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // The header gives the size; a huge picture is refused before it is decoded.
    const QSize size = reader.size();
    if (!size.isValid())
        throw DataError(notBitmap);
    if (size.width() > kMaxSide || size.height() > kMaxSide)
        throw DataError(QStringLiteral("A imagem \"%1\" mede %2 x %3 pixels; o limite é de %4 x %4 pixels.")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(kMaxSide));
    if (!pixelsComplete(bytes) || reader.read().isNull())
        throw DataError(notBitmap);
    return bytes;
}

} // namespace ImageFile
