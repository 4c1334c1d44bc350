/*
 * Turns table rows into pie slices and their labels. build reads each row's value through the
 * callback and keeps only positive finite values. When there are more than maxSlices, it keeps the
 * largest maxSlices-1 in row order and folds the rest into one "Outros" slice that carries their
 * count. total sums slice values; mark and marks join a label with its share of that total, and
 * marks also shortens names to a width while keeping them apart.
 */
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
        // The callback is asked for the value only; labels are fetched later, only for rows that
        // get their own slice.
        row(i, nullptr, &value);
        if (value > 0 && std::isfinite(value))
            items.push_back({i, value});
    }

    QVector<PieSlice> out;
    // Only positive values reach here, so rows with zero or negative values never show.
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
    // nth_element puts the `own` largest before the cut in no set order, and the sort restores row
    // order; values 5, 9, 9, 1 with maxSlices 3 keep rows 1 and 2 and fold the other 2 rows, worth
    // 6, into "Outros".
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
    // The number of folded rows, written with the locale from Formats.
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
    // A total of zero or less gives 0 %.
    const double percent = total > 0 ? value * 100.0 / total : 0;
    // Two decimals at most, without trailing zeros: "10 %", "12,5 %", "33,33 %".
    QString number = Formats::locale().toString(percent, 'f', 2);
    const QChar comma = Formats::locale().decimalPoint().at(0);
    // Trailing zeros go only after a decimal separator: with a comma as separator, 12.5 prints as
    // "12,50" and becomes "12,5", and 10 prints as "10,00" and becomes "10".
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

QStringList PieSlices::marks(const QVector<PieSlice> &slices, double total, const QFontMetricsF &metrics, double width,
                             double widest)
{
    QStringList names, tails;
    QVector<double> room;
    for (const PieSlice &s : slices) {
        tails << QLatin1Char(' ') + share(s.value, total);
        // Each name gets the width left after its percentage, but never less than six average
        // characters.
        room << std::max(width - metrics.horizontalAdvance(tails.last()), metrics.averageCharWidth() * 6);
        names << metrics.elidedText(s.label, Qt::ElideMiddle, room.last());
    }
    // Names shortened alike would read as one product: those get more room, a little at a
    // time, until they differ or are whole.
    const double step = metrics.averageCharWidth() * 2;
    // Repeats until a pass changes nothing; each pass widens, by two average characters, every
    // name still shared with another, unless it is already whole or would then pass `widest`
    // together with its tail.
    for (bool again = true; again;) {
        again = false;
        QHash<QString, int> times;
        for (const QString &n : names)
            ++times[n];
        for (qsizetype k = 0; k < names.size(); ++k) {
            if (times.value(names[k]) < 2 || names[k] == slices[k].label
                || room[k] + step + metrics.horizontalAdvance(tails[k]) > widest)
                continue;
            room[k] += step;
            names[k] = metrics.elidedText(slices[k].label, Qt::ElideMiddle, room[k]);
            again = true;
        }
    }
    // Still alike at the widest: the start, then the text from just before where the
    // labels part ("ENXADA…Nº 12 DE MADEIRA").
    QHash<QString, QVector<qsizetype>> alike;
    for (qsizetype k = 0; k < names.size(); ++k)
        alike[names[k]] << k;
    for (const QVector<qsizetype> &group : alike) {
        if (group.size() < 2)
            continue;
        // Shrinks to the length of the prefix that all labels in the group share.
        qsizetype common = slices[group[0]].label.size();
        for (qsizetype k : group)
            for (qsizetype c = 0; c < common; ++c)
                if (c >= slices[k].label.size() || slices[k].label[c] != slices[group[0]].label[c]) {
                    common = c;
                    break;
                }
        for (qsizetype k : group) {
            const QString &label = slices[k].label;
            // From the word where they part, or the word before it when that is short ("Nº 2").
            qsizetype from = label.lastIndexOf(QLatin1Char(' '), std::max<qsizetype>(common - 1, 0)) + 1;
            // When that word is shorter than 4 characters, start one word earlier, so labels
            // parting at "2" in "Nº 2" begin at "Nº".
            if (const qsizetype next = label.indexOf(QLatin1Char(' '), from); from > 1 && (next < 0 ? label.size() : next) - from < 4)
                from = label.lastIndexOf(QLatin1Char(' '), from - 2) + 1;
            const qsizetype firstWord = label.indexOf(QLatin1Char(' '));
            // A start within the first 8 characters is kept whole; otherwise the first word (up to
            // 10 characters) or the first 6 characters, plus an ellipsis, stand in for it.
            const QString start = from <= 8 ? label.left(from)
                                  : (firstWord > 0 && firstWord <= 10 ? label.left(firstWord) : label.left(6))
                                        + QChar(0x2026);
            // The rest is cut on the right to fit the room left after the start.
            names[k] = start + metrics.elidedText(label.mid(from), Qt::ElideRight,
                                                  room[k] - metrics.horizontalAdvance(start));
        }
    }
    QStringList out;
    for (qsizetype k = 0; k < names.size(); ++k)
        out << names[k] + tails[k];
    return out;
}
