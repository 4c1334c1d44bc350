#pragma once
#include <QDateTime>
#include <QString>

// Where the files made from reports go by default (PDF files, workbooks): the user's
// documents folder, under the report's caption and the time, never the program's folder.
namespace ReportFiles {

QString folder(); // the documents folder (the home folder when there is none) unless set
void setFolder(const QString &folder);

// "<folder>/<caption> 2024-03-01 14h05m09s<extension>", never an existing file.
QString newFilePath(const QString &caption, const QString &extension,
                    const QDateTime &when = QDateTime::currentDateTime());

} // namespace ReportFiles
