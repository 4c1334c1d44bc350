#include "PageSpool.h"
#include <QDataStream>
#include <QDir>
#include <QIODevice>
#include <cstring>
#include <lz4.h>

namespace {

// Pages are written as plain bytes in the machine's order (the file lives only as long
// as the preview) and squeezed with LZ4, fast enough to keep up with the layout.
class Writer {
public:
    explicit Writer(QByteArray &out) : m_out(out) {}
    template <class T> void pod(T v) { m_out.append(reinterpret_cast<const char *>(&v), sizeof v); }
    void text(const QString &s)
    {
        pod(quint32(s.size()));
        m_out.append(reinterpret_cast<const char *>(s.constData()), s.size() * qsizetype(sizeof(QChar)));
    }
    void color(const QColor &c) { pod(quint32(c.isValid() ? c.rgba() : 0)), pod(quint8(c.isValid())); }
    void rect(double left, double top, double width, double height)
    {
        pod(float(left)), pod(float(top)), pod(float(width)), pod(float(height));
    }

private:
    QByteArray &m_out;
};

class Reader {
public:
    explicit Reader(const QByteArray &in) : m_p(in.constData()), m_end(in.constData() + in.size()) {}
    template <class T> T pod()
    {
        T v{};
        if (m_end - m_p >= qsizetype(sizeof v))
            std::memcpy(&v, m_p, sizeof v);
        m_p += sizeof v;
        return v;
    }
    QString text()
    {
        const qsizetype n = pod<quint32>();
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
    thread_local QByteArray raw;
    raw.resize(0);
    Writer out(raw);
    out.pod(float(page.paper.width())), out.pod(float(page.paper.height())), out.pod(quint32(page.bands.size()));
    for (const PlacedBand &b : page.bands) {
        out.pod(quint8(b.kind)), out.pod(qint32(b.row));
        out.rect(b.rect.left(), b.rect.top(), b.rect.width(), b.rect.height());
        out.color(b.background);
        out.pod(quint32(b.items.size()));
        for (const ReportItem &i : b.items) {
            out.pod(quint8(i.kind));
            out.rect(i.left, i.top, i.width, i.height);
            out.pod(quint32(i.alignment));
            out.text(i.text);
            out.pod(qint32(intern(i.fontFamily))), out.pod(float(i.fontPoints)), out.pod(quint8(i.bold));
            out.color(i.color);
            out.color(i.background);
            out.pod(float(i.penWidth));
            const qint64 key = i.picture.isNull() ? 0 : i.picture.cacheKey();
            if (key)
                m_pictures.insert(key, i.picture);
            out.pod(key);
        }
    }
    QByteArray packed(qsizetype(sizeof(quint32)) + LZ4_compressBound(int(raw.size())), Qt::Uninitialized);
    const quint32 rawSize = quint32(raw.size());
    std::memcpy(packed.data(), &rawSize, sizeof rawSize);
    const int n = LZ4_compress_default(raw.constData(), packed.data() + sizeof rawSize, int(raw.size()),
                                       int(packed.size() - qsizetype(sizeof rawSize)));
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
    if (LZ4_decompress_safe(bytes.constData() + sizeof rawSize, raw.data(), int(bytes.size() - qsizetype(sizeof rawSize)),
                            int(rawSize))
        != int(rawSize))
        return page;
    Reader in(raw);
    const float w = in.pod<float>(), h = in.pod<float>();
    page.paper = QSizeF(w, h);
    page.bands.resize(in.pod<quint32>());
    for (PlacedBand &b : page.bands) {
        b.kind = BandKind(in.pod<quint8>());
        b.row = in.pod<qint32>();
        const float l = in.pod<float>(), t = in.pod<float>(), bw = in.pod<float>(), bh = in.pod<float>();
        b.rect = QRectF(l, t, bw, bh);
        b.background = in.color();
        b.items.resize(in.pod<quint32>());
        for (ReportItem &i : b.items) {
            i.kind = ItemKind(in.pod<quint8>());
            i.left = in.pod<float>();
            i.top = in.pod<float>();
            i.width = in.pod<float>();
            i.height = in.pod<float>();
            i.alignment = Qt::Alignment(in.pod<quint32>());
            i.text = in.text();
            i.fontFamily = m_families.value(in.pod<qint32>());
            i.fontPoints = in.pod<float>();
            i.bold = in.pod<quint8>();
            i.color = in.color();
            i.background = in.color();
            i.penWidth = in.pod<float>();
            if (const qint64 key = in.pod<qint64>())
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
