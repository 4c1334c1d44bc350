#pragma once
#include "Band.h"
#include "ReportPage.h"
#include <QMarginsF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <vector>

class RowSource;

// A band report: page set-up, the four band kinds and the rows it walks. Laying out
// turns the bands into pages of placed items; painting them is ReportPainter's job, so
// one layout serves the preview, the printer and PDF.
class Report {
public:
    Report();

    // Page set-up: A4 portrait by default, margins in millimetres.
    QSizeF paper{210, 297};
    QMarginsF margins{10, 10, 10, 10};
    double printableWidth() const { return paper.width() - margins.left() - margins.right(); }

    Band &addBand(BandKind kind, double heightMm);
    Band *band(BandKind kind);
    // An item of any band by name (nullptr when none).
    ReportItem *item(const QString &name);

    void setSource(const RowSource *rows) { m_rows = rows; }
    const RowSource *source() const { return m_rows; }

    // Runs once at the start of every run, before the first band.
    std::function<void()> beforeReport;
    // Runs on each finished page before it is handed out; a layout may add or trim items
    // there (the rules that close a ruled table at a page break).
    std::function<void(ReportPage &)> pageFinished;

    // Runs the report and hands each finished page to `sink` in turn; returns the
    // number of pages. `progress` hears the row reached now and then.
    using PageSink = std::function<void(const ReportPage &)>;
    int run(const PageSink &sink, const std::function<void(int row)> &progress = {});
    // All pages at once (tests, small reports).
    std::vector<ReportPage> layout();

private:
    std::vector<std::unique_ptr<Band>> m_bands;
    const RowSource *m_rows = nullptr;
};
