#include "SliceMarks.h"
#include <QChart>
#include <QLegend>
#include <QFontMetricsF>
#include <QGraphicsPathItem>
#include <QPainterPath>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kGap = 4; // pixels between a label and anything else
// The widths a label is tried at, with its share beside it or below it; below the last a
// name no longer reads.
constexpr struct {
    double width;
    int lines;
} kForms[] = {{190, 1}, {150, 2}, {150, 1}, {110, 2}, {110, 1}, {80, 2}, {64, 2}};
// Letters a shortened name keeps before its "…" to be read.
constexpr qsizetype kReadable = 5;
// The pie gives up some of its size, down to the smaller share of the plot, so that the
// shortest form has room beside it.
constexpr double kLargestPie = 0.62, kSmallestPie = 0.42;

// The nearest a rectangle comes to a point.
double distance(const QRectF &r, const QPointF &p)
{
    const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
    const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
    return std::hypot(dx, dy);
}
} // namespace

SliceMarks::SliceMarks(QChart *chart) : ChartMarks(chart) {}

void SliceMarks::place(QPieSeries *series, const QVector<PieSlice> &slices, double smallest)
{
    clear();
    const QList<QPieSlice *> drawn = series->slices();
    if (drawn.isEmpty() || drawn.size() != slices.size())
        return;
    const QFontMetricsF metrics(m_font);
    const double total = PieSlices::total(slices);
    // The pie as the chart draws it: centred in the plot, `pieSize` of its shorter side.
    const QRectF plot = m_chart->plotArea();
    const double half = std::min(plot.width(), plot.height()) / 2;
    const double beside = 110 + metrics.height() + kGap * 4; // the shortest line beside
    if (half > 0)
        series->setPieSize(std::clamp((plot.width() / 2 - beside) / half, kSmallestPie, kLargestPie));
    const QPointF centre(plot.left() + plot.width() * series->horizontalPosition(),
                         plot.top() + plot.height() * series->verticalPosition());
    const double radius = std::min({centre.x() - plot.left(), plot.right() - centre.x(), centre.y() - plot.top(),
                                    plot.bottom() - centre.y()})
                          * series->pieSize();
    // Labels may use the chart's side margins, never the title above nor the legend beside.
    const QRectF whole = m_chart->rect();
    const QLegend *legend = m_chart->legend();
    const double rightEnd = legend->isVisible() && legend->alignment() == Qt::AlignRight
                                ? std::min(plot.right(), legend->geometry().left()) : whole.right();
    const QRectF room(whole.left() + kGap, plot.top(), rightEnd - kGap - whole.left() - kGap, plot.height());
    const double armLength = std::max(metrics.height() * 0.75, radius * 0.08);
    // Each label on one line or with its share on a second line, the longest names first
    // (a name whole above its share reads better than one cut short beside it).
    const double share = metrics.horizontalAdvance(QStringLiteral(" 00,00 %"));
    QVector<QStringList> forms;
    for (const auto &[width, lines] : kForms) {
        QStringList texts = PieSlices::marks(slices, total, metrics, width + share * (lines - 1),
                                             (width + share * (lines - 1)) * 1.5);
        if (lines > 1)
            for (QString &text : texts)
                text[text.lastIndexOf(QLatin1Char(' '), text.lastIndexOf(QLatin1Char(' ')) - 1)] = QLatin1Char('\n');
        forms << texts;
    }

    QVector<QRectF> kept;
    QSet<QString> names; // a name shown once: two alike would read as one product
    for (qsizetype k = 0; k < drawn.size(); ++k) {
        if (slices[k].value < total * smallest)
            continue;
        const double angle = (drawn[k]->startAngle() + drawn[k]->angleSpan() / 2) * std::numbers::pi / 180;
        const QPointF direction(std::sin(angle), -std::cos(angle)); // clockwise from the top
        const QPointF edge = centre + direction * radius;
        const QPointF bend = centre + direction * (radius + armLength);
        const bool right = direction.x() >= 0;
        const QPointF end(bend.x() + (right ? kGap * 2 : -kGap * 2), bend.y());
        // Where it would stand, else a line or two up or down when a neighbour is there.
        const double line = metrics.height() + kGap;
        // A form with the whole name first, then the shortened ones.
        QVector<const QString *> tries;
        for (bool whole : {true, false})
            for (const QStringList &form : forms)
                if (form[k].contains(QChar(0x2026)) != whole)
                    tries << &form[k];
        bool placed = false;
        for (const QString *tried : tries) {
            const QString &text = *tried;
            if (const qsizetype cut = text.indexOf(QChar(0x2026)); cut >= 0 && cut < kReadable)
                continue;
            const QStringList lines = text.split(QLatin1Char('\n'));
            double width = 0;
            for (const QString &l : lines)
                width = std::max(width, metrics.horizontalAdvance(l));
            const double height = metrics.lineSpacing() * (lines.size() - 1) + metrics.height();
            for (double dy : {0.0, line, -line, 2 * line, -2 * line}) {
                const QPointF at(end.x(), end.y() + dy);
                const QRectF r(right ? at.x() + kGap : at.x() - kGap - width, at.y() - height / 2, width, height);
                if (!room.contains(r) || distance(r, centre) < radius + kGap)
                    continue;
                const QRectF spaced = r.adjusted(-kGap, -kGap / 2, kGap, kGap / 2);
                if (std::any_of(kept.begin(), kept.end(), [&](const QRectF &o) { return o.intersects(spaced); }))
                    continue;
                placed = true;
                const QString name = lines.size() > 1 ? lines[0]
                                                      : text.left(text.lastIndexOf(QLatin1Char(' '),
                                                                                   text.lastIndexOf(QLatin1Char(' ')) - 1));
                if (names.contains(name))
                    break; // two alike would read as one product
                names << name;
                QPainterPath path(edge);
                path.lineTo(bend);
                path.lineTo(at);
                auto *arm = new QGraphicsPathItem(path);
                arm->setPen(QPen(drawn[k]->color().darker(120), 1));
                add(arm);
                write(text, r.topLeft());
                kept << r;
                break;
            }
            if (placed)
                break;
        }
    }
}
