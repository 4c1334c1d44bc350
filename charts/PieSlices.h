#pragma once
#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// The slices a pie of current stock draws: one per product with stock, in the order the
// rows came. A pie cannot show thousands of slices: beyond `maxSlices` the largest keep
// their own slice and the rest are drawn together as one "Outros" slice. Only the picture
// is grouped; the rows stay as they are.
struct PieSlice {
    QString label;
    double value = 0;
    int products = 1; // more than one for "Outros"
};

class PieSlices {
public:
    static constexpr int kMaxSlices = 10;

    // rowCount rows read through `row(i, &label, &value)`; a missing or non-positive stock
    // adds nothing to the pie.
    static QVector<PieSlice> build(int rowCount, const std::function<void(int, QString *, double *)> &row,
                                   int maxSlices = kMaxSlices);
    static double total(const QVector<PieSlice> &slices);
    // "PARAFUSO 12,5 %": the label and its share of the whole, as the marks show it.
    static QString mark(const PieSlice &slice, double total);
    // The marks of all slices, each no wider than `width` by `metrics`: a long label loses
    // its middle ("ENXADA…CABO 80 CM 12 %"), never its end nor its share, and labels that
    // would read the same are given more room, up to `widest`, until they differ.
    static QStringList marks(const QVector<PieSlice> &slices, double total, const QFontMetricsF &metrics, double width,
                             double widest);
};
