#include "ReportPainter.h"
#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <map>

// A font of the report with its measures for the device, made once per run.
struct ReportFont {
    QFont font;
    QFontMetricsF metrics{QFont()};
    double lineHeight = 0; // millimetres
};

struct ReportPainter::Fonts {
    const QPaintDevice *device = nullptr;
    std::map<QString, ReportFont> fonts; // by family, points and weight (nodes stay put)
    ReportFont *current = nullptr;
};

namespace {

class PagePainter {
public:
    PagePainter(QPainter &p, ReportPainter::Fonts &fonts)
        : m_p(p), m_fonts(fonts), m_unit(p.device()->logicalDpiX() / 25.4)
    {
        if (m_fonts.device != p.device()) {
            m_fonts.fonts.clear();
            m_fonts.current = nullptr;
            m_fonts.device = p.device();
        }
        if (m_fonts.current)
            m_p.setFont(m_fonts.current->font);
    }

    QRectF mm(double x, double y, double w, double h) const { return {x * m_unit, y * m_unit, w * m_unit, h * m_unit}; }

    void band(const PlacedBand &b)
    {
        if (b.background.isValid())
            m_p.fillRect(mm(b.rect.x(), b.rect.y(), b.rect.width(), b.rect.height()), b.background);
        for (const ReportItem &i : b.items)
            item(i, b);
    }

private:
    void useFont(const ReportItem &i)
    {
        if (m_fonts.current && i.fontFamily == m_family && i.fontPoints == m_points && i.bold == m_bold)
            return;
        m_family = i.fontFamily;
        m_points = i.fontPoints;
        m_bold = i.bold;
        const QString key = i.fontFamily + QLatin1Char('/') + QString::number(i.fontPoints) + (i.bold ? "b" : "");
        auto it = m_fonts.fonts.find(key);
        if (it == m_fonts.fonts.end()) {
            QFont f(i.fontFamily);
            f.setPointSizeF(i.fontPoints);
            f.setBold(i.bold);
            ReportFont t;
            t.font = f;
            t.metrics = QFontMetricsF(f, m_p.device());
            t.lineHeight = t.metrics.height() / m_unit;
            it = m_fonts.fonts.emplace(key, std::move(t)).first;
        }
        m_fonts.current = &it->second;
        m_p.setFont(it->second.font);
    }

    void item(const ReportItem &i, const PlacedBand &band)
    {
        switch (i.kind) {
        case ItemKind::Label:
        case ItemKind::DataText: text(i, band); break;
        case ItemKind::DataPicture: picture(i); break;
        case ItemKind::Shape: shape(i); break;
        }
    }

    // Texts are placed by their own measure and drawn at a point: the rectangle form of
    // drawText lays every string out as a paragraph, many times slower on long reports.
    void text(const ReportItem &i, const PlacedBand &band)
    {
        if (i.text.isEmpty())
            return;
        useFont(i);
        const QFontMetricsF &metrics = m_fonts.current->metrics;
        const bool fixed = i.width > 0;
        const double boxWidth = (fixed ? i.width : band.rect.right() - i.left) * m_unit;
        QString shown = i.text;
        double width = 0;
        for (qsizetype k = 0; k < shown.size(); ++k) {
            const double w = metrics.horizontalAdvance(shown[k]);
            if (fixed && width + w > boxWidth + 0.5) { // a fixed width cuts the text there
                shown.truncate(k);
                break;
            }
            width += w;
        }
        if (shown.isEmpty())
            return;
        double x = i.left * m_unit;
        if (i.alignment & Qt::AlignHCenter)
            x += (boxWidth - width) / 2;
        else if (i.alignment & Qt::AlignRight)
            x += boxWidth - width;
        const double top = i.top * m_unit;
        const double height = i.height > 0 ? i.height : m_fonts.current->lineHeight;
        // An item painted in its band's own colour inside the band adds nothing to see.
        if (i.background.isValid() &&
            !(i.background == band.background && band.rect.contains(QRectF(x / m_unit, i.top, width / m_unit, height))))
            m_p.fillRect(QRectF(x, top, width, height * m_unit), i.background);
        m_p.setPen(i.color);
        m_p.drawText(QPointF(x, top + metrics.ascent()), shown);
    }

    void picture(const ReportItem &i)
    {
        if (i.picture.isNull())
            return;
        const QRectF box = mm(i.left, i.top, i.width, i.height);
        QSizeF size = i.picture.size();
        size.scale(box.size(), Qt::KeepAspectRatio);
        m_p.drawImage(QRectF(box.topLeft(), size), i.picture);
    }

    void shape(const ReportItem &i)
    {
        QPen pen(i.color);
        pen.setWidthF(i.penWidth * m_unit);
        m_p.setPen(pen);
        m_p.setBrush(Qt::NoBrush);
        const QRectF r = mm(i.left, i.top, i.width, i.height);
        if (i.height == 0 || i.width == 0)
            m_p.drawLine(r.topLeft(), r.bottomRight());
        else
            m_p.drawRect(r);
    }

    QPainter &m_p;
    ReportPainter::Fonts &m_fonts;
    double m_unit;
    QString m_family; // the font of the last text, compared before building its key
    double m_points = -1;
    bool m_bold = false;
};

} // namespace

ReportPainter::ReportPainter() : m_fonts(std::make_unique<Fonts>()) {}
ReportPainter::~ReportPainter() = default;

void ReportPainter::paintPage(const ReportPage &page, QPainter &painter)
{
    painter.save();
    PagePainter pp(painter, *m_fonts);
    for (const PlacedBand &b : page.bands)
        pp.band(b);
    painter.restore();
}
