#pragma once
#include "ChartMarks.h"

class QAbstractSeries;

// The values written above the points of a series. Drawn by the window rather than by
// the chart component, whose own labels outlived their series and ran into each other:
// each refresh removes every mark and writes those of the current points only, each
// whole, and a mark that would touch a neighbour is left out instead.
class PointMarks : public ChartMarks {
public:
    explicit PointMarks(QChart *chart);

    // Marks `points` of `series` (in the series' values), left to right; empty clears.
    void place(QAbstractSeries *series, const QVector<QPointF> &points);
};
