#include "ReportPainter.h"
#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

namespace ReportPainter {

namespace {

class PagePainter {
public:
    explicit PagePainter(QPainter &p) : m_p(p), m_unit(p.device()->logicalDpiX() / 25.4) {}

    QRectF mm(double x, double y, double w, double h) const { return {x * m_unit, y * m_unit, w * m_unit, h * m_unit}; }

    void band(const PlacedBand &b)
    {
        if (b.background.isValid())
            m_p.fillRect(mm(b.rect.x(), b.rect.y(), b.rect.width(), b.rect.height()), b.background);
        for (const ReportItem &i : b.items)
            item(i, b.rect);
    }

private:
    void useFont(const ReportItem &i)
    {
        if (i.fontFamily == m_family && i.fontPoints == m_points && i.bold == m_bold)
            return;
        QFont f(i.fontFamily);
        f.setPointSizeF(i.fontPoints);
        f.setBold(i.bold);
        m_p.setFont(f);
        m_family = i.fontFamily;
        m_points = i.fontPoints;
        m_bold = i.bold;
        m_metrics = QFontMetricsF(m_p.font(), m_p.device());
        m_lineHeight = m_metrics.height() / m_unit;
    }

    void item(const ReportItem &i, const QRectF &band)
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
    void text(const ReportItem &i, const QRectF &band)
    {
        if (i.text.isEmpty())
            return;
        useFont(i);
        const bool fixed = i.width > 0;
        const double boxWidth = (fixed ? i.width : band.right() - i.left) * m_unit;
        QString shown = i.text;
        double width = 0;
        for (qsizetype k = 0; k < shown.size(); ++k) {
            const double w = m_metrics.horizontalAdvance(shown[k]);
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
        if (i.background.isValid())
            m_p.fillRect(QRectF(x, top, width, (i.height > 0 ? i.height : m_lineHeight) * m_unit), i.background);
        m_p.setPen(i.color);
        m_p.drawText(QPointF(x, top + m_metrics.ascent()), shown);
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
    double m_unit;
    QString m_family;
    double m_points = -1;
    bool m_bold = false;
    double m_lineHeight = 0;
    QFontMetricsF m_metrics{QFont()};
};

} // namespace

void paintPage(const ReportPage &page, QPainter &painter)
{
    painter.save();
    PagePainter pp(painter);
    for (const PlacedBand &b : page.bands)
        pp.band(b);
    painter.restore();
}

} // namespace ReportPainter
