/*
 * Turns a Qt font into the pieces a PDF needs to embed it as TrueType. The constructor reads the
 * tables through QRawFont, takes the metrics and a name, and sizes the per-character glyph cache
 * and the per-glyph usage record. As texts are written, glyph() maps characters to glyphs and
 * markUsed() records the first character behind each glyph. After the last page, widths(),
 * toUnicode() and subset() draw on that record, so they must come after all marking. subset()
 * rebuilds a smaller TrueType file from the font's own tables.
 */
#include "PdfFont.h"
#include "PdfName.h"
#include <QFont>
#include <algorithm>
#include <map>
#include <utility>

namespace {

// Big-endian reads, as TrueType stores numbers; any read past the end gives 0, so a short table
// yields zeros rather than stray bytes.
quint16 u16(const QByteArray &b, qsizetype at)
{
    if (at + 2 > b.size())
        return 0;
    return quint16((uchar(b[at]) << 8) | uchar(b[at + 1]));
}
qint16 s16(const QByteArray &b, qsizetype at) { return qint16(u16(b, at)); }
quint32 u32(const QByteArray &b, qsizetype at) { return (quint32(u16(b, at)) << 16) | u16(b, at + 2); }

void put16(QByteArray &b, qsizetype at, quint16 v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}
void put32(QByteArray &b, qsizetype at, quint32 v)
{
    put16(b, at, quint16(v >> 16));
    put16(b, at + 2, quint16(v));
}
void append16(QByteArray &b, quint16 v) { b.append(char(v >> 8)).append(char(v)); }
void append32(QByteArray &b, quint32 v)
{
    append16(b, quint16(v >> 16));
    append16(b, quint16(v));
}

// TrueType table checksum: the data zero-padded to a multiple of four, summed as big-endian 32-bit
// words with wrap-around.
quint32 checksum(const QByteArray &data)
{
    QByteArray padded = data;
    while (padded.size() % 4)
        padded.append('\0');
    quint32 sum = 0;
    for (qsizetype k = 0; k < padded.size(); k += 4)
        sum += u32(padded, k);
    return sum;
}

// Font units to thousandths of an em: 512 units in a 1024-unit em give 500.
int thousandths(double units, double unitsPerEm) { return int(std::lround(units * 1000.0 / unitsPerEm)); }

// Where a glyph's outline lies in the glyf table, from the loca table (short or long offsets).
std::pair<quint32, quint32> glyphBytes(const QByteArray &loca, bool longOffsets, int g)
{
    if (longOffsets)
        return {u32(loca, 4 * g), u32(loca, 4 * (g + 1))};
    // Short offsets store half the byte offset: a stored 100 means byte 200.
    return {quint32(u16(loca, 2 * g)) * 2, quint32(u16(loca, 2 * (g + 1))) * 2};
}

QByteArray hex4(quint32 v) { return QByteArray::number(v, 16).rightJustified(4, '0').toUpper(); }

// The font's PostScript name (name 6 of its naming table), in its Macintosh or Windows
// record, as it is: PdfName escapes what a PDF name cannot hold.
QByteArray postScriptNameOf(const QByteArray &names)
{
    // Header: record count at 2, start of strings at 4; records are 12 bytes from offset 6, and
    // one whose string runs past the table is skipped.
    const int count = u16(names, 2), strings = u16(names, 4);
    for (int k = 0; k < count; ++k) {
        const qsizetype at = 6 + 12 * k;
        const quint16 platform = u16(names, at), id = u16(names, at + 6), length = u16(names, at + 8),
                      offset = u16(names, at + 10);
        if (id != 6 || strings + offset + length > names.size())
            continue;
        QByteArray name;
        if (platform == 1) {
            name = names.mid(strings + offset, length);
        } else if (platform == 3) {
            QString utf16;
            // Windows records hold big-endian UTF-16, read a unit at a time; an odd trailing byte
            // is dropped.
            for (int c = 0; c + 1 < length; c += 2)
                utf16 += QChar(u16(names, strings + offset + c));
            name = utf16.toUtf8();
        } else {
            continue;
        }
        if (!name.isEmpty())
            return name;
    }
    return {};
}

} // namespace

PdfFont::PdfFont(const QFont &font) : m_raw(QRawFont::fromFont(font))
{
    // head must reach past offset 50, the offset format that subset() reads and rewrites.
    if (!m_raw.isValid() || table("glyf").isEmpty() || table("loca").isEmpty() || table("head").size() < 54)
        return;
    readMetrics();
    // One slot per UTF-16 unit; 0xFFFF never clashes with a real glyph because indexes stay below
    // a glyph count that is itself 16-bit.
    m_glyphOf.assign(0x10000, 0xFFFF);
    m_usedBy.assign(size_t(m_numGlyphs), 0);
    QByteArray name = postScriptNameOf(table("name"));
    if (name.isEmpty()) {
        name = m_raw.familyName().toUtf8().replace(' ', "");
        if (font.bold())
            name += "-Bold";
    }
    m_name = PdfName::escaped(name);
    // A name a reader cannot take would make the whole file unreadable: such a font is not
    // embedded, and the report goes to Qt's writer.
    m_valid = m_numGlyphs > 0 && !m_advance.empty() && PdfName::valid(m_name);
}

void PdfFont::readMetrics()
{
    const QByteArray head = table("head"), hhea = table("hhea"), maxp = table("maxp"), hmtx = table("hmtx"),
                     os2 = table("OS/2");
    // At least 16, so a zero or damaged value never divides by zero.
    m_unitsPerEm = std::max<int>(16, u16(head, 18));
    for (int k = 0; k < 4; ++k)
        m_bbox[k] = s16(head, 36 + 2 * k);
    m_ascent = s16(hhea, 4);
    m_descent = -s16(hhea, 6);
    // OS/2 holds the cap height only from version 2, at offset 88, needing 90 bytes; otherwise the
    // ascent is used.
    m_capHeight = os2.size() >= 90 && u16(os2, 0) >= 2 ? s16(os2, 88) : m_ascent;
    // A bold face says so by its weight class or its style bits.
    m_boldFace = (os2.size() >= 6 && u16(os2, 4) >= 600) || (u16(head, 44) & 1);
    m_numGlyphs = u16(maxp, 4);
    // hhea at 34 counts the 4-byte advance-and-bearing pairs in hmtx; capping it by hmtx's length
    // keeps reads inside the table.
    const int metrics = std::min<int>(u16(hhea, 34), int(hmtx.size() / 4));
    m_advance.resize(size_t(m_numGlyphs));
    quint16 last = 0;
    for (int g = 0; g < m_numGlyphs; ++g) {
        if (g < metrics)
            last = u16(hmtx, 4 * g);
        m_advance[size_t(g)] = last; // glyphs past the metrics share the last advance
    }
}

quint16 PdfFont::glyph(char16_t c)
{
    if (c < 0x20)
        c = u' ';
    quint16 &g = m_glyphOf[c];
    if (g == 0xFFFF) {
        const QChar ch(c);
        quint32 index = 0;
        int count = 1;
        // A failed lookup, several glyphs or an index beyond the font give glyph 0, which later
        // calls then find cached.
        if (!m_raw.glyphIndexesForChars(&ch, 1, &index, &count) || count != 1 || index >= quint32(m_numGlyphs))
            index = 0;
        g = quint16(index);
    }
    return g;
}

void PdfFont::markUsed(quint16 glyph, char16_t c)
{
    // Only the first character of a glyph is kept for ToUnicode; zero means unused, so control
    // characters, 0 included, are stored as a space.
    if (glyph < m_usedBy.size() && !m_usedBy[glyph]) {
        m_usedBy[glyph] = c < 0x20 ? u' ' : c;
        m_anyUsed = true;
    }
}

QByteArray PdfFont::descriptorMetrics() const
{
    // Descent is negated back, as PDF gives it as a negative value.
    return QByteArray("/FontBBox [") + QByteArray::number(thousandths(m_bbox[0], m_unitsPerEm)) + ' ' +
           QByteArray::number(thousandths(m_bbox[1], m_unitsPerEm)) + ' ' +
           QByteArray::number(thousandths(m_bbox[2], m_unitsPerEm)) + ' ' +
           QByteArray::number(thousandths(m_bbox[3], m_unitsPerEm)) + "] /Ascent " +
           QByteArray::number(thousandths(m_ascent, m_unitsPerEm)) + " /Descent " +
           QByteArray::number(-thousandths(m_descent, m_unitsPerEm)) + " /CapHeight " +
           QByteArray::number(thousandths(m_capHeight, m_unitsPerEm)) + " /ItalicAngle 0 /StemV 80 /Flags 32";
}

QByteArray PdfFont::widths() const
{
    QByteArray w("[");
    // Starting at -2 makes the first used glyph open a run; consecutive glyphs share one bracket:
    // glyphs 3, 4, 5 and 9 give [3 [w w w] 9 [w]].
    int runEnd = -2;
    for (int g = 0; g < m_numGlyphs; ++g) {
        if (!m_usedBy[size_t(g)])
            continue;
        if (g != runEnd + 1) {
            if (runEnd >= 0)
                w += "] ";
            w += QByteArray::number(g) + " [";
        } else {
            w += ' ';
        }
        w += QByteArray::number(thousandths(m_advance[size_t(g)], m_unitsPerEm));
        runEnd = g;
    }
    if (runEnd >= 0)
        w += ']';
    return w + ']';
}

QByteArray PdfFont::toUnicode() const
{
    std::vector<std::pair<int, char16_t>> pairs;
    for (int g = 0; g < m_numGlyphs; ++g)
        if (m_usedBy[size_t(g)])
            pairs.emplace_back(g, m_usedBy[size_t(g)]);
    QByteArray c("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                 "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                 "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                 "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
    // With 250 used glyphs this writes blocks of 100, 100 and 50.
    for (size_t start = 0; start < pairs.size(); start += 100) { // at most 100 entries a block
        const size_t end = std::min(pairs.size(), start + 100);
        c += QByteArray::number(qulonglong(end - start)) + " beginbfchar\n";
        for (size_t k = start; k < end; ++k)
            c += '<' + hex4(quint32(pairs[k].first)) + "> <" + hex4(pairs[k].second) + ">\n";
        c += "endbfchar\n";
    }
    c += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return c;
}

// By glyph: whether the subset keeps it: the used glyphs and, for composite glyphs, the
// glyphs they are made of.
std::vector<bool> PdfFont::glyphsToKeep(const QByteArray &loca, bool longOffsets, const QByteArray &glyf) const
{
    std::vector<bool> keep(size_t(m_numGlyphs), false);
    std::vector<quint16> work;
    auto add = [&](quint16 g) {
        if (g < keep.size() && !keep[g]) {
            keep[g] = true;
            work.push_back(g);
        }
    };
    add(0); // .notdef
    for (int g = 0; g < m_numGlyphs; ++g)
        if (m_usedBy[size_t(g)])
            add(quint16(g));
    // A work stack follows components of components; the keep test queues each glyph once, so even
    // a cycle of composites ends.
    while (!work.empty()) {
        const quint16 g = work.back();
        work.pop_back();
        const auto [from, to] = glyphBytes(loca, longOffsets, g);
        // A negative contour count marks a composite; simple glyphs and empty or out-of-range
        // outlines have nothing to follow.
        if (to <= from || to > quint32(glyf.size()) || s16(glyf, from) >= 0)
            continue;
        // Components start after the 10-byte glyph header.
        qsizetype at = from + 10;
        for (;;) { // composite: flags, component glyph, arguments, transformation
            const quint16 flags = u16(glyf, at);
            add(u16(glyf, at + 2));
            // Flags and glyph index take 4 bytes, the two arguments 4 with 0x0001 or 2 without; a
            // scale adds 2, 4 or 8 bytes.
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                at += 2;
            else if (flags & 0x0040)
                at += 4;
            else if (flags & 0x0080)
                at += 8;
            // 0x0020 means another component follows; stopping at the outline's end keeps damaged
            // flags from reading further.
            if (!(flags & 0x0020) || at >= qsizetype(to))
                break;
        }
    }
    return keep;
}

// The font file again with every glyph not used left empty: glyph numbers stay as they
// are, so the texts written need no renumbering.
QByteArray PdfFont::subset() const
{
    const QByteArray loca = table("loca"), glyf = table("glyf");
    QByteArray head = table("head");
    const bool longOffsets = s16(head, 50) != 0;
    QByteArray newGlyf, newLoca;
    const std::vector<bool> keep = glyphsToKeep(loca, longOffsets, glyf);
    for (int g = 0; g < m_numGlyphs; ++g) {
        // A dropped glyph gets the same offset as the next, an empty outline, so numbering is
        // unchanged.
        append32(newLoca, quint32(newGlyf.size()));
        if (!keep[size_t(g)])
            continue;
        const auto [from, to] = glyphBytes(loca, longOffsets, g);
        if (to > from && to <= quint32(glyf.size()))
            newGlyf += glyf.mid(from, to - from);
        while (newGlyf.size() % 4)
            newGlyf.append('\0');
    }
    append32(newLoca, quint32(newGlyf.size()));
    put32(head, 8, 0);   // checksum adjustment, set below
    put16(head, 50, 1);  // long offsets

    std::map<QByteArray, QByteArray> tables; // sorted by tag, as the directory must be
    tables["head"] = head;
    tables["glyf"] = newGlyf;
    tables["loca"] = newLoca;
    // Other tables are copied whole; a missing one is left out of the directory.
    for (const char *tag : {"hhea", "hmtx", "maxp", "cvt ", "fpgm", "prep"}) {
        const QByteArray t = table(tag);
        if (!t.isEmpty())
            tables[tag] = t;
    }
    const quint16 count = quint16(tables.size());
    // With 9 tables, power is 8 and log 3, giving searchRange 128 and rangeShift 9*16-128 = 16.
    quint16 power = 1, log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray file;
    append32(file, 0x00010000);
    append16(file, count);
    append16(file, quint16(power * 16));
    append16(file, log);
    append16(file, quint16(count * 16 - power * 16));
    // Table data starts after the 12-byte header and one 16-byte record per table.
    quint32 offset = 12 + 16 * count;
    QByteArray body;
    qsizetype headAt = 0;
    for (const auto &[tag, data] : tables) {
        file += tag;
        // Checksums are taken while head's adjustment is still zero.
        append32(file, checksum(data));
        append32(file, offset + quint32(body.size()));
        append32(file, quint32(data.size()));
        if (tag == "head")
            headAt = offset + body.size();
        body += data;
        while (body.size() % 4)
            body.append('\0');
    }
    file += body;
    // The adjustment is derived from the checksum of the whole file, directory included.
    put32(file, headAt + 8, 0xB1B0AFBAu - checksum(file));
    return file;
}
