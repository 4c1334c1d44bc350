#pragma once
#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <vector>

class QFont;

// A TrueType font as a PDF embeds it: texts are written as two-byte glyph numbers
// (Identity-H), and only the glyphs a document used go into the file, with the table
// that turns them back into characters for copying and searching.
class PdfFont {
public:
    explicit PdfFont(const QFont &font);
    // False when the font has no TrueType outlines to embed.
    bool valid() const { return m_valid; }

    // The glyph of a character (0 when the font has none); control characters show as spaces.
    quint16 glyph(char16_t c);
    // Advance of a glyph in ems.
    double advance(quint16 glyph) const { return m_advance[glyph < m_advance.size() ? glyph : 0] / m_unitsPerEm; }
    void markUsed(quint16 glyph, char16_t c);
    bool used() const { return m_anyUsed; }

    double ascent() const { return m_ascent / m_unitsPerEm; }   // ems, above the baseline
    double descent() const { return m_descent / m_unitsPerEm; } // ems, below the baseline

    // The font's name, escaped for a PDF name.
    QByteArray postScriptName() const { return m_name; }
    // Whether the face embedded is a bold one (a family without bold gives its regular face).
    bool boldFace() const { return m_boldFace; }
    // Pieces of the PDF objects, in thousandths of an em.
    QByteArray descriptorMetrics() const; // FontBBox, Ascent, Descent, CapHeight...
    QByteArray widths() const;            // the /W array of the used glyphs
    QByteArray toUnicode() const;         // the CMap stream
    QByteArray subset() const;            // a TrueType file with the used glyphs only

private:
    QByteArray table(const char *tag) const { return m_raw.fontTable(tag); }
    void readMetrics();
    std::vector<bool> glyphsToKeep(const QByteArray &loca, bool longOffsets, const QByteArray &glyf) const;

    QRawFont m_raw;
    bool m_valid = false;
    QByteArray m_name;
    double m_unitsPerEm = 1000;
    double m_ascent = 0, m_descent = 0, m_capHeight = 0;
    int m_bbox[4] = {0, 0, 0, 0};
    int m_numGlyphs = 0;
    std::vector<quint16> m_advance;  // font units, by glyph
    std::vector<quint16> m_glyphOf;  // by UTF-16 unit; 0xFFFF not yet looked up
    std::vector<char16_t> m_usedBy;  // by glyph: the character that used it (0: unused)
    bool m_anyUsed = false;
    bool m_boldFace = false;
};
