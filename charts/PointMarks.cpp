/*
 * Writes each point's value above it, taking the points in the order given, after removing every
 * earlier mark. A mark is left out when its point falls beyond the plot's sides, when its text
 * would leave the chart, or when it comes within kGap of a mark already written.
 */
#include "PointMarks.h"
#include "Formats.h"
#include <QAbstractSeries>
#include <QChart>
#include <QFontMetricsF>
#include <algorithm>

namespace {
constexpr double kGap = 4; // pixels between the point and its mark, and between marks
}

PointMarks::PointMarks(QChart *chart) : ChartMarks(chart, 0.9) {}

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
        // The box is centred on the point, kGap above it and one full font height tall.
        QRectF r(at.x() - box.width() / 2, at.y() - kGap - metrics.height(), box.width(), metrics.height());
        if (at.x() < plot.left() - 0.5 || at.x() > plot.right() + 0.5 || !room.contains(r))
            continue;
        const QRectF spaced = r.adjusted(-kGap, -kGap, kGap, kGap);
        if (std::any_of(kept.begin(), kept.end(), [&](const QRectF &k) { return k.intersects(spaced); }))
            continue;
        write(text, r.topLeft());
        kept << r;
    }
}
