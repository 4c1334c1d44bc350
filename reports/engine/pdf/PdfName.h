#pragma once
#include <QByteArray>

// PDF names ("/LiberationSans-Bold"): any byte outside the printable ASCII range, and
// the delimiters and the number sign, are written as "#" and two hexadecimal digits.
namespace PdfName {

// The bytes of a name (without the slash) as a PDF writes them.
QByteArray escaped(const QByteArray &raw);
// Whether `written` is a valid name as written (without the slash): not empty and
// nothing a reader would take for the name's end or a broken escape.
bool valid(const QByteArray &written);

} // namespace PdfName
