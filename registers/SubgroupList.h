#pragma once
#include <QVariant>

class DataSource;

// The subgroup list of the products register: the subgroups, restricted to one group
// once a group is chosen.
class SubgroupList {
public:
    SubgroupList();
    ~SubgroupList();

    DataSource *source() const;
    // Offers only the subgroups of this group.
    void restrictTo(const QVariant &group);

private:
    DataSource *m_source;
};
