#pragma once
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QVector>
#include <vector>

class QChart;
class QGraphicsItem;
class QGraphicsSimpleTextItem;

// Texts the window writes on a chart itself, over the series, and can take off again.
class ChartMarks {
public:
    explicit ChartMarks(QChart *chart, double fontScale = 1);
    ~ChartMarks();
    ChartMarks(const ChartMarks &) = delete;
    ChartMarks &operator=(const ChartMarks &) = delete;

    void clear();

    // What is on the chart now, in the order written (tests, pictures).
    QStringList texts() const;
    QVector<QRectF> rects() const; // in the chart's coordinates

protected:
    // Writes `text` with its top left corner at `at`.
    void write(const QString &text, const QPointF &at);
    // Draws another item that belongs with the texts (a pointer line).
    void add(QGraphicsItem *item);

    QChart *m_chart;
    QFont m_font;

private:
    std::vector<QGraphicsItem *> m_items;
    std::vector<QGraphicsSimpleTextItem *> m_texts;
};
