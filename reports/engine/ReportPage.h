#pragma once
#include "Band.h"
#include <vector>

// One printing of a band on a page: where it landed, with its items as they were
// when it printed (texts and colours after the handlers). Rectangles in millimetres
// from the paper's top-left corner.
struct PlacedBand {
    BandKind kind;
    int row = -1;
    QRectF rect;
    QColor background;
    std::vector<ReportItem> items; // item positions made absolute on the page

    const ReportItem *item(const QString &name) const;
};

struct ReportPage {
    QSizeF paper; // millimetres
    std::vector<PlacedBand> bands;
};
