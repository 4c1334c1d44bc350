/*
 * Gives every RowSource reads by column name and as text, and lets a TableCache serve as rows.
 */
#include "RowSource.h"
#include "Formats.h"
#include "TableCache.h"

QVariant RowSource::value(int row, const QString &column) const
{
    const int c = columnIndex(column);
    return c < 0 ? QVariant() : value(row, c);
}

QString RowSource::text(int row, const QString &column) const { return Formats::text(value(row, column)); }

// An inactive cache counts as empty, so fetch refuses every row.
int CacheRowSource::rowCount() const { return m_cache->isActive() ? m_cache->recordCount() : 0; }
QStringList CacheRowSource::columnNames() const { return m_cache->fieldNames(); }
QVariant CacheRowSource::value(int row, int column) const { return m_cache->valueAt(row, column); }
