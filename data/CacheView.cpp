/*
 * Keeps, for one table cache, a private list of slot numbers for the stored rows that pass a
 * compiled filter, sorted by a RowOrder; positions used by callers are indexes into that list.
 * Each setter first checks its input against the open cache, so a bad filter or column throws
 * before anything changes, then stores it and rebuilds. The cache's storeChanged signal also
 * triggers a rebuild, and every rebuild ends with changed(). moveCacheTo maps a position back to
 * the cache's cursor through the cache's key fields.
 */
#include "CacheView.h"
#include "DataError.h"
#include "TableCache.h"
#include <algorithm>

// The signal is connected before the first rebuild, so any store change after construction
// refreshes the list.
CacheView::CacheView(TableCache *cache, QObject *parent) : QObject(parent), m_cache(cache)
{
    connect(cache, &TableCache::storeChanged, this, &CacheView::rebuild);
    rebuild();
}

void CacheView::setFilter(const QString &expression)
{
    // The compiled result is discarded; compiling only checks the text, and only when it would
    // take effect. On a throw the old text stays.
    if (m_cache && m_cache->isActive() && m_filtered && !expression.trimmed().isEmpty())
        FilterExpression::compile(expression, m_cache->fieldNames(), m_cache->layout()); // refuse before changing
    m_filterText = expression;
    rebuild();
}

void CacheView::setFiltered(bool on)
{
    if (on && m_cache && m_cache->isActive() && !m_filterText.trimmed().isEmpty())
        FilterExpression::compile(m_filterText, m_cache->fieldNames(), m_cache->layout());
    m_filtered = on;
    rebuild();
}

void CacheView::setOrder(const QString &fields, IndexOptions options)
{
    // With a closed cache nothing is checked here; an unknown column then throws from the rebuild
    // when the cache reopens.
    if (m_cache && m_cache->isActive())
        for (const QString &f : fields.split(';', Qt::SkipEmptyParts))
            m_cache->fieldByName(f.trimmed()); // throws for an unknown column
    m_orderFields = fields;
    m_orderOptions = options;
    rebuild();
}

void CacheView::rebuild()
{
    // Cleared first, so a closed or vanished cache leaves an empty view that still emits
    // changed().
    m_visible.clear();
    if (m_cache && m_cache->isActive()) {
        // Columns are looked up again on every rebuild: a reopened cache may have new ones.
        m_predicate = nullptr;
        if (m_filtered && !m_filterText.trimmed().isEmpty())
            m_predicate = FilterExpression::compile(m_filterText, m_cache->fieldNames(), m_cache->layout());
        std::vector<int> columns;
        for (const QString &f : m_orderFields.split(';', Qt::SkipEmptyParts))
            columns.push_back(m_cache->fieldByName(f.trimmed())->index());
        m_order = RowOrder(&m_cache->layout(), std::move(columns), m_orderOptions);

        const TableCache &c = *m_cache;
        const uint32_t n = c.slotCount();
        m_visible.reserve(n);
        for (uint32_t slot = 0; slot < n; ++slot) {
            const uint8_t *row = c.slotRow(slot);
            // Slots whose row pointer is null are skipped along with rows the predicate rejects.
            if (row && (!m_predicate || m_predicate(row)))
                m_visible.push_back(slot);
        }
        m_order.sort(m_visible, [&c](uint32_t slot) { return c.slotRow(slot); }, n);
    }
    emit changed();
}

int CacheView::column(const QString &field) const { return m_cache->fieldByName(field)->index(); }

int CacheView::positionOfSlot(uint32_t slot) const
{
    auto it = std::find(m_visible.begin(), m_visible.end(), slot);
    // A linear search; -1 when the slot is filtered out or has no row.
    return it == m_visible.end() ? -1 : int(it - m_visible.begin());
}

QVariant CacheView::value(int position, int col) const
{
    if (position < 0 || position >= count())
        return {};
    return m_cache->layout().value(m_cache->slotRow(m_visible[size_t(position)]), col);
}

QVariant CacheView::value(int position, const QString &field) const { return value(position, column(field)); }

QString CacheView::displayText(int position, int col) const
{
    const Field *f = m_cache->field(col);
    return Field::format(value(position, col), f->dataType(), f->displayFormat());
}

QString CacheView::displayText(int position, const QString &field) const
{
    return displayText(position, column(field));
}

int CacheView::find(const QString &field, const QVariant &wanted) const
{
    // A null wanted value never matches, and null cells are skipped too.
    if (wanted.isNull())
        return -1;
    const int col = column(field);
    const RowLayout &layout = m_cache->layout();
    for (size_t p = 0; p < m_visible.size(); ++p) {
        const QVariant v = layout.value(m_cache->slotRow(m_visible[p]), col);
        // Also compares as text, so an integer 5 matches the string "5".
        if (!v.isNull() && (v == wanted || v.toString() == wanted.toString()))
            return int(p);
    }
    return -1;
}

bool CacheView::moveCacheTo(int position) const
{
    if (position < 0 || position >= count())
        return false;
    const QStringList keys = m_cache->keyFieldNames();
    // Without key columns there is no way to address the row in the cache.
    if (keys.isEmpty())
        return false;
    QVariantList values;
    for (const QString &k : keys)
        values << value(position, k);
    return m_cache->locate(keys.join(';'), values);
}
