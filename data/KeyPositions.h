#pragma once
#include <QVariant>

class TableCache;

// Finds a row of a cache by an integer key (a register's CODIGO) without walking all its
// rows each time: the positions of the keys among the visible rows are mapped once per
// cache and column, shared by every window, and each answer is checked against the
// cache. When the rows moved (loaded, filtered, sorted, inserted, deleted) a key whose
// position no longer holds it, or that is not mapped, has the map built again.
namespace KeyPositions {
// The position among the visible rows of the row whose `column` equals `key`; -1 when
// none, or when the key is no integer.
int find(TableCache *cache, const QString &column, const QVariant &key);
// Makes that row current, as TableCache::locate does; false leaves the cursor.
bool locate(TableCache *cache, const QString &column, const QVariant &key);
} // namespace KeyPositions
