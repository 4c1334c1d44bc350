/*
 * Narrows the shared subgroup cache, through its filter, to the subgroups of one group.
 */
#include "SubgroupList.h"
#include "FilterExpression.h"
#include "TableCache.h"
#include "UDM.h"

SubgroupList::SubgroupList() : m_source(DM->DSSUBGRUPO) {}

SubgroupList::~SubgroupList() = default;

DataSource *SubgroupList::source() const
{
    return m_source;
}

void SubgroupList::restrictTo(const QVariant &group)
{
    TableCache *subgroups = DM->TBSUBGRUPO;
    subgroups->setFiltered(false);
    // A null group keeps only the rows with no group; any other value goes in as quoted text.
    subgroups->setFilter(group.isNull() ? QStringLiteral("GRUPO IS NULL")
                                        : QStringLiteral("GRUPO = %1").arg(FilterExpression::quoted(group.toString())));
    subgroups->setFiltered(true);
}
