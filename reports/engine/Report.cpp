#include "Report.h"
#include "Formats.h"
#include "ReportText.h"
#include "RowSource.h"
#include <QFont>
#include <map>

namespace {

// Arial is not shipped on Linux; Liberation Sans has the same metrics.
struct FontSubstitution {
    FontSubstitution() { QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans")); }
};

} // namespace

QString ValueFormat::apply(const QVariant &value) const
{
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
    m_bands.push_back(std::make_unique<Band>(kind, heightMm));
    return *m_bands.back();
}

Band *Report::band(BandKind kind)
{
    for (auto &b : m_bands)
        if (b->kind() == kind)
            return b.get();
    return nullptr;
}

ReportItem *Report::item(const QString &name)
{
    for (auto &b : m_bands)
        if (ReportItem *i = b->item(name))
            return i;
    return nullptr;
}

int Report::run(const PageSink &sink, const std::function<void(int)> &progress)
{
    if (beforeReport)
        beforeReport();
    Band *title = band(BandKind::Title), *detail = band(BandKind::Detail), *summary = band(BandKind::Summary),
         *footer = band(BandKind::PageFooter);
    const double top = margins.top();
    const double bottom = paper.height() - margins.bottom() - (footer ? footer->height() : 0);
    const double left = margins.left();

    ReportPage page;
    page.paper = paper;
    double y = top;
    int pages = 0;

    // Each band's data columns, found by name once per run rather than once per row.
    std::map<const Band *, std::vector<int>> columnsOf;
    auto columns = [&](const Band &b) -> const std::vector<int> & {
        auto it = columnsOf.find(&b);
        if (it == columnsOf.end()) {
            std::vector<int> c;
            for (const ReportItem &i : b.items())
                c.push_back(m_rows && i.kind == ItemKind::DataText ? m_rows->columnIndex(i.column) : -1);
            it = columnsOf.emplace(&b, std::move(c)).first;
        }
        return it->second;
    };
    auto place = [&](Band &b, int row) {
        const std::vector<int> &column = columns(b);
        PlacedBand pb;
        pb.kind = b.kind();
        pb.row = row;
        pb.rect = QRectF(left, y, printableWidth(), b.height());
        pb.background = b.background;
        pb.items = b.items();
        for (size_t k = 0; k < pb.items.size(); ++k) {
            ReportItem &i = pb.items[k];
            if (i.kind == ItemKind::DataText)
                i.text = row >= 0 && column[k] >= 0 ? i.format.apply(m_rows->value(row, column[k])) : QString();
            if (i.kind == ItemKind::DataText || i.kind == ItemKind::Label) {
                i.text = ReportText::normalized(i.text);
                ReportText::fit(i);
            }
            i.left += left;
            i.top += y;
        }
        page.bands.push_back(std::move(pb));
        y += b.height();
    };
    auto finishPage = [&] {
        if (footer) {
            if (footer->beforePrint)
                footer->beforePrint(-1);
            y = bottom;
            place(*footer, -1);
        }
        if (pageFinished)
            pageFinished(page);
        sink(page);
        ++pages;
        page.bands.clear();
        y = top;
    };
    // A band that does not fit below the last one goes to the next page (a band taller
    // than a whole page still prints, cut at the footer).
    auto print = [&](Band &b, int row) {
        if (b.beforePrint)
            b.beforePrint(row);
        if (y + b.height() > bottom + 1e-9 && y > top)
            finishPage();
        place(b, row);
    };

    if (title)
        print(*title, -1);
    const int rows = m_rows ? m_rows->rowCount() : 0;
    if (detail)
        for (int r = 0; r < rows; ++r) {
            print(*detail, r);
            if (progress && r % 2048 == 0)
                progress(r);
        }
    if (summary)
        print(*summary, -1);
    finishPage();
    return pages;
}

std::vector<ReportPage> Report::layout()
{
    std::vector<ReportPage> pages;
    run([&](const ReportPage &p) { pages.push_back(p); });
    return pages;
}
