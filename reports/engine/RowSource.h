#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

class TableCache;

// The rows a report walks: read-only, by position, columns by name. A table cache and
// the rows read from a query both provide it, so a report can be laid out from rows in
// memory.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int rowCount() const = 0;
    virtual QStringList columnNames() const = 0;
    virtual QVariant value(int row, int column) const = 0;

    int columnIndex(const QString &name) const { return int(columnNames().indexOf(name.toUpper())); }
    QVariant value(int row, const QString &column) const;
    // The text form of a value (Formats::text): what a plain data text prints.
    QString text(int row, const QString &column) const;
};

// The visible rows of a table cache, in its current order.
class CacheRowSource : public RowSource {
public:
    explicit CacheRowSource(const TableCache *cache) : m_cache(cache) {}
    int rowCount() const override;
    QStringList columnNames() const override;
    using RowSource::value;
    QVariant value(int row, int column) const override;

private:
    const TableCache *m_cache;
};
