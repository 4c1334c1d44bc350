#include "PointMarks.h"
#include "Formats.h"
#include <QAbstractSeries>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <algorithm>

namespace {
constexpr double kGap = 4; // pixels between the point and its mark, and between marks
}

PointMarks::PointMarks(QChart *chart) : m_chart(chart)
{
    m_font = chart->font();
    m_font.setPointSizeF(m_font.pointSizeF() * 0.9);
}

PointMarks::~PointMarks() = default; // the items belong to the chart

void PointMarks::clear()
{
    for (QGraphicsSimpleTextItem *item : m_items)
        delete item;
    m_items.clear();
}

void PointMarks::place(QAbstractSeries *series, const QVector<QPointF> &points)
{
    clear();
    if (points.isEmpty())
        return;
    const QFontMetricsF metrics(m_font);
    const QRectF plot = m_chart->plotArea();
    const QRectF room = m_chart->rect();
    QVector<QRectF> kept;
    for (const QPointF &p : points) {
        const QPointF at = m_chart->mapToPosition(p, series);
        const QString text = Formats::general(p.y());
        const QRectF box = metrics.boundingRect(text);
        QRectF r(at.x() - box.width() / 2, at.y() - kGap - metrics.height(), box.width(), metrics.height());
        if (at.x() < plot.left() - 0.5 || at.x() > plot.right() + 0.5 || !room.contains(r))
            continue;
        const QRectF spaced = r.adjusted(-kGap, -kGap, kGap, kGap);
        if (std::any_of(kept.begin(), kept.end(), [&](const QRectF &k) { return k.intersects(spaced); }))
            continue;
        auto *item = new QGraphicsSimpleTextItem(text, m_chart);
        item->setFont(m_font);
        item->setPos(r.topLeft());
        item->setZValue(10);
        m_items.push_back(item);
        kept << r;
    }
}

QStringList PointMarks::texts() const
{
    QStringList out;
    for (const QGraphicsSimpleTextItem *item : m_items)
        out << item->text();
    return out;
}

QVector<QRectF> PointMarks::rects() const
{
    QVector<QRectF> out;
    for (const QGraphicsSimpleTextItem *item : m_items)
        out << item->mapRectToParent(item->boundingRect());
    return out;
}
