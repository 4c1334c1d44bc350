/*
 * Stores laid-out report pages in a temporary file and rebuilds them on demand. encode writes each
 * page as a header, then bands, then items, where each item holds only the fields that differ from
 * the item at the same index in the previous band of its kind, and compresses the result with LZ4.
 * append writes the encoded block at the file's end and records its offset; page seeks back to it
 * and decode reverses the steps. Font family names and images are shared across pages in memory:
 * the file holds only their indices and cache keys.
 */
#include "PageSpool.h"
#include <QDataStream>
#include <QDir>
#include <QIODevice>
#include <array>
#include <cstring>
#include <string>
#include <vector>
#include <lz4.h>

namespace {

// Pages are written as plain bytes in the machine's order (the file lives only as long
// as the preview) and squeezed with LZ4, fast enough to keep up with the layout.
class Writer {
public:
    explicit Writer(std::string &out) : m_out(out) {}
    // Copies the value's bytes as they are; a float takes 4 bytes and a quint16 mask takes 2.
    template <class T> void pod(T v) { m_out.append(reinterpret_cast<const char *>(&v), sizeof v); }
    void text(const QString &s)
    {
        // A 32-bit count of UTF-16 units, then 2 bytes each. For example, "ABC" takes 4 + 6 = 10
        // bytes.
        pod(quint32(s.size()));
        m_out.append(reinterpret_cast<const char *>(s.constData()), size_t(s.size()) * sizeof(QChar));
    }
    // Five bytes: the RGBA value, then a validity flag. An invalid colour writes 0 and 0 and reads
    // back as an invalid QColor.
    void color(const QColor &c) { pod(quint32(c.isValid() ? c.rgba() : 0)), pod(quint8(c.isValid())); }
    void rect(double left, double top, double width, double height)
    {
        // Geometry is kept as float, so millimetre values come back at float precision.
        pod(float(left)), pod(float(top)), pod(float(width)), pod(float(height));
    }

private:
    std::string &m_out;
};

class Reader {
public:
    Reader(const char *data, qsizetype size) : m_p(data), m_end(data + size) {}
    template <class T> T pod()
    {
        T v{};
        // When fewer bytes remain than the value needs, the value stays zero.
        if (m_end - m_p >= qsizetype(sizeof v))
            std::memcpy(&v, m_p, sizeof v);
        m_p += sizeof v;
        return v;
    }
    QString text()
    {
        const qsizetype n = pod<quint32>();
        // A count longer than the remaining data yields an empty string, and nothing is consumed.
        if (n < 0 || (m_end - m_p) / qsizetype(sizeof(QChar)) < n)
            return {};
        QString s(reinterpret_cast<const QChar *>(m_p), n);
        m_p += n * qsizetype(sizeof(QChar));
        return s;
    }
    QColor color()
    {
        const quint32 rgba = pod<quint32>();
        return pod<quint8>() ? QColor::fromRgba(rgba) : QColor();
    }

private:
    const char *m_p, *m_end;
};

// An item as the spool keeps it. Each item is written as the fields that differ from the
// item at the same place in the page's last band of its kind (rows repeat their layout:
// mostly the text and the height on the page change).
struct Kept {
    // These defaults are what the first item of each kind is compared against. family -1 never
    // matches a real index, so the first item always writes its family.
    quint8 kind = 0;
    float left = 0, top = 0, width = 0, height = 0;
    quint32 alignment = 0;
    QString text;
    qint32 family = -1;
    float points = 0;
    quint8 bold = 0;
    QColor color, background;
    float penWidth = 0;
    qint64 picture = 0;
};

enum Field : quint16 {
    // Fourteen flags, one per field of Kept, all fitting the 16-bit mask written before each item.
    KindField = 1 << 0, LeftField = 1 << 1, TopField = 1 << 2, WidthField = 1 << 3, HeightField = 1 << 4,
    AlignmentField = 1 << 5, TextField = 1 << 6, FamilyField = 1 << 7, PointsField = 1 << 8, BoldField = 1 << 9,
    ColorField = 1 << 10, BackgroundField = 1 << 11, PenField = 1 << 12, PictureField = 1 << 13,
};

bool same(const QColor &a, const QColor &b)
{
    // Two invalid colours count as equal, and so do colours with different specs but the same
    // RGBA.
    return a == b || (a.isValid() == b.isValid() && (!a.isValid() || a.rgba() == b.rgba()));
}

// The items last written for each band kind on the page.
using LastItems = std::array<std::vector<Kept>, 4>;

const Kept &previous(LastItems &last, quint8 kind, size_t index)
{
    // Returned for an index the kind has not reached yet, so that item is written against the
    // defaults.
    static const Kept none;
    // & 3 keeps the index within the four slots, one per BandKind.
    std::vector<Kept> &items = last[kind & 3];
    return index < items.size() ? items[index] : none;
}

void remember(LastItems &last, quint8 kind, size_t index, Kept &&item)
{
    std::vector<Kept> &items = last[kind & 3];
    // The slot list grows to the widest band of the kind seen so far on this page.
    if (items.size() <= index)
        items.resize(index + 1);
    items[index] = std::move(item);
}

} // namespace

// QTemporaryFile replaces the XXXXXX with a unique suffix. The file is opened once and kept for
// the spool's lifetime.
PageSpool::PageSpool() : m_file(QDir::tempPath() + QStringLiteral("/tarvelo-paginas-XXXXXX")) { m_file.open(); }

// Families are numbered once per spool, and the numbers hold across pages, so decode can look them
// up in m_families.
int PageSpool::intern(const QString &family)
{
    auto it = m_familyIndex.constFind(family);
    if (it != m_familyIndex.constEnd())
        return *it;
    m_families << family;
    return m_familyIndex.insert(family, int(m_families.size() - 1)).value();
}

QByteArray PageSpool::encode(const ReportPage &page)
{
    // The buffer is reused between calls, so its capacity survives and only its contents are
    // cleared.
    thread_local std::string raw;
    raw.clear();
    Writer out(raw);
    // A fresh history per page lets any page decode on its own, in any order.
    LastItems last;
    out.pod(float(page.paper.width())), out.pod(float(page.paper.height())), out.pod(quint32(page.bands.size()));
    for (const PlacedBand &b : page.bands) {
        const quint8 bandKind = quint8(b.kind);
        out.pod(bandKind), out.pod(qint32(b.row));
        out.rect(b.rect.left(), b.rect.top(), b.rect.width(), b.rect.height());
        out.color(b.background);
        out.pod(quint32(b.items.size()));
        for (size_t k = 0; k < b.items.size(); ++k) {
            const ReportItem &i = b.items[k];
            const Kept &before = previous(last, bandKind, k);
            Kept now;
            now.kind = quint8(i.kind);
            now.left = float(i.left), now.top = float(i.top), now.width = float(i.width), now.height = float(i.height);
            now.alignment = quint32(i.alignment);
            now.text = i.text;
            // When the previous item's family has the same name, its index is reused without a
            // hash lookup.
            now.family = before.family >= 0 && m_families[before.family] == i.fontFamily ? before.family
                                                                                         : intern(i.fontFamily);
            now.points = float(i.fontPoints);
            now.bold = quint8(i.bold);
            now.color = i.color;
            now.background = i.background;
            now.penWidth = float(i.penWidth);
            // Items without a picture store 0. Each distinct image is kept once, by its cache key.
            now.picture = i.picture.isNull() ? 0 : i.picture.cacheKey();
            if (now.picture && !m_pictures.contains(now.picture))
                m_pictures.insert(now.picture, i.picture);

            // For example, a row that repeats the previous row's layout with a new code text gets
            // mask 64 (TextField) and writes only 2 bytes plus the text.
            quint16 changed = 0;
            changed |= now.kind != before.kind ? KindField : 0;
            changed |= now.left != before.left ? LeftField : 0;
            changed |= now.top != before.top ? TopField : 0;
            changed |= now.width != before.width ? WidthField : 0;
            changed |= now.height != before.height ? HeightField : 0;
            changed |= now.alignment != before.alignment ? AlignmentField : 0;
            changed |= now.text != before.text ? TextField : 0;
            changed |= now.family != before.family ? FamilyField : 0;
            changed |= now.points != before.points ? PointsField : 0;
            changed |= now.bold != before.bold ? BoldField : 0;
            changed |= !same(now.color, before.color) ? ColorField : 0;
            changed |= !same(now.background, before.background) ? BackgroundField : 0;
            changed |= now.penWidth != before.penWidth ? PenField : 0;
            changed |= now.picture != before.picture ? PictureField : 0;
            out.pod(changed);
            if (changed & KindField) out.pod(now.kind);
            if (changed & LeftField) out.pod(now.left);
            if (changed & TopField) out.pod(now.top);
            if (changed & WidthField) out.pod(now.width);
            if (changed & HeightField) out.pod(now.height);
            if (changed & AlignmentField) out.pod(now.alignment);
            if (changed & TextField) out.text(now.text);
            if (changed & FamilyField) out.pod(now.family);
            if (changed & PointsField) out.pod(now.points);
            if (changed & BoldField) out.pod(now.bold);
            if (changed & ColorField) out.color(now.color);
            if (changed & BackgroundField) out.color(now.background);
            if (changed & PenField) out.pod(now.penWidth);
            if (changed & PictureField) out.pod(now.picture);
            remember(last, bandKind, k, std::move(now));
        }
    }
    // The first 4 bytes hold the raw size in native order, and LZ4's bound covers the worst case
    // that follows. Acceleration 4 favours speed over ratio.
    QByteArray packed(qsizetype(sizeof(quint32)) + LZ4_compressBound(int(raw.size())), Qt::Uninitialized);
    const quint32 rawSize = quint32(raw.size());
    std::memcpy(packed.data(), &rawSize, sizeof rawSize);
    const int n = LZ4_compress_fast(raw.data(), packed.data() + sizeof rawSize, int(raw.size()),
                                    int(packed.size() - qsizetype(sizeof rawSize)), 4);
    // If compression fails, the block is empty, and decode turns it back into an empty page.
    packed.truncate(n > 0 ? qsizetype(sizeof rawSize) + n : 0);
    return packed;
}

ReportPage PageSpool::decode(const QByteArray &bytes) const
{
    ReportPage page;
    quint32 rawSize = 0;
    if (bytes.size() < qsizetype(sizeof rawSize))
        return page;
    std::memcpy(&rawSize, bytes.constData(), sizeof rawSize);
    QByteArray raw(qsizetype(rawSize), Qt::Uninitialized);
    // Anything other than exactly rawSize bytes back yields an empty page.
    if (LZ4_decompress_safe(bytes.constData() + sizeof rawSize, raw.data(), int(bytes.size() - qsizetype(sizeof rawSize)),
                            int(rawSize))
        != int(rawSize))
        return page;
    Reader in(raw.constData(), raw.size());
    LastItems last;
    const float w = in.pod<float>(), h = in.pod<float>();
    page.paper = QSizeF(w, h);
    // The band and item counts come from the data and size the page's vectors directly.
    page.bands.resize(in.pod<quint32>());
    for (PlacedBand &b : page.bands) {
        const quint8 bandKind = in.pod<quint8>();
        b.kind = BandKind(bandKind);
        b.row = in.pod<qint32>();
        const float l = in.pod<float>(), t = in.pod<float>(), bw = in.pod<float>(), bh = in.pod<float>();
        b.rect = QRectF(l, t, bw, bh);
        b.background = in.color();
        b.items.resize(in.pod<quint32>());
        for (size_t k = 0; k < b.items.size(); ++k) {
            // Each item starts as a copy of the item at the same index in the previous band of its
            // kind, and the fields flagged in the mask then overwrite it.
            Kept now = previous(last, bandKind, k);
            const quint16 changed = in.pod<quint16>();
            if (changed & KindField) now.kind = in.pod<quint8>();
            if (changed & LeftField) now.left = in.pod<float>();
            if (changed & TopField) now.top = in.pod<float>();
            if (changed & WidthField) now.width = in.pod<float>();
            if (changed & HeightField) now.height = in.pod<float>();
            if (changed & AlignmentField) now.alignment = in.pod<quint32>();
            if (changed & TextField) now.text = in.text();
            if (changed & FamilyField) now.family = in.pod<qint32>();
            if (changed & PointsField) now.points = in.pod<float>();
            if (changed & BoldField) now.bold = in.pod<quint8>();
            if (changed & ColorField) now.color = in.color();
            if (changed & BackgroundField) now.background = in.color();
            if (changed & PenField) now.penWidth = in.pod<float>();
            if (changed & PictureField) now.picture = in.pod<qint64>();
            ReportItem &i = b.items[k];
            i.kind = ItemKind(now.kind);
            i.left = now.left;
            i.top = now.top;
            i.width = now.width;
            i.height = now.height;
            i.alignment = Qt::Alignment(now.alignment);
            i.text = now.text;
            // An index outside m_families gives an empty family name.
            i.fontFamily = m_families.value(now.family);
            i.fontPoints = now.points;
            i.bold = now.bold;
            i.color = now.color;
            i.background = now.background;
            i.penWidth = now.penWidth;
            // Items with no picture keep their default image.
            if (now.picture)
                i.picture = m_pictures.value(now.picture);
            remember(last, bandKind, k, std::move(now));
        }
    }
    return page;
}

bool PageSpool::append(const ReportPage &page)
{
    const QByteArray bytes = encode(page);
    // The seek is needed because page() reads move the file position.
    if (!m_file.isOpen() || !m_file.seek(m_end))
        return false;
    QDataStream out(&m_file);
    // QDataStream writes the array with its length in front, so page() can read back exactly this
    // block.
    out << bytes;
    if (out.status() != QDataStream::Ok)
        return false;
    m_offsets.push_back(m_end);
    // The next page starts where this one ended. m_end is also the spool's size on disk.
    m_end = m_file.pos();
    return true;
}

ReportPage PageSpool::page(int index) const
{
    // An out-of-range index or a failed seek gives an empty page.
    if (index < 0 || index >= count() || !m_file.seek(m_offsets[size_t(index)]))
        return {};
    QDataStream in(&m_file);
    QByteArray bytes;
    in >> bytes;
    return decode(bytes);
}
