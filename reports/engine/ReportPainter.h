#pragma once
#include "ReportPage.h"
#include <memory>

class QPainter;

// Paints laid-out pages on any paint device: preview, printer or PDF. The painter's
// origin is the paper's top-left corner; millimetres are turned into device units by
// the device's resolution. One painter serves all pages of a run and keeps its fonts
// and their measures between pages.
class ReportPainter {
public:
    ReportPainter();
    ~ReportPainter();
    void paintPage(const ReportPage &page, QPainter &painter);

    struct Fonts; // kept between pages

private:
    std::unique_ptr<Fonts> m_fonts;
};
