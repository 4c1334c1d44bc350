#pragma once
#include "ChartMarks.h"
#include "PieSlices.h"

class QPieSeries;

// The labels around a pie, each a name and its share. Drawn by the window rather than by
// the chart component, whose own labels ran past a narrow plot and under the legend: a
// label takes the longest of a few readable forms that fits the plot beside its slice
// (on one line, else with its share on a second line), and one that would leave the
// plot, cover the pie or touch a neighbour is left out (the legend names every slice).
class SliceMarks : public ChartMarks {
public:
    explicit SliceMarks(QChart *chart);

    // One label a slice of `series`, whose slices were made from `slices` in that order;
    // slices thinner than `smallest` of the whole get none. Empty clears.
    void place(QPieSeries *series, const QVector<PieSlice> &slices, double smallest);
};
