#include "ImageFile.h"
#include "DataError.h"
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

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
                            .arg(double(file.size()) / (1024.0 * 1024.0), 0, 'f', 1));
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
    if (reader.read().isNull())
        throw DataError(notBitmap);
    return bytes;
}

} // namespace ImageFile
