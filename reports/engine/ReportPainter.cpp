#include "ReportPainter.h"
#include <QFont>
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
        m_lineHeight = m_p.fontMetrics().height() / m_unit;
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

    void text(const ReportItem &i, const QRectF &band)
    {
        if (i.text.isEmpty())
            return;
        useFont(i);
        const bool fixed = i.width > 0;
        const double width = fixed ? i.width : band.right() - i.left;
        const double height = i.height > 0 ? i.height : m_lineHeight;
        const QRectF box = mm(i.left, i.top, width, height);
        if (i.background.isValid()) {
            QRectF fill = box;
            if (!fixed)
                fill = m_p.boundingRect(box, int(i.alignment | Qt::AlignTop), i.text);
            m_p.fillRect(fill, i.background);
        }
        m_p.setPen(i.color);
        m_p.drawText(box, int(i.alignment | Qt::AlignTop | Qt::TextSingleLine | (fixed ? 0 : Qt::TextDontClip)),
                     i.text);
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
