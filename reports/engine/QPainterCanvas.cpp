/*
 * Draws report items on a QPainter, taking positions, sizes and pen widths in millimetres and
 * scaling them by the device's horizontal logical DPI. setFont looks each family, size and weight
 * up in a cache of fonts with their metrics, builds any it lacks and makes it current. fit and the
 * text draws then measure and paint with that font. The constructor sets a default 7-point font,
 * so a current font exists before the first call.
 */
#include "QPainterCanvas.h"
#include <QPaintDevice>
#include <QPainter>

// Device units per millimetre. For example, a 96 dpi screen gives 96 / 25.4 ≈ 3.78, and a 600 dpi
// printer gives about 23.6.
QPainterCanvas::QPainterCanvas(QPainter &painter) : m_p(painter), m_unit(painter.device()->logicalDpiX() / 25.4)
{
    setFont(QStringLiteral("Arial"), 7, false);
}

QRectF QPainterCanvas::device(const QRectF &mm) const
{
    return {mm.x() * m_unit, mm.y() * m_unit, mm.width() * m_unit, mm.height() * m_unit};
}

void QPainterCanvas::setFont(const QString &family, double points, bool bold)
{
    // Cache key as family/points with a "b" suffix for bold, for example Arial/8b.
    const QString key = family + QLatin1Char('/') + QString::number(points) + (bold ? "b" : "");
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        Font f;
        f.font = QFont(family);
        f.font.setPointSizeF(points);
        f.font.setBold(bold);
        // Metrics are taken on the painter's device so they match what it draws. Dividing by
        // m_unit gives millimetres.
        f.metrics = QFontMetricsF(f.font, m_p.device());
        f.ascent = f.metrics.ascent() / m_unit;
        f.lineHeight = f.metrics.height() / m_unit;
        it = m_fonts.emplace(key, std::move(f)).first;
    }
    m_font = &it->second;
    m_p.setFont(m_font->font);
}

// Measured a character at a time: the paragraph layout of QPainter's rectangle form
// costs many times more on long reports.
double QPainterCanvas::fit(QStringView text, double maxWidth, qsizetype &fits)
{
    const double limit = maxWidth * m_unit;
    double width = 0;
    fits = text.size();
    for (qsizetype k = 0; k < text.size(); ++k) {
        const double w = m_font->metrics.horizontalAdvance(text[k]);
        // A negative maxWidth means no limit. Otherwise the loop stops at the first character that
        // would pass the limit, and fits counts the ones before it.
        if (maxWidth >= 0 && width + w > limit) {
            fits = k;
            break;
        }
        width += w;
    }
    // The width of the fitting prefix, converted back to millimetres.
    return width / m_unit;
}

void QPainterCanvas::drawText(QPointF baseline, QStringView text, const QColor &color)
{
    m_p.setPen(color);
    m_p.drawText(baseline * m_unit, text.toString());
}

void QPainterCanvas::fillRect(const QRectF &rect, const QColor &color)
{
    m_p.fillRect(device(rect), color);
}

void QPainterCanvas::drawLine(QPointF from, QPointF to, double penWidth, const QColor &color)
{
    QPen pen(color);
    pen.setWidthF(penWidth * m_unit);
    m_p.setPen(pen);
    m_p.drawLine(from * m_unit, to * m_unit);
}

void QPainterCanvas::drawFrame(const QRectF &rect, double penWidth, const QColor &color)
{
    QPen pen(color);
    pen.setWidthF(penWidth * m_unit);
    m_p.setPen(pen);
    m_p.setBrush(Qt::NoBrush);
    m_p.drawRect(device(rect));
}

void QPainterCanvas::drawImage(const QRectF &rect, const QImage &image)
{
    m_p.drawImage(device(rect), image);
}
