/*
 * Keeps one map from integer key to row position for each pair of cache and upper-cased column,
 * created on the first lookup and erased when the cache is destroyed. find trusts a mapped
 * position only after checking it against the cache, and rebuilds the map only when a cache signal
 * has marked it stale. locate moves the cache's cursor to the answer.
 */
#include "KeyPositions.h"
#include "TableCache.h"
#include <QHash>
#include <QObject>
#include <QPointer>
#include <map>
#include <memory>

namespace {

struct Positions {
    QHash<qlonglong, int> byKey;
    // Starts true so the first find builds the map; rowsChanged and storeChanged set it again, and
    // build clears it.
    bool stale = true; // rows moved since the map was built
    QMetaObject::Connection rows, store, gone;
};

using Registry = std::map<std::pair<const TableCache *, QString>, std::unique_ptr<Positions>>;

Registry &registry()
{
    static Registry r;
    return r;
}

Positions &positionsOf(TableCache *cache, const QString &column)
{
    // operator[] creates an empty slot for a new pair, so the connections below are made once per
    // pair.
    auto &slot = registry()[{cache, column}];
    if (!slot) {
        slot = std::make_unique<Positions>();
        Positions *p = slot.get();
        p->rows = QObject::connect(cache, &TableCache::rowsChanged, [p] { p->stale = true; });
        p->store = QObject::connect(cache, &TableCache::storeChanged, [p] { p->stale = true; });
        // Captures cache and column rather than p, because the entry is found and erased by its
        // key; the disconnects drop the lambdas that point at the Positions about to be freed.
        p->gone = QObject::connect(cache, &QObject::destroyed, [cache, column] {
            auto it = registry().find({cache, column});
            if (it != registry().end()) {
                QObject::disconnect(it->second->rows);
                QObject::disconnect(it->second->store);
                QObject::disconnect(it->second->gone);
                registry().erase(it);
            }
        });
    }
    return *slot;
}

bool holds(const TableCache *cache, int position, int column, qlonglong key)
{
    if (position < 0 || position >= cache->recordCount())
        return false;
    bool ok = false;
    const QVariant v = cache->valueAt(position, column);
    // A position counts only when it is in range and holds a non-null integer equal to the key, so
    // an outdated position is refused instead of returned.
    return !v.isNull() && v.toLongLong(&ok) == key && ok;
}

void build(Positions &p, const TableCache *cache, int column)
{
    p.byKey.clear();
    p.byKey.reserve(cache->recordCount());
    // From the last row up: a key held by several rows answers with the first, as locate.
    for (int row = cache->recordCount() - 1; row >= 0; --row) {
        const QVariant v = cache->valueAt(row, column);
        bool ok = false;
        // Null values leave ok false, and texts that are not integers fail the conversion, so
        // neither enters the map.
        const qlonglong key = v.isNull() ? 0 : v.toLongLong(&ok);
        if (ok)
            p.byKey.insert(key, row);
    }
    p.stale = false;
}

} // namespace

int KeyPositions::find(TableCache *cache, const QString &column, const QVariant &key)
{
    if (!cache || !cache->isActive() || key.isNull() || !key.isValid())
        return -1;
    bool numeric = false;
    const qlonglong wanted = key.toLongLong(&numeric);
    Field *f = cache->findField(column);
    if (!numeric || !f)
        return -1;
    const int c = f->index();
    Positions &p = positionsOf(cache, column.toUpper());
    const auto it = p.byKey.constFind(wanted);
    if (it != p.byKey.cend() && holds(cache, *it, c, wanted))
        return *it;
    // A map built since the last change holds every key, so a miss is final and costs no rebuild.
    if (!p.stale)
        return -1;
    build(p, cache, c);
    const auto again = p.byKey.constFind(wanted);
    return again != p.byKey.cend() ? *again : -1;
}

bool KeyPositions::locate(TableCache *cache, const QString &column, const QVariant &key)
{
    const int position = find(cache, column, key);
    if (position < 0)
        return false;
    if (cache->recNo() != position)
        cache->setRecNo(position);
    return true;
}
