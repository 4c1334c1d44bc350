/*
 * Chooses the folder for files made from reports and builds timestamped names there that do not
 * clash with files already present.
 */
#include "ReportFiles.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ReportFiles {

namespace {
QString g_folder;
}

QString folder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QDir::homePath() : docs;
}

void setFolder(const QString &f) { g_folder = f; }

QString newFilePath(const QString &caption, const QString &extension, const QDateTime &when)
{
    const QString base = QDir(folder()).filePath(caption + when.toString(QStringLiteral(" yyyy-MM-dd HH'h'mm'm'ss's'")));
    QString path = base + extension;
    // Numbering starts at 2: when "X.pdf" exists, the path becomes "X (2).pdf", then "X (3).pdf",
    // until a free name is found.
    for (int i = 2; QFileInfo::exists(path); ++i)
        path = QStringLiteral("%1 (%2)%3").arg(base).arg(i).arg(extension);
    return path;
}

} // namespace ReportFiles
