/*
 * Writes the content stream of each page for a PdfDocument, taking millimetres from the top left
 * and writing points from the bottom left. Fonts and pictures belong to the whole document: a
 * picture becomes an image object when first drawn, and finish() embeds each font as a subset of
 * the glyphs drawn with it. Within a page the canvas remembers the text object, colours, line
 * width, font, size and render mode written so far, and writes an operator only when one changes;
 * beginPage() forgets all of them. Drawing calls come between beginPage() and endPage(), and
 * finish() must follow the last page.
 */
#include "PdfCanvas.h"
#include "PdfDocument.h"
#include "PdfFont.h"
#include <QFont>
#include <QImage>
#include <charconv>

namespace {
// 72 points to the inch over 25.4 mm: 1 mm is about 2.835 points.
constexpr double kPointsPerMm = 72.0 / 25.4;
}

// One per family and bold pair, named /F1, /F2, … in the order first asked for; finish() registers
// each under that name.
struct PdfCanvas::Font {
    Font(const QString &f, bool b, const QFont &qfont, int n)
        : family(f), bold(b), font(qfont), name("/F" + QByteArray::number(n)), embolden(b && !font.boldFace())
    {
    }
    QString family;
    bool bold;
    PdfFont font;
    QByteArray name;
    // Bold asked of a family without a bold face: the glyphs are stroked as well as
    // filled, as the screen emboldens them.
    bool embolden;
};

// The page height is kept in points because PDF's y axis rises from the bottom: an A4 page of 297
// mm gives about 841.89.
PdfCanvas::PdfCanvas(PdfDocument &document, QSizeF paperMm)
    : m_doc(document), m_pageHeight(paperMm.height() * kPointsPerMm)
{
    m_content.reserve(1 << 16);
    // Setting a font here means m_font is never null when text is drawn or measured.
    setFont(QStringLiteral("Arial"), 7, false);
}

PdfCanvas::~PdfCanvas() = default;

// Each remembered state is cleared because a new content stream starts from the default graphics
// state; -1 never matches a real size or width, so the first use writes it.
void PdfCanvas::beginPage()
{
    m_content.clear();
    // Qt's pens end lines with square caps and bevel joins; the frames and rules look the same.
    m_content += "2 J 2 j\n";
    m_written = nullptr;
    m_writtenPoints = -1;
    m_inText = m_fillSet = m_strokeSet = m_stroking = false;
    m_lineWidth = -1;
}

// A text object left open is closed before the stream goes to the document.
void PdfCanvas::endPage()
{
    leaveText();
    m_doc.addPage(m_content);
}

// The size is always taken, while a font already met is found by family and bold. A font that
// cannot load sets m_missed; text in it then measures zero and is not drawn.
void PdfCanvas::setFont(const QString &family, double points, bool bold)
{
    m_points = points;
    if (m_font && m_font->family == family && m_font->bold == bold)
        return;
    for (auto &f : m_fonts)
        if (f->family == family && f->bold == bold) {
            m_font = f.get();
            return;
        }
    QFont qfont(family);
    qfont.setBold(bold);
    m_fonts.push_back(std::make_unique<Font>(family, bold, qfont, int(m_fonts.size()) + 1));
    m_font = m_fonts.back().get();
    if (!m_font->font.valid())
        m_missed = true;
}

// Ascent is in ems: at 10 points an ascent of 0.9 em is 9 points, about 3.175 mm.
double PdfCanvas::ascent() const { return m_font->font.valid() ? m_font->font.ascent() * m_points / kPointsPerMm : 0; }

double PdfCanvas::lineHeight() const
{
    return m_font->font.valid() ? (m_font->font.ascent() + m_font->font.descent()) * m_points / kPointsPerMm : 0;
}

// Sums the advances of single glyphs, without kerning, and sets fits to how many characters stay
// within maxWidth. It returns the millimetres they take. A negative maxWidth measures the whole
// text. At 10 points, 10 mm allows about 2.835 ems.
double PdfCanvas::fit(QStringView text, double maxWidth, qsizetype &fits)
{
    fits = text.size();
    if (!m_font->font.valid())
        return 0;
    const double limit = maxWidth * kPointsPerMm / m_points; // in ems
    double width = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const double w = m_font->font.advance(m_font->font.glyph(text[k].unicode()));
        if (maxWidth >= 0 && width + w > limit) {
            fits = k;
            break;
        }
        width += w;
    }
    return width * m_points / kPointsPerMm;
}

// Two decimals, then a space to part it from the next operand: 12.3456 is written as "12.35 ".
void PdfCanvas::number(double v)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 2);
    m_content.append(buffer, r.ptr - buffer);
    m_content += ' ';
}

// y is flipped: 10 mm from the top of a 297 mm page is 841.89 − 28.35 = 813.54 points.
void PdfCanvas::point(QPointF mm)
{
    number(mm.x() * kPointsPerMm);
    number(m_pageHeight - mm.y() * kPointsPerMm);
}

// PDF's re takes the lower left corner, hence the bottom edge: y 10 and height 5 give 841.89 −
// 42.52 = 799.37.
void PdfCanvas::rect(const QRectF &mm)
{
    number(mm.x() * kPointsPerMm);
    number(m_pageHeight - mm.bottom() * kPointsPerMm);
    number(mm.width() * kPointsPerMm);
    number(mm.height() * kPointsPerMm);
    m_content += "re ";
}

// Path and image operators may not appear inside BT…ET, so every call except drawText closes the
// text object first.
void PdfCanvas::leaveText()
{
    if (m_inText) {
        m_content += "ET\n";
        m_inText = false;
    }
}

// Components run from 0 to 1, and the colour's alpha is not written.
void PdfCanvas::colour(QRgb rgb, const char *op)
{
    number(qRed(rgb) / 255.0);
    number(qGreen(rgb) / 255.0);
    number(qBlue(rgb) / 255.0);
    m_content += op;
}

void PdfCanvas::fillColour(const QColor &c)
{
    if (m_fillSet && c.rgb() == m_fill)
        return;
    m_fillSet = true;
    m_fill = c.rgb();
    colour(m_fill, "rg\n");
}

// The width goes out in points, so 0.2 mm is written as 0.57.
void PdfCanvas::strokeColour(const QColor &c, double penWidth)
{
    if (!m_strokeSet || c.rgb() != m_stroke) {
        m_strokeSet = true;
        m_stroke = c.rgb();
        colour(m_stroke, "RG\n");
    }
    if (penWidth != m_lineWidth) {
        m_lineWidth = penWidth;
        number(penWidth * kPointsPerMm);
        m_content += "w\n";
    }
}

// Tm sets the position absolutely, so each text's baseline does not depend on the text before it.
// Each character goes out as its two-byte glyph id inside a literal string.
void PdfCanvas::drawText(QPointF baseline, QStringView text, const QColor &color)
{
    if (!m_font->font.valid() || text.isEmpty())
        return;
    if (!m_inText) {
        m_content += "BT\n";
        m_inText = true;
    }
    fillColour(color);
    if (m_font->embolden) {
        // Qt's synthetic bold widens each stem by a 24th of the em.
        strokeColour(color, m_points / 24 / kPointsPerMm);
        if (!m_stroking)
            m_content += "2 Tr\n";
        m_stroking = true;
    } else if (m_stroking) {
        m_content += "0 Tr\n";
        m_stroking = false;
    }
    // Tf is written only when the font or the size differs from the last one written on this page.
    if (m_written != m_font || m_writtenPoints != m_points) {
        m_written = m_font;
        m_writtenPoints = m_points;
        m_content += m_font->name + ' ';
        number(m_points);
        m_content += "Tf\n";
    }
    m_content += "1 0 0 1 ";
    point(baseline);
    m_content += "Tm (";
    PdfFont &font = m_font->font;
    for (QChar c : text) {
        const quint16 g = font.glyph(c.unicode());
        // Glyph 0 is the font's missing glyph: the character will not show as itself.
        if (g == 0)
            m_missed = true;
        // Records the glyph for the subset and its character for the ToUnicode map.
        font.markUsed(g, c.unicode());
        // The high byte comes first, as Identity-H reads two-byte codes.
        for (const char byte : {char(g >> 8), char(g & 0xFF)}) {
            if (byte == '(' || byte == ')' || byte == '\\')
                m_content += '\\';
            else if (byte == '\r') { // a bare carriage return would be read as a line end
                m_content += "\\r";
                continue;
            }
            m_content += byte;
        }
    }
    m_content += ") Tj\n";
}

void PdfCanvas::fillRect(const QRectF &r, const QColor &color)
{
    // A colour that is not fully transparent is painted opaque, since only its RGB is written.
    if (color.alpha() == 0)
        return;
    leaveText();
    fillColour(color);
    rect(r);
    m_content += "f\n";
}

// m moves to the start, l adds the segment and S strokes it with the current pen.
void PdfCanvas::drawLine(QPointF from, QPointF to, double penWidth, const QColor &color)
{
    leaveText();
    strokeColour(color, penWidth);
    point(from);
    m_content += "m ";
    point(to);
    m_content += "l S\n";
}

void PdfCanvas::drawFrame(const QRectF &r, double penWidth, const QColor &color)
{
    leaveText();
    strokeColour(color, penWidth);
    rect(r);
    m_content += "S\n";
}

// Each picture is written once, when first drawn, and named for every page.
int PdfCanvas::picture(const QImage &image)
{
    // Pictures are keyed by QImage::cacheKey, so the same image drawn again reuses its object; the
    // numbers start at 1 (/Im1, /Im2, …).
    auto it = m_pictures.find(image.cacheKey());
    if (it != m_pictures.end())
        return *it;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray pixels;
    pixels.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
    // Only width × 3 bytes of each scan line are copied, leaving out the padding QImage may put at
    // each line's end.
    for (int y = 0; y < rgb.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
    const QByteArray size = " /Width " + QByteArray::number(rgb.width()) + " /Height " + QByteArray::number(rgb.height());
    QByteArray mask;
    // The alpha channel becomes a separate grayscale image that the picture refers to as its soft
    // mask.
    if (image.hasAlphaChannel()) {
        const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
        QByteArray a;
        for (int y = 0; y < alpha.height(); ++y)
            a.append(reinterpret_cast<const char *>(alpha.constScanLine(y)), alpha.width());
        const int maskObject = m_doc.newObject();
        m_doc.writeStream(maskObject, "/Type /XObject /Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 8" + size, a);
        mask = " /SMask " + QByteArray::number(maskObject) + " 0 R";
    }
    const int object = m_doc.newObject();
    m_doc.writeStream(object, "/Type /XObject /Subtype /Image /ColorSpace /DeviceRGB /BitsPerComponent 8" + size + mask,
                      pixels);
    const int index = int(m_pictures.size()) + 1;
    m_doc.addResource("/XObject", "/Im" + QByteArray::number(index), object);
    m_pictures.insert(image.cacheKey(), index);
    return index;
}

void PdfCanvas::drawImage(const QRectF &r, const QImage &image)
{
    if (image.isNull())
        return;
    leaveText();
    const int index = picture(image);
    // q and Q keep the cm transform to this image: cm maps the unit square onto the rectangle's
    // size, its lower left corner at the rectangle's bottom.
    m_content += "q ";
    number(r.width() * kPointsPerMm);
    m_content += "0 0 ";
    number(r.height() * kPointsPerMm);
    number(r.x() * kPointsPerMm);
    number(m_pageHeight - r.bottom() * kPointsPerMm);
    m_content += "cm /Im" + QByteArray::number(index) + " Do Q\n";
}

void PdfCanvas::finish()
{
    // Each loaded font that drew a glyph gets five objects: the Type0 font, its CID font, a
    // descriptor, the subset font file and a ToUnicode map; any other font gets no object.
    for (auto &f : m_fonts) {
        PdfFont &font = f->font;
        if (!font.valid() || !font.used())
            continue;
        const int type0 = m_doc.newObject(), cid = m_doc.newObject(), descriptor = m_doc.newObject(),
                  file = m_doc.newObject(), cmap = m_doc.newObject();
        // A six-letter tag marks an embedded subset, one per font of the document.
        const int n = int(&f - &m_fonts[0]);
        const QByteArray name = "TRVL" + QByteArray(1, char('A' + n / 26 % 26)) + QByteArray(1, char('A' + n % 26)) +
                                '+' + font.postScriptName();
        m_doc.writeStream(file, {}, font.subset());
        m_doc.writeObject(descriptor, "<< /Type /FontDescriptor /FontName /" + name + ' ' + font.descriptorMetrics() +
                                          " /FontFile2 " + QByteArray::number(file) + " 0 R >>");
        // With an Identity CID-to-glyph map the two-byte codes drawText writes are glyph ids; DW 0
        // leaves widths to the W array.
        m_doc.writeObject(cid, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                                   " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                                   " /FontDescriptor " + QByteArray::number(descriptor) +
                                   " 0 R /CIDToGIDMap /Identity /DW 0 /W " + font.widths() + " >>");
        // The ToUnicode map lets text copied out of the PDF come back as the characters drawn.
        m_doc.writeStream(cmap, {}, font.toUnicode());
        m_doc.writeObject(type0, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                                     " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cid) +
                                     " 0 R] /ToUnicode " + QByteArray::number(cmap) + " 0 R >>");
        // Registered under the same /F name that drawText's Tf uses.
        m_doc.addResource("/Font", f->name, type0);
    }
}
