#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

class TableCache;

// The rows a report walks: read-only, from the first row on, columns by name. Rows in
// memory (a table cache, rows read into memory) can be read in any order; a cursor over
// a query reads forward, holding the row reached.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual QStringList columnNames() const = 0;
    // Makes `row` readable; false when there are fewer rows. A walk asks for the rows in
    // order, from 0; asking for an earlier row starts a new walk.
    virtual bool fetch(int row) const = 0;
    // The value of a column of a row that fetch has made readable.
    virtual QVariant value(int row, int column) const = 0;
    // The walk is over (finished or given up): a cursor lets its statement go.
    virtual void endWalk() const {}
    // True when the next rows (a page's worth) can be read without waiting for the
    // engine: a window lays out pages while it is so, and stays answering while not.
    virtual bool rowsAtHand() const { return true; }

    int columnIndex(const QString &name) const
    {
        const QStringList names = columnNames(); // upper case: most names asked for are already
        const qsizetype i = names.indexOf(name);
        return int(i >= 0 ? i : names.indexOf(name.toUpper()));
    }
    QVariant value(int row, const QString &column) const;
    // The text form of a value (Formats::text): what a plain data text prints.
    QString text(int row, const QString &column) const;
};

// The visible rows of a table cache, in its current order.
class CacheRowSource : public RowSource {
public:
    explicit CacheRowSource(const TableCache *cache) : m_cache(cache) {}
    int rowCount() const;
    QStringList columnNames() const override;
    bool fetch(int row) const override { return row >= 0 && row < rowCount(); }
    using RowSource::value;
    QVariant value(int row, int column) const override;

private:
    const TableCache *m_cache;
};
