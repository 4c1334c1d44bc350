#pragma once
#include "ReportCanvas.h"
#include <QByteArray>
#include <QHash>
#include <memory>
#include <vector>

class PdfDocument;
class PdfFont;

// A canvas writing PDF page descriptions: each text is one string of glyphs placed once,
// where Qt's PDF writer places every glyph by itself.
class PdfCanvas : public ReportCanvas {
public:
    PdfCanvas(PdfDocument &document, QSizeF paperMm);
    ~PdfCanvas() override;

    void beginPage();
    void endPage();
    // Writes the fonts used; call once after the last page.
    void finish();
    // True when a text needed a glyph the embedded fonts lack, or a font could not be
    // embedded: the document is then better written by Qt, which falls back to other fonts.
    bool missedGlyphs() const { return m_missed; }

    void setFont(const QString &family, double points, bool bold) override;
    double ascent() const override;
    double lineHeight() const override;
    double fit(QStringView text, double maxWidth, qsizetype &fits) override;

    void drawText(QPointF baseline, QStringView text, const QColor &color) override;
    void fillRect(const QRectF &rect, const QColor &color) override;
    void drawLine(QPointF from, QPointF to, double penWidth, const QColor &color) override;
    void drawFrame(const QRectF &rect, double penWidth, const QColor &color) override;
    void drawImage(const QRectF &rect, const QImage &image) override;

private:
    struct Font;
    void leaveText();
    void colour(QRgb rgb, const char *op);
    void fillColour(const QColor &c);
    void strokeColour(const QColor &c, double penWidth);
    void number(double v);
    void point(QPointF mm);
    void rect(const QRectF &mm);
    int picture(const QImage &image);

    PdfDocument &m_doc;
    double m_pageHeight; // points
    QByteArray m_content;
    std::vector<std::unique_ptr<Font>> m_fonts;
    Font *m_font = nullptr;      // chosen by setFont
    const Font *m_written = nullptr; // last font set in the page description
    double m_points = 7, m_writtenPoints = -1;
    bool m_inText = false, m_missed = false;
    bool m_stroking = false; // texts are stroked as well as filled (2 Tr)
    QRgb m_fill = 0, m_stroke = 0;
    bool m_fillSet = false, m_strokeSet = false;
    double m_lineWidth = -1;
    QHash<qint64, int> m_pictures; // by image cache key: index of its name
};
