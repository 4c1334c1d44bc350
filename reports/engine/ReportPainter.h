#pragma once
#include "ReportPage.h"

class QPainter;

// Paints laid-out pages on any paint device: preview, printer or PDF. The painter's
// origin is the paper's top-left corner; millimetres are turned into device units by
// the device's resolution.
namespace ReportPainter {
void paintPage(const ReportPage &page, QPainter &painter);
}
