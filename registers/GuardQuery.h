#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class Connection;
class Query;
class TableCache;
class QObject;

// A delete guard: a query with one parameter on the business database, read through a
// small cache of the window so that its rows can be counted.
class GuardQuery {
public:
    GuardQuery(Connection *connection, const QString &cacheName, QStringList sql);
    GuardQuery(const QString &cacheName, QStringList sql); // on the business database
    ~GuardQuery();

    // Closes the cache, binds the parameter, opens query and cache again, counts the rows.
    int count(const QString &param, const QVariant &value);

    Query *query() const { return m_query.get(); }
    TableCache *cache() const { return m_cache.get(); }

private:
    std::unique_ptr<Query> m_query;
    std::unique_ptr<TableCache> m_cache;
};
