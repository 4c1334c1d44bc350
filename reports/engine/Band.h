#pragma once
#include "ReportItem.h"
#include <QColor>
#include <functional>
#include <vector>

enum class BandKind { Title, Detail, Summary, PageFooter };

// A horizontal strip of the page holding items, printed by the engine at the places its
// kind says (title once at the top, detail once per row, summary after the last row,
// page footer at the bottom of every page).
class Band {
public:
    Band(BandKind kind, double heightMm) : m_kind(kind), m_height(heightMm) {}
    BandKind kind() const { return m_kind; }
    double height() const { return m_height; }

    ReportItem &add(ReportItem item);
    ReportItem &label(const QString &name, const QString &text, double left, double top);
    ReportItem &dataText(const QString &name, const QString &column, double left, double top,
                         ValueFormat format = ValueFormat::plain());
    // nullptr when the band has no item of that name.
    ReportItem *item(const QString &name);
    std::vector<ReportItem> &items() { return m_items; }
    const std::vector<ReportItem> &items() const { return m_items; }

    QColor background; // invalid: transparent

    // Runs before each printing of the band, with the row it prints (-1 for bands that
    // print no row); changes to items show on this printing.
    std::function<void(int row)> beforePrint;

private:
    BandKind m_kind;
    double m_height;
    std::vector<ReportItem> m_items;
};
