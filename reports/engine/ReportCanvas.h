#pragma once
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QStringView>

class QImage;

// What the report painter draws on: a page of paper measured in millimetres from its
// top-left corner. The preview and the printer draw through QPainter; PDF files are
// written by our own writer, which emits whole texts where Qt's writes glyph by glyph.
class ReportCanvas {
public:
    virtual ~ReportCanvas() = default;

    // The font of the texts that follow.
    virtual void setFont(const QString &family, double points, bool bold) = 0;
    // Measures of the current font, in millimetres.
    virtual double ascent() const = 0;
    virtual double lineHeight() const = 0;
    // Width of the longest start of `text` no wider than `maxWidth` (the whole text when
    // `maxWidth` < 0); `fits` gets its length in characters.
    virtual double fit(QStringView text, double maxWidth, qsizetype &fits) = 0;

    virtual void drawText(QPointF baseline, QStringView text, const QColor &color) = 0;
    virtual void fillRect(const QRectF &rect, const QColor &color) = 0;
    virtual void drawLine(QPointF from, QPointF to, double penWidth, const QColor &color) = 0;
    virtual void drawFrame(const QRectF &rect, double penWidth, const QColor &color) = 0;
    // The picture drawn in `rect` (the caller keeps its proportions).
    virtual void drawImage(const QRectF &rect, const QImage &image) = 0;
};
