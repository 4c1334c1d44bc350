/*
 * Turns raw bytes into the written form of a PDF name, and checks a written name before it goes
 * into a file.
 */
#include "PdfName.h"

namespace PdfName {

namespace {

bool delimiter(char c) { return QByteArrayView("()<>[]{}/%").contains(c); }

bool regular(char c) { return c > ' ' && c <= '~' && !delimiter(c); }

bool hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

} // namespace

QByteArray escaped(const QByteArray &raw)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(raw.size());
    for (const char c : raw) {
        // Bytes from 0x80 up fail the range test whichever sign char has; they, '#', delimiters,
        // spaces and controls become '#' and two hex digits: a space gives #20.
        if (regular(c) && c != '#') {
            out += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        out += '#';
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
    }
    return out;
}

bool valid(const QByteArray &written)
{
    // Each raw byte takes at most three characters, so 381 allows a 127-byte name fully escaped.
    if (written.isEmpty() || written.size() > 127 * 3)
        return false;
    for (qsizetype k = 0; k < written.size(); ++k) {
        const char c = written[k];
        if (!regular(c))
            return false;
        if (c == '#') {
            // Two hexadecimal digits, and never the null byte, which no name may hold.
            if (k + 2 >= written.size() || !hex(written[k + 1]) || !hex(written[k + 2])
                || (written[k + 1] == '0' && written[k + 2] == '0'))
                return false;
            k += 2;
        }
    }
    return true;
}

} // namespace PdfName
