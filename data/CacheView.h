#pragma once
#include "FilterExpression.h"
#include "RowOrder.h"
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <vector>

class TableCache;

// A list over a table cache's stored rows with its own filter, order and visible rows,
// for lookups and grids: a filter set on one list never blanks another list, nor moves
// the cache's cursor.
//
//   CacheView subgroups(DM->TBSUBGRUPO);
//   subgroups.setFilter("GRUPO = " + FilterExpression::quoted(QString::number(group)));
//   subgroups.setFiltered(true);
//   subgroups.setOrder("DESCRICAO");
//   for (int i = 0; i < subgroups.count(); ++i)
//       names << subgroups.displayText(i, "DESCRICAO");
//
// The view follows the cache (loaded, posted, deleted, reread rows) through
// TableCache::storeChanged and emits changed(); while the cache is closed it is empty.
// Filter text and order survive a close and apply again when the cache reopens.
class CacheView : public QObject {
    Q_OBJECT
public:
    explicit CacheView(TableCache *cache, QObject *parent = nullptr);
    TableCache *cache() const { return m_cache; }

    void setFilter(const QString &expression); // throws DataError for a bad expression
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    // Column names separated by ";" ("" for the order the rows were read in).
    void setOrder(const QString &fields, IndexOptions options = {});
    QString order() const { return m_orderFields; }

    int count() const { return int(m_visible.size()); }
    uint32_t slotAt(int position) const { return m_visible[size_t(position)]; }
    int positionOfSlot(uint32_t slot) const;
    QVariant value(int position, int column) const;
    QVariant value(int position, const QString &field) const;
    QString displayText(int position, int column) const;
    QString displayText(int position, const QString &field) const;
    // First position whose column equals `value` (exact), -1 when none.
    int find(const QString &field, const QVariant &value) const;
    // Moves the cache's cursor to the row at `position` when the cache shows it.
    bool moveCacheTo(int position) const;

signals:
    void changed();

private:
    void rebuild();
    int column(const QString &field) const;

    QPointer<TableCache> m_cache;
    QString m_filterText;
    bool m_filtered = false;
    FilterExpression::Predicate m_predicate;
    QString m_orderFields;
    IndexOptions m_orderOptions;
    RowOrder m_order;
    std::vector<uint32_t> m_visible;
};
