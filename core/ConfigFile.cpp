/*
 * Reads the first line of the configuration file, naming the business database, and writes the
 * first-run default. A missing file is reported through exists and an empty result, while a file
 * that exists but cannot be opened throws DataError.
 */
#include "ConfigFile.h"
#include "DataError.h"
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace ConfigFile {

QString firstLine(const QString &path, bool *exists)
{
    QFile f(path);
    // Filled even when the file is absent, so callers can tell an absent file from an empty one.
    if (exists)
        *exists = f.exists();
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("Não foi possível ler o arquivo de configuração \"%1\": %2")
                            .arg(path, f.errorString()));
    // Only the first line is read; for a "\r\n" ending both characters are chopped, the '\n'
    // first.
    QByteArray line = f.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    // Plain text: UTF-8 when it is valid, else the single-byte Windows code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Stateless decoding sets hasError on any invalid UTF-8 sequence, and the whole line is then
    // read byte by byte as Latin-1 instead.
    QString text = utf8.decode(line);
    if (utf8.hasError())
        text = QString::fromLatin1(line);
    return text;
}

void writeDefault(const QString &path, const QString &exeFolder)
{
    // QSaveFile writes a temporary copy that commit() puts in place, so a failed write leaves the
    // old file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw DataError(QStringLiteral("Não foi possível gravar o arquivo de configuração \"%1\": %2")
                            .arg(path, f.errorString()));
    f.write((exeFolder + QStringLiteral("TARVELO.GDB")).toUtf8());
    if (!f.commit())
        throw DataError(QStringLiteral("Não foi possível gravar o arquivo de configuração \"%1\": %2")
                            .arg(path, f.errorString()));
}

} // namespace ConfigFile
