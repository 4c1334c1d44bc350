#include "PageSpool.h"
#include <QDataStream>
#include <QDir>
#include <QIODevice>

namespace {

void writeColor(QDataStream &out, const QColor &c) { out << quint32(c.isValid() ? c.rgba() : 0) << c.isValid(); }

QColor readColor(QDataStream &in)
{
    quint32 rgba;
    bool valid;
    in >> rgba >> valid;
    return valid ? QColor::fromRgba(rgba) : QColor();
}

void writeRect(QDataStream &out, double left, double top, double width, double height)
{
    out << float(left) << float(top) << float(width) << float(height);
}

} // namespace

PageSpool::PageSpool() : m_file(QDir::tempPath() + QStringLiteral("/tarvelo-paginas-XXXXXX")) { m_file.open(); }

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
    QByteArray raw;
    QDataStream out(&raw, QIODevice::WriteOnly);
    out << float(page.paper.width()) << float(page.paper.height()) << quint32(page.bands.size());
    for (const PlacedBand &b : page.bands) {
        out << quint8(b.kind) << qint32(b.row);
        writeRect(out, b.rect.left(), b.rect.top(), b.rect.width(), b.rect.height());
        writeColor(out, b.background);
        out << quint32(b.items.size());
        for (const ReportItem &i : b.items) {
            out << quint8(i.kind);
            writeRect(out, i.left, i.top, i.width, i.height);
            out << quint32(i.alignment) << i.text << qint32(intern(i.fontFamily)) << float(i.fontPoints) << i.bold;
            writeColor(out, i.color);
            writeColor(out, i.background);
            out << float(i.penWidth);
            const qint64 key = i.picture.isNull() ? 0 : i.picture.cacheKey();
            if (key)
                m_pictures.insert(key, i.picture);
            out << key;
        }
    }
    return qCompress(raw, 1);
}

ReportPage PageSpool::decode(const QByteArray &bytes) const
{
    const QByteArray raw = qUncompress(bytes);
    QDataStream in(raw);
    ReportPage page;
    float w, h;
    quint32 bands;
    in >> w >> h >> bands;
    page.paper = QSizeF(w, h);
    page.bands.resize(bands);
    for (PlacedBand &b : page.bands) {
        quint8 kind;
        qint32 row;
        float l, t, bw, bh;
        quint32 items;
        in >> kind >> row >> l >> t >> bw >> bh;
        b.kind = BandKind(kind);
        b.row = row;
        b.rect = QRectF(l, t, bw, bh);
        b.background = readColor(in);
        in >> items;
        b.items.resize(items);
        for (ReportItem &i : b.items) {
            quint8 ik;
            float il, it, iw, ih, points, pen;
            quint32 alignment;
            qint32 family;
            qint64 key;
            in >> ik >> il >> it >> iw >> ih >> alignment >> i.text >> family >> points >> i.bold;
            i.kind = ItemKind(ik);
            i.left = il;
            i.top = it;
            i.width = iw;
            i.height = ih;
            i.alignment = Qt::Alignment(alignment);
            i.fontFamily = m_families.value(family);
            i.fontPoints = points;
            i.color = readColor(in);
            i.background = readColor(in);
            in >> pen >> key;
            i.penWidth = pen;
            if (key)
                i.picture = m_pictures.value(key);
        }
    }
    return page;
}

bool PageSpool::append(const ReportPage &page)
{
    const QByteArray bytes = encode(page);
    if (!m_file.isOpen() || !m_file.seek(m_end))
        return false;
    QDataStream out(&m_file);
    out << bytes;
    if (out.status() != QDataStream::Ok)
        return false;
    m_offsets.push_back(m_end);
    m_end = m_file.pos();
    return true;
}

ReportPage PageSpool::page(int index) const
{
    if (index < 0 || index >= count() || !m_file.seek(m_offsets[size_t(index)]))
        return {};
    QDataStream in(&m_file);
    QByteArray bytes;
    in >> bytes;
    return decode(bytes);
}
