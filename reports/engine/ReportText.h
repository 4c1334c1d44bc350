#pragma once
#include <QString>

struct ReportItem;

// What the engine does to the texts of a band once, when the band is laid out, so the
// preview, the printer and PDF files all show the same characters and sizes.
namespace ReportText {

// The text as it prints: composed (NFC), without soft hyphens and zero-width characters,
// no-break spaces and control characters as plain spaces. A soft hyphen would otherwise
// show in PDF files but not on screen, and characters that share a glyph would copy out
// of the PDF as each other.
QString normalized(const QString &text);

// Width and ascent of a text in millimetres, at `points` of the family, measured the same
// way whatever the screen.
double width(const QString &text, const QString &family, double points, bool bold);
double ascent(const QString &family, double points, bool bold);

// An item with a fit width whose text is wider prints smaller, on the same baseline: an
// amount is never cut (a cut amount reads as another amount) nor runs into the next column.
void fit(ReportItem &item);

} // namespace ReportText
