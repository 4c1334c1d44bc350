/*
 * Builds a report's bands and items and lays them out a page at a time. Report owns the bands and
 * hands a run to ReportRun, which steps through the phases Start, Title, Details, Summary and
 * LastPage, one detail row per step. Printing a band checks the room left, closes the page when
 * the band will not fit, and places a copy of the band's items with absolute positions and the
 * row's values. A finished page waits in m_ready until next() swaps it with the caller's page. The
 * bands of pages given back are kept as spare storage for later placements, and each band's column
 * indices are looked up once per run.
 */
#include "Report.h"
#include "Formats.h"
#include "ReportText.h"
#include "RowSource.h"
#include <QFont>

namespace {

// Arial is not shipped on Linux; Liberation Sans has the same metrics.
struct FontSubstitution {
    // The substitution is registered with QFont for the whole process. The function-local static
    // in Report's constructor builds this object only once, when the first Report is made.
    FontSubstitution() { QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans")); }
};

} // namespace

QString ValueFormat::apply(const QVariant &value) const
{
    // A null value gives an empty text whatever the kind. Currency and Pattern read the value as a
    // double; Plain falls through to Formats::text.
    if (value.isNull())
        return {};
    switch (kind) {
    case Currency: return Formats::currency(value.toDouble());
    case Pattern: return Formats::pattern(value.toDouble(), pattern);
    case Plain: break;
    }
    return Formats::text(value);
}

ReportItem ReportItem::shape(double left, double top, double width, double height, double penWidth,
                             const QColor &color)
{
    // Starts from a default item, so the name, text and font keep their declared defaults.
    ReportItem i;
    i.kind = ItemKind::Shape;
    i.left = left;
    i.top = top;
    i.width = width;
    i.height = height;
    i.penWidth = penWidth;
    i.color = color;
    return i;
}

ReportItem ReportItem::pictureBox(const QString &name, double left, double top, double width, double height)
{
    // Reuses shape() for the geometry, so the box also gets shape's default pen width and colour,
    // then becomes a picture item.
    ReportItem i = shape(left, top, width, height);
    i.kind = ItemKind::DataPicture;
    i.name = name;
    return i;
}

ReportItem &Band::add(ReportItem item)
{
    m_items.push_back(std::move(item));
    return m_items.back();
}

ReportItem &Band::label(const QString &name, const QString &text, double left, double top)
{
    ReportItem i;
    i.kind = ItemKind::Label;
    i.name = name;
    i.text = text;
    i.left = left;
    i.top = top;
    return add(std::move(i));
}

ReportItem &Band::dataText(const QString &name, const QString &column, double left, double top, ValueFormat format)
{
    ReportItem i;
    i.kind = ItemKind::DataText;
    i.name = name;
    i.column = column;
    i.left = left;
    i.top = top;
    i.format = std::move(format);
    return add(std::move(i));
}

ReportItem *Band::item(const QString &name)
{
    // A linear search in which the first item with the name wins; duplicate names after it are
    // never found.
    for (ReportItem &i : m_items)
        if (i.name == name)
            return &i;
    return nullptr;
}

const ReportItem *PlacedBand::item(const QString &name) const
{
    for (const ReportItem &i : items)
        if (i.name == name)
            return &i;
    return nullptr;
}

Report::Report() { static FontSubstitution once; }

Band &Report::addBand(BandKind kind, double heightMm)
{
    // Each band lives in its own heap block, so a Band reference returned here stays valid as more
    // bands are added.
    m_bands.push_back(std::make_unique<Band>(kind, heightMm));
    return *m_bands.back();
}

Band *Report::band(BandKind kind)
{
    // Returns the first band of the kind. ReportRun looks up one band per kind, so a second band
    // of the same kind is never printed.
    for (auto &b : m_bands)
        if (b->kind() == kind)
            return b.get();
    return nullptr;
}

ReportItem *Report::item(const QString &name)
{
    // Bands are searched in the order they were added.
    for (auto &b : m_bands)
        if (ReportItem *i = b->item(name))
            return i;
    return nullptr;
}

int Report::run(const PageSink &sink, const std::function<void(int)> &progress)
{
    // The same page object is passed to every next() call, so the run reuses its storage. A sink
    // that wants to keep a page must copy it.
    ReportRun run(*this, progress);
    ReportPage page;
    while (run.next(page))
        sink(page);
    return run.pages();
}

ReportRun::ReportRun(Report &report, std::function<void(int)> progress)
    : m_report(report), m_progress(std::move(progress)), m_title(report.band(BandKind::Title)),
      m_detail(report.band(BandKind::Detail)), m_summary(report.band(BandKind::Summary)),
      m_footer(report.band(BandKind::PageFooter)), m_top(report.margins.top()),
      m_bottom(report.paper.height() - report.margins.bottom() - (m_footer ? m_footer->height() : 0)),
      m_left(report.margins.left()), m_y(m_top)
{
    // m_bottom is where body bands must end and where the footer starts. With A4 height 297, a
    // bottom margin of 10 and an 8 mm footer, it is 297 - 10 - 8 = 279.
    m_page.paper = report.paper;
}

ReportRun::~ReportRun()
{
    // Covers a run stopped in the Title or Details phase. When Details ends normally it calls
    // endWalk itself and moves on to Summary, so the walk is not ended twice.
    if (m_phase <= Phase::Details && m_phase != Phase::Start && m_report.m_rows)
        m_report.m_rows->endWalk(); // given up half-way: the cursor goes now, not at the next walk
}

bool ReportRun::next(ReportPage &page)
{
    // Several phases may pass in one call. The loop stops as soon as finishPage has left a page in
    // m_ready, either at a page break inside print() or at LastPage, and Done ends the run.
    while (!m_ready) {
        switch (m_phase) {
        case Phase::Start:
            if (m_report.beforeReport)
                m_report.beforeReport();
            m_phase = Phase::Title;
            break;
        case Phase::Title:
            if (m_title)
                print(*m_title, -1);
            m_phase = Phase::Details;
            break;
        case Phase::Details:
            // The rows are read as the pages reach them, not before.
            if (m_detail && m_report.m_rows && m_report.m_rows->fetch(m_row)) {
                print(*m_detail, m_row);
                // Progress is reported at rows 0, 2048, 4096 and so on.
                if (m_progress && m_row % 2048 == 0)
                    m_progress(m_row);
                ++m_row;
            } else {
                if (m_report.m_rows)
                    m_report.m_rows->endWalk();
                m_phase = Phase::Summary;
            }
            break;
        case Phase::Summary:
            if (m_summary)
                print(*m_summary, -1);
            m_phase = Phase::LastPage;
            break;
        case Phase::LastPage:
            finishPage();
            m_phase = Phase::Done;
            break;
        case Phase::Done: return false;
        }
    }
    // The caller's last page comes back: its bands are the storage of the next ones.
    std::swap(page, *m_ready);
    // After the swap, m_ready holds the caller's old page. Its bands move to the spare pool, and
    // the reset lets finished() become true.
    for (PlacedBand &b : m_ready->bands)
        m_spare.push_back(std::move(b));
    m_ready.reset();
    return true;
}

const std::vector<int> &ReportRun::columns(const Band &b)
{
    // The cache is keyed by the band's address and kept for the whole run.
    for (const auto &[band, columns] : m_columns)
        if (band == &b)
            return columns;
    std::vector<int> c;
    const RowSource *rows = m_report.m_rows;
    for (const ReportItem &i : b.items())
        c.push_back(rows && i.kind == ItemKind::DataText ? rows->columnIndex(i.column) : -1);
    m_columns.emplace_back(&b, std::move(c));
    return m_columns.back().second;
}

namespace {

void share(QString &to, const QString &from)
{
    // With implicitly shared QStrings, skipping the assignment when both already share their data
    // avoids touching reference counts for every item on every row.
    if (!to.isSharedWith(from))
        to = from;
}

// `to` made a copy of `from`, touching only what differs: a band's items are placed once
// per row, and most of what they hold is the same every time.
void assign(ReportItem &to, const ReportItem &from)
{
    static_assert(sizeof(ReportItem) == 264, "a field added to ReportItem must be copied here too");
    to.kind = from.kind;
    share(to.name, from.name);
    to.left = from.left, to.top = from.top, to.width = from.width, to.height = from.height;
    to.alignment = from.alignment;
    share(to.text, from.text);
    share(to.column, from.column);
    to.format.kind = from.format.kind;
    share(to.format.pattern, from.format.pattern);
    // Equal cache keys mean the same image data, so the copy is skipped.
    if (to.picture.cacheKey() != from.picture.cacheKey())
        to.picture = from.picture;
    share(to.fontFamily, from.fontFamily);
    to.fontPoints = from.fontPoints;
    to.bold = from.bold;
    to.color = from.color;
    to.background = from.background;
    to.penWidth = from.penWidth;
    to.fitWidth = from.fitWidth;
}

} // namespace

void ReportRun::place(Band &b, int row)
{
    const std::vector<int> &column = columns(b);
    m_page.bands.emplace_back();
    PlacedBand &pb = m_page.bands.back();
    // A spare band brings its item vector and strings from an earlier page. Every field below is
    // overwritten, so nothing of the old placement survives.
    if (!m_spare.empty()) {
        pb = std::move(m_spare.back());
        m_spare.pop_back();
    }
    pb.kind = b.kind();
    pb.row = row;
    pb.rect = QRectF(m_left, m_y, m_report.printableWidth(), b.height());
    pb.background = b.background;
    // Surplus items of a recycled band are dropped; missing ones are default-made and then filled
    // by assign().
    pb.items.resize(b.items().size());
    for (size_t k = 0; k < pb.items.size(); ++k) {
        ReportItem &i = pb.items[k];
        assign(i, b.items()[k]);
        if (i.kind == ItemKind::DataText)
            i.text = row >= 0 && column[k] >= 0 ? i.format.apply(m_report.m_rows->value(row, column[k])) : QString();
        if (i.kind == ItemKind::DataText || i.kind == ItemKind::Label) {
            share(i.text, ReportText::normalized(i.text));
            ReportText::fit(i);
        }
        // Positions become absolute: an item at top 2 on a band placed at y 45 lands at 47.
        i.left += m_left;
        i.top += m_y;
    }
    m_y += b.height();
}

void ReportRun::finishPage()
{
    if (m_footer) {
        // The footer's handler is called here and not through print(), because the footer goes at
        // the fixed m_bottom with no room check.
        if (m_footer->beforePrint)
            m_footer->beforePrint(-1);
        m_y = m_bottom;
        place(*m_footer, -1);
    }
    if (m_report.pageFinished)
        m_report.pageFinished(m_page);
    // The filled page moves to m_ready, and a fresh page with the paper size starts at the top
    // margin.
    m_ready = std::make_unique<ReportPage>(std::move(m_page));
    ++m_pages;
    m_page = ReportPage();
    m_page.paper = m_report.paper;
    m_y = m_top;
}

// A band that does not fit below the last one goes to the next page (a band taller than
// a whole page still prints, cut at the footer).
void ReportRun::print(Band &b, int row)
{
    // The row's handler runs before the room check, so on a page break it runs before the footer's
    // handler for the page it leaves.
    if (b.beforePrint)
        b.beforePrint(row);
    // The 1e-9 keeps a band ending exactly at m_bottom on the page despite rounding. The m_y >
    // m_top test prints a band on a fresh page even when it is too tall, so a tall band does not
    // open empty pages forever. With a top of 10, a bottom of 279 and y at 275, a 5 mm band
    // reaches 280 and breaks the page.
    if (m_y + b.height() > m_bottom + 1e-9 && m_y > m_top)
        finishPage();
    place(b, row);
}

std::vector<ReportPage> Report::layout()
{
    std::vector<ReportPage> pages;
    // Each page is copied, because the run reuses the object the sink receives.
    run([&](const ReportPage &p) { pages.push_back(p); });
    return pages;
}
