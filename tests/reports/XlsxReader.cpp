/*
 * Unpacks an .xlsx held whole in memory by walking the ZIP central directory into a name-to-bytes
 * map, then reads styles, shared strings, the first worksheet, core properties and workbook in one
 * QXmlStreamReader pass each. Style formats and shared strings live only in the constructor,
 * turned into each Cell's format and text as the sheet is read; shown then renders a number cell
 * under its format.
 */
#include "XlsxReader.h"
#include "Formats.h"
#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cstring>
#include <zlib.h>

namespace {

// Reads `bytes` bytes at `at` as a little-endian unsigned number: bytes 0x34 0x12 give 0x1234.
quint32 le(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// Inflates a raw deflate stream (negative window bits: no zlib header) into a buffer of the known
// uncompressed size in one Z_FINISH call.
QByteArray inflateRaw(const QByteArray &in, qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    z_stream s = {};
    inflateInit2(&s, -MAX_WBITS);
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    inflate(&s, Z_FINISH);
    inflateEnd(&s);
    return out;
}

// Turns a reference's leading letters into a zero-based column, base 26 with A as 1: "B12" gives
// 1, "AA3" gives 27 - 1 = 26.
int columnOf(const QString &ref)
{
    int c = 0;
    for (QChar ch : ref) {
        if (!ch.isLetter())
            break;
        c = c * 26 + (ch.unicode() - 'A' + 1);
    }
    return c - 1;
}

} // namespace

XlsxReader::XlsxReader(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray zip = f.readAll();
    // The end-of-central-directory record is searched from the end; a file without it leaves the
    // reader not ok.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return;
    const int count = int(le(zip, end + 10, 2));
    qsizetype at = le(zip, end + 16, 4);
    for (int i = 0; i < count; ++i) {
        const int method = int(le(zip, at + 10, 2));
        const quint32 packed = le(zip, at + 20, 4), size = le(zip, at + 24, 4);
        const int nameLen = int(le(zip, at + 28, 2)), extra = int(le(zip, at + 30, 2)), comment = int(le(zip, at + 32, 2));
        const quint32 local = le(zip, at + 42, 4);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        // Data follows the 30-byte local header plus that header's own name and extra lengths,
        // which need not match the central directory's.
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        const QByteArray raw = zip.mid(data, packed);
        // Method 8 is deflate; any other method is kept as read.
        m_files[name] = method == 8 ? inflateRaw(raw, size) : raw;
        at += 46 + nameLen + extra + comment;
    }

    // Number formats by style index.
    QMap<int, QString> customFormats;
    QStringList styleFormats;
    {
        QXmlStreamReader x(entry("xl/styles.xml"));
        bool inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"numFmt")
                customFormats[x.attributes().value("numFmtId").toInt()] = x.attributes().value("formatCode").toString();
            if (x.isStartElement() && x.name() == u"cellXfs")
                inXfs = true;
            if (x.isEndElement() && x.name() == u"cellXfs")
                inXfs = false;
            // A cell's s is the position of its xf within cellXfs; id 0 is General, a custom id
            // gives its formatCode if that numFmt was already read, otherwise the id as text.
            if (inXfs && x.isStartElement() && x.name() == u"xf") {
                const int id = x.attributes().value("numFmtId").toInt();
                styleFormats << (id == 0 ? QStringLiteral("General") : customFormats.value(id, QString::number(id)));
            }
        }
    }
    QStringList shared;
    {
        QXmlStreamReader x(entry("xl/sharedStrings.xml"));
        while (!x.atEnd()) {
            x.readNext();
            // Each si opens a new string and every t inside it is appended, so rich-text runs join
            // into one entry indexed by order.
            if (x.isStartElement() && x.name() == u"si")
                shared << QString();
            if (x.isStartElement() && x.name() == u"t")
                shared.last() += x.readElementText();
        }
    }
    {
        QXmlStreamReader x(entry("xl/worksheets/sheet1.xml"));
        Cell cell;
        int column = 0;
        QString type;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) {
                // A cell is committed when its element ends, growing the current row with default
                // Cells so gaps stay empty and trailing cells are never added.
                if (x.isEndElement() && x.name() == u"c") {
                    auto &r = m_rows.back();
                    if (int(r.size()) <= column)
                        r.resize(size_t(column + 1));
                    r[size_t(column)] = cell;
                }
                continue;
            }
            if (x.name() == u"col") {
                const int min = x.attributes().value("min").toInt(), max = x.attributes().value("max").toInt();
                for (int c = min; c <= max; ++c)
                    m_widths[c - 1] = x.attributes().value("width").toDouble();
            } else if (x.name() == u"row") {
                const int r = x.attributes().value("r").toInt();
                // Row r is 1-based, so resizing to r makes it m_rows.back(); skipped rows become
                // empty.
                m_rows.resize(size_t(r));
            } else if (x.name() == u"c") {
                cell = Cell();
                column = columnOf(x.attributes().value("r").toString());
                type = x.attributes().value("t").toString();
                const int s = x.attributes().value("s").toInt();
                cell.format = styleFormats.value(s, QStringLiteral("General"));
            } else if (x.name() == u"v") {
                const QString v = x.readElementText();
                // t="s" indexes the shared strings, t="str" holds the text itself, and any other
                // type is read as a number.
                if (type == u"s") {
                    cell.text = shared.value(v.toInt());
                } else if (type == u"str") {
                    cell.text = v;
                } else {
                    cell.number = true;
                    cell.value = v.toDouble();
                }
            } else if (x.name() == u"t") {
                cell.text += x.readElementText();
            }
        }
    }
    {
        QXmlStreamReader x(entry("docProps/core.xml"));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"title")
                m_title = x.readElementText();
    }
    {
        QXmlStreamReader x(entry("xl/workbook.xml"));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"sheet")
                m_sheetName = x.attributes().value("name").toString();
    }
    m_ok = m_files.contains(QStringLiteral("xl/worksheets/sheet1.xml"));
}

QByteArray XlsxReader::entry(const QString &name) const { return m_files.value(name); }

QString XlsxReader::shown(const Cell &c)
{
    if (!c.number)
        return c.text;
    const QDate epoch(1899, 12, 30);
    const double whole = std::floor(c.value);
    // The fraction of a day becomes milliseconds: 0.5 gives 43200000, shown as 12:00:00; the whole
    // part counts days from the epoch.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(std::llround((c.value - whole) * 86400000.0)));
    if (c.format == u"dd/mm/yyyy")
        return Formats::date(epoch.addDays(qint64(whole)));
    if (c.format == u"hh:mm:ss")
        return Formats::time(time);
    return Formats::general(c.value);
}

QStringList XlsxReader::shownRow(int r) const
{
    QStringList out;
    for (const Cell &c : row(r))
        out << shown(c);
    return out;
}
