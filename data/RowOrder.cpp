/*
 * Compares and sorts cached rows, given as slot numbers and their packed blocks, by a list of
 * columns of one RowLayout. Integers and floats are compared straight from their bytes. Texts use
 * a Brazilian-Portuguese collator. Other types are compared as decoded QVariants. sort computes
 * each text's collation key once per row before std::sort, and both sort and less break ties by
 * slot number, so the order is total.
 */
#include "RowOrder.h"
#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace {

const QCollator &collator(bool caseInsensitive)
{
    // Each collator is built once per process. Which one is returned depends only on the
    // CaseInsensitive flag.
    static const QCollator sensitive = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    static const QCollator insensitive = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return caseInsensitive ? insensitive : sensitive;
}

// Nulls sort before values: a null against a value gives -1, and two nulls are equal.
int nullOrder(bool na, bool nb) { return na == nb ? 0 : (na ? -1 : 1); }

} // namespace

int RowOrder::compareColumn(const uint8_t *ra, const uint8_t *rb, int c) const
{
    const bool na = m_layout->isNull(ra, c), nb = m_layout->isNull(rb, c);
    if (na || nb)
        return nullOrder(na, nb);
    // Integer and Float use the raw bytes. Any case not listed decodes both values, and an
    // unordered result counts as equal.
    switch (m_layout->type(c)) {
    case FieldType::Integer: {
        const int32_t x = m_layout->int32At(ra, c), y = m_layout->int32At(rb, c);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case FieldType::Float: {
        const double x = m_layout->doubleAt(ra, c), y = m_layout->doubleAt(rb, c);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case FieldType::String:
        return collator(m_options.testFlag(IndexOption::CaseInsensitive))
            .compare(QString::fromUtf8(m_layout->bytes(ra, c)), QString::fromUtf8(m_layout->bytes(rb, c)));
    default: {
        const auto o = QVariant::compare(m_layout->value(ra, c), m_layout->value(rb, c));
        return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
    }
    }
}

bool RowOrder::less(const uint8_t *ra, uint32_t a, const uint8_t *rb, uint32_t b) const
{
    // Descending flips every column's result, which also puts nulls last, but the slot tie-break
    // stays ascending.
    const bool desc = m_options.testFlag(IndexOption::Descending);
    for (int c : m_columns) {
        const int cmp = compareColumn(ra, rb, c);
        if (cmp != 0)
            return desc ? cmp > 0 : cmp < 0;
    }
    return a < b;
}

void RowOrder::sort(std::vector<uint32_t> &rows, const RowOf &rowOf, size_t slotCount) const
{
    if (m_columns.empty())
        return;
    const bool ci = m_options.testFlag(IndexOption::CaseInsensitive);
    const bool desc = m_options.testFlag(IndexOption::Descending);
    // keys[k] stays empty for non-text columns. For text columns it is indexed by a row's position
    // before the sort, which pos records.
    std::vector<std::vector<QCollatorSortKey>> keys(m_columns.size());
    // pos maps a slot to that position, so every slot in rows must be below slotCount.
    std::vector<uint32_t> pos(slotCount, 0);
    for (size_t i = 0; i < rows.size(); ++i)
        pos[rows[i]] = uint32_t(i);
    for (size_t k = 0; k < m_columns.size(); ++k) {
        const int c = m_columns[k];
        if (m_layout->type(c) != FieldType::String)
            continue;
        keys[k].reserve(rows.size());
        for (uint32_t slot : rows)
            keys[k].push_back(collator(ci).sortKey(QString::fromUtf8(m_layout->bytes(rowOf(slot), c))));
    }
    std::sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) {
        const uint8_t *ra = rowOf(a), *rb = rowOf(b);
        for (size_t k = 0; k < m_columns.size(); ++k) {
            const int c = m_columns[k];
            int cmp;
            if (m_layout->type(c) == FieldType::String) {
                const bool na = m_layout->isNull(ra, c), nb = m_layout->isNull(rb, c);
                cmp = (na || nb) ? nullOrder(na, nb) : keys[k][pos[a]].compare(keys[k][pos[b]]);
            } else {
                cmp = compareColumn(ra, rb, c);
            }
            if (cmp != 0)
                return desc ? cmp > 0 : cmp < 0;
        }
        return a < b;
    });
}
