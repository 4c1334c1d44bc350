#pragma once
#include "ReportCanvas.h"
#include <QFont>
#include <QFontMetricsF>
#include <map>

class QPainter;

// A canvas over a QPainter whose origin is the paper's top-left corner (preview and
// printer); millimetres become device units by the device's resolution. It keeps the
// fonts of a run with their measures.
class QPainterCanvas : public ReportCanvas {
public:
    explicit QPainterCanvas(QPainter &painter);

    void setFont(const QString &family, double points, bool bold) override;
    double ascent() const override { return m_font->ascent; }
    double lineHeight() const override { return m_font->lineHeight; }
    double fit(QStringView text, double maxWidth, qsizetype &fits) override;

    void drawText(QPointF baseline, QStringView text, const QColor &color) override;
    void fillRect(const QRectF &rect, const QColor &color) override;
    void drawLine(QPointF from, QPointF to, double penWidth, const QColor &color) override;
    void drawFrame(const QRectF &rect, double penWidth, const QColor &color) override;
    void drawImage(const QRectF &rect, const QImage &image) override;

private:
    struct Font {
        QFont font;
        QFontMetricsF metrics{QFont()};
        double ascent = 0, lineHeight = 0; // millimetres
    };
    QRectF device(const QRectF &mm) const;

    QPainter &m_p;
    double m_unit; // device units per millimetre
    std::map<QString, Font> m_fonts; // by family, points and weight (nodes stay put)
    const Font *m_font = nullptr;
};
