/*
 * Pairs a one-parameter query with a named cache that reads through it and counts the rows for a
 * given value. Both are owned here and go with the guard.
 */
#include "GuardQuery.h"
#include "Command.h"
#include "TableCache.h"
#include "UDM.h"

GuardQuery::GuardQuery(Connection *connection, const QString &cacheName, QStringList sql)
    : m_query(std::make_unique<Query>(connection, std::move(sql))), m_cache(std::make_unique<TableCache>(cacheName))
{
    m_cache->setCommand(m_query.get());
}

GuardQuery::GuardQuery(const QString &cacheName, QStringList sql)
    : GuardQuery(DM->SQLConnection1, cacheName, std::move(sql))
{
}

GuardQuery::~GuardQuery() = default;

int GuardQuery::count(const QString &param, const QVariant &value)
{
    // Closing first lets the new parameter take effect on the next open.
    m_cache->close();
    m_query->setParam(param, value);
    m_cache->open();
    const int rows = m_cache->recordCount();
    m_cache->close(); // nothing of it is needed any more
    return rows;
}
