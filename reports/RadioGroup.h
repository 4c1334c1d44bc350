#pragma once
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

// A framed group of option buttons in columns, not bound to data: a filter window's
// choice. Openers preset it through the "itemIndex" property.
class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)
public:
    RadioGroup(const QString &name, const QString &caption, const QStringList &items, int columns, int index,
               QWidget *parent);
    int itemIndex() const; // -1 when none is checked
    void setItemIndex(int index);
    int count() const { return int(m_items.size()); }

private:
    QStringList m_items;
    QButtonGroup *m_group;
};
