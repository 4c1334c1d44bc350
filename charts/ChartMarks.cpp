/*
 * Puts text and other graphics items over a QChart and takes them off again. Every item goes in
 * through add, which parents it to the chart and raises it; write also records text items so texts
 * and rects can read back what is shown. clear deletes every item added, text or not.
 */
#include "ChartMarks.h"
#include <QChart>
#include <QGraphicsSimpleTextItem>

ChartMarks::ChartMarks(QChart *chart, double fontScale) : m_chart(chart), m_font(chart->font())
{
    if (fontScale != 1)
        m_font.setPointSizeF(m_font.pointSizeF() * fontScale);
}

ChartMarks::~ChartMarks() = default; // the items belong to the chart

void ChartMarks::clear()
{
    // Deleting a graphics item also takes it out of its scene, so after clear the chart shows none
    // of the marks.
    for (QGraphicsItem *item : m_items)
        delete item;
    m_items.clear();
    m_texts.clear();
}

void ChartMarks::add(QGraphicsItem *item)
{
    item->setParentItem(m_chart);
    // A z value of 10 draws the mark above sibling items with a lower z value.
    item->setZValue(10);
    m_items.push_back(item);
}

void ChartMarks::write(const QString &text, const QPointF &at)
{
    auto *item = new QGraphicsSimpleTextItem(text);
    item->setFont(m_font);
    item->setPos(at);
    add(item);
    m_texts.push_back(item);
}

QStringList ChartMarks::texts() const
{
    QStringList out;
    for (const QGraphicsSimpleTextItem *item : m_texts)
        out << item->text();
    return out;
}

QVector<QRectF> ChartMarks::rects() const
{
    QVector<QRectF> out;
    for (const QGraphicsSimpleTextItem *item : m_texts)
        out << item->mapRectToParent(item->boundingRect());
    return out;
}
