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
    friend class ReportRun;
    std::vector<std::unique_ptr<Band>> m_bands;
    const RowSource *m_rows = nullptr;
};

// One run of a report laid out a page at a time, so that a preview can show the first
// page while the rest is still to come. Only one run of a report at a time: the band
// handlers keep the run's state (stripes, totals) in the report's holder.
class ReportRun {
public:
    explicit ReportRun(Report &report, std::function<void(int row)> progress = {});
    ~ReportRun();
    ReportRun(const ReportRun &) = delete;
    ReportRun &operator=(const ReportRun &) = delete;

    // Lays out the next page into `page`; false when the report has no more. What `page`
    // held is taken back as storage: a caller that keeps one page object for every call
    // spares the run its allocations.
    bool next(ReportPage &page);
    bool finished() const { return m_phase == Phase::Done && !m_ready; }
    int pages() const { return m_pages; } // handed out so far

private:
    enum class Phase { Start, Title, Details, Summary, LastPage, Done };
    void print(Band &b, int row);
    void place(Band &b, int row);
    void finishPage();
    const std::vector<int> &columns(const Band &b);

    Report &m_report;
    std::function<void(int)> m_progress;
    Band *m_title, *m_detail, *m_summary, *m_footer;
    double m_top, m_bottom, m_left;
    Phase m_phase = Phase::Start;
    int m_row = 0;
    double m_y;
    int m_pages = 0;
    ReportPage m_page;
    std::unique_ptr<ReportPage> m_ready;
    std::vector<PlacedBand> m_spare; // bands of pages handed back, to be placed again
    // Each band's data columns, found by name once per run rather than once per row.
    std::vector<std::pair<const Band *, std::vector<int>>> m_columns;
};
