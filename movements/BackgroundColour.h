#pragma once
#include <QColor>
#include <QString>
#include <optional>

// The optional background colour of the movement query: the first line of
// "CorDeFundo.txt" beside the program, either a colour name of the old platform
// ("clSkyBlue", "clBtnFace"; case ignored) or a number in decimal or "$" hexadecimal read
// as 0x00BBGGRR.
namespace BackgroundColour {

inline const QString kFileName = QStringLiteral("CorDeFundo.txt");

// The colour a text names; nullopt when it names none. "clNone" and "clDefault" give an
// invalid QColor: keep the default colours.
std::optional<QColor> parse(const QString &text);

struct FileResult {
    bool present = false;  // the file exists and its first line is not empty
    std::optional<QColor> colour;
    QString firstLine;
};
FileResult read(const QString &path);

} // namespace BackgroundColour
