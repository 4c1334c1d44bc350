#pragma once
#include "ReportPage.h"

class ReportCanvas;

// Paints laid-out pages on a canvas: the preview, the printer or a PDF file. It decides
// what shows (texts cut at their widths, aligned in their boxes, backgrounds, pictures
// kept in proportion); the canvas only draws. One painter serves all pages of a run.
class ReportPainter {
public:
    void paintPage(const ReportPage &page, ReportCanvas &canvas);

private:
    void band(const PlacedBand &b, ReportCanvas &canvas);
    void text(const ReportItem &i, const PlacedBand &band, ReportCanvas &canvas);
    static void picture(const ReportItem &i, ReportCanvas &canvas);
    static void shape(const ReportItem &i, ReportCanvas &canvas);

    // The font of the last text: the canvas is told only of changes.
    QString m_family;
    double m_points = -1;
    bool m_bold = false;
    const ReportCanvas *m_fontCanvas = nullptr;
};
