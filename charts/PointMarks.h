#pragma once
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QVector>
#include <vector>

class QAbstractSeries;
class QChart;
class QGraphicsSimpleTextItem;

// The values written above the points of a series. Drawn by the window rather than by
// the chart component, whose own labels outlived their series and ran into each other:
// each refresh removes every mark and writes those of the current points only, each
// whole, and a mark that would touch a neighbour is left out instead.
class PointMarks {
public:
    explicit PointMarks(QChart *chart);
    ~PointMarks();

    // Marks `points` of `series` (in the series' values), left to right; empty clears.
    void place(QAbstractSeries *series, const QVector<QPointF> &points);
    void clear();

    // What is on the chart now, left to right (tests, pictures).
    QStringList texts() const;
    QVector<QRectF> rects() const; // in the chart's coordinates

private:
    QChart *m_chart;
    QFont m_font;
    std::vector<QGraphicsSimpleTextItem *> m_items;
};
