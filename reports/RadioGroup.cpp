/*
 * Shows the items as option buttons filled column by column in a grid. A button group holds their
 * checked state, with each button's id being its item position, so itemIndex and setItemIndex read
 * and write by position.
 */
#include "RadioGroup.h"
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

RadioGroup::RadioGroup(const QString &name, const QString &caption, const QStringList &items, int columns, int index,
                       QWidget *parent)
    : QGroupBox(caption, parent), m_items(items), m_group(new QButtonGroup(this))
{
    setObjectName(name);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(2);
    // Rows rounded up: 5 items in 2 columns give 3 rows, and item 3 lands at row 0, column 1.
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        m_group->addButton(b, i);
        // Filled column by column, as the items read top to bottom.
        grid->addWidget(b, i % rows, i / rows);
    }
    setItemIndex(index);
}

int RadioGroup::itemIndex() const { return m_group->checkedId(); }

void RadioGroup::setItemIndex(int index)
{
    // An index with no button, such as -1, leaves the current check as it is.
    if (QAbstractButton *b = m_group->button(index))
        b->setChecked(true);
}
