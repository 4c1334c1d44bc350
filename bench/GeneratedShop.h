#pragma once
#include <QString>

class QCommandLineParser;
class TDM;

// The generated shop a benchmark program measures, opened the program's own way.
namespace GeneratedShop {

// --data (the shop's folder) and --runs (pairs per measurement).
void addOptions(QCommandLineParser &cli);
QString folder(const QCommandLineParser &cli);
int runs(const QCommandLineParser &cli);

// Generates the large shop in `folder` when it holds none, then connects `dm` to it with
// the folder as the executable's, and prints which shop is measured.
void open(TDM &dm, const QString &folder);

// Connects the business database; the settings database is not needed to measure.
void connect(TDM &dm);

} // namespace GeneratedShop
