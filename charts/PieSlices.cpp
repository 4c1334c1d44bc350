#include "PieSlices.h"
#include "Formats.h"
#include <QHash>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

QVector<PieSlice> PieSlices::build(int rowCount, const std::function<void(int, QString *, double *)> &row, int maxSlices)
{
    struct Item {
        int row;
        double value;
    };
    std::vector<Item> items;
    items.reserve(size_t(std::max(rowCount, 0)));
    QString label;
    for (int i = 0; i < rowCount; ++i) {
        double value = 0;
        row(i, nullptr, &value);
        if (value > 0 && std::isfinite(value))
            items.push_back({i, value});
    }

    QVector<PieSlice> out;
    if (int(items.size()) <= maxSlices) {
        for (const Item &it : items) {
            row(it.row, &label, nullptr);
            out.append({label, it.value, 1});
        }
        return out;
    }

    // The largest keep their slice (ties: the earlier row), shown in row order.
    const int own = std::max(maxSlices - 1, 0);
    std::vector<Item> largest = items;
    auto bigger = [](const Item &a, const Item &b) { return a.value != b.value ? a.value > b.value : a.row < b.row; };
    std::nth_element(largest.begin(), largest.begin() + own, largest.end(), bigger);
    largest.resize(size_t(own));
    std::sort(largest.begin(), largest.end(), [](const Item &a, const Item &b) { return a.row < b.row; });

    double all = 0;
    for (const Item &it : items)
        all += it.value;
    double kept = 0;
    for (const Item &it : largest) {
        row(it.row, &label, nullptr);
        out.append({label, it.value, 1});
        kept += it.value;
    }
    const int rest = int(items.size()) - own;
    out.append({QStringLiteral("Outros (%1 produtos)").arg(Formats::locale().toString(rest)), all - kept, rest});
    return out;
}

double PieSlices::total(const QVector<PieSlice> &slices)
{
    return std::accumulate(slices.begin(), slices.end(), 0.0, [](double s, const PieSlice &p) { return s + p.value; });
}

namespace {

// "12,5 %": two decimals at most, without trailing zeros.
QString share(double value, double total)
{
    const double percent = total > 0 ? value * 100.0 / total : 0;
    // Two decimals at most, without trailing zeros: "10 %", "12,5 %", "33,33 %".
    QString number = Formats::locale().toString(percent, 'f', 2);
    const QChar comma = Formats::locale().decimalPoint().at(0);
    if (number.contains(comma)) {
        while (number.endsWith('0'))
            number.chop(1);
        if (number.endsWith(comma))
            number.chop(1);
    }
    return number + QStringLiteral(" %");
}

} // namespace

QString PieSlices::mark(const PieSlice &slice, double total)
{
    return slice.label + QLatin1Char(' ') + share(slice.value, total);
}

QStringList PieSlices::marks(const QVector<PieSlice> &slices, double total, const QFontMetricsF &metrics,
                             double maxWidth)
{
    QStringList out;
    for (const PieSlice &s : slices) {
        const QString tail = QLatin1Char(' ') + share(s.value, total);
        const double room = std::max(maxWidth - metrics.horizontalAdvance(tail), metrics.averageCharWidth() * 6);
        out << metrics.elidedText(s.label, Qt::ElideMiddle, room) + tail;
    }
    // Shortened alike, they would name two products the same: those stay whole.
    QHash<QString, int> times;
    for (const QString &m : out)
        ++times[m];
    for (qsizetype i = 0; i < out.size(); ++i)
        if (times.value(out[i]) > 1)
            out[i] = mark(slices[i], total);
    return out;
}
