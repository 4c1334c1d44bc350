/*
 * Shows one field of a data source as a column-major grid of exclusive radio buttons and writes
 * the clicked item's value back to that field. rebuild() recreates the buttons from the captions,
 * showValue() checks the button whose value equals the field's text, and onClicked() stores the
 * clicked item's value. m_loading is raised while showValue() changes the checks, and onClicked()
 * ignores any call made in that time. The FieldLink's valueChanged signal calls showValue()
 * whenever the cursor, the state or the column changes.
 */
#include "DBRadioGroup.h"
#include "DataError.h"
#include "DataSource.h"
#include "TarveloApplication.h"
#include "Field.h"
#include "TableCache.h"
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

DBRadioGroup::DBRadioGroup(QWidget *parent) : DBRadioGroup(QString(), parent) {}

DBRadioGroup::DBRadioGroup(const QString &title, QWidget *parent)
    : QGroupBox(title, parent), m_group(new QButtonGroup(this)), m_layout(new QGridLayout(this))
{
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, &DBRadioGroup::onClicked);
    connect(&m_link, &FieldLink::valueChanged, this, &DBRadioGroup::showValue);
}

void DBRadioGroup::setDataSource(DataSource *source, const QString &fieldName)
{
    m_link.setDataSource(source, fieldName);
}

void DBRadioGroup::setItems(const QStringList &items)
{
    m_items = items;
    rebuild();
}

void DBRadioGroup::setValues(const QStringList &values)
{
    m_values = values;
    showValue();
}

QStringList DBRadioGroup::values() const
{
    QStringList out;
    // Each item's value is the value at its index, or its caption when the values list is shorter,
    // and values beyond the items are dropped: items {A,B,C} with values {x} give {x,B,C}.
    for (int i = 0; i < m_items.size(); ++i)
        out << (i < m_values.size() ? m_values[i] : m_items[i]);
    return out;
}

void DBRadioGroup::setColumns(int columns)
{
    // Zero or negative counts become one column, which also keeps the division in rebuild() from
    // dividing by zero.
    m_columns = std::max(1, columns);
    rebuild();
}

QRadioButton *DBRadioGroup::button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void DBRadioGroup::rebuild()
{
    // Deleting the old buttons also drops them from the button group and the layout, so ids and
    // grid cells start afresh.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    // The rows needed for all items, rounded up: 7 items in 3 columns give 3 rows.
    const int rows = (int(m_items.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_items.size(); ++i) {
        auto *b = new QRadioButton(m_items[i], this);
        m_group->addButton(b, i);
        // Filled column by column, as option groups are.
        m_layout->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
        m_buttons << b;
    }
    showValue();
}

int DBRadioGroup::itemIndex() const { return m_group->checkedId(); }

void DBRadioGroup::showValue()
{
    Field *f = m_link.field();
    const QString value = f && !f->isNull() ? f->asString() : QString();
    // An empty or null field matches no item, even when some item's value is empty; otherwise the
    // first item whose value equals the field's text is chosen.
    const int index = value.isEmpty() ? -1 : int(values().indexOf(value));
    m_loading = true;
    if (index >= 0) {
        m_buttons[index]->setChecked(true);
    } else if (QAbstractButton *checked = m_group->checkedButton()) {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // lifted for the moment to leave every button clear.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
    m_loading = false;
}

void DBRadioGroup::onClicked(int index)
{
    if (m_loading)
        return;
    Field *f = m_link.field();
    // With no linked field (a closed cache or an unknown column), or with an id outside the items,
    // nothing is written.
    if (!f || index < 0 || index >= m_items.size())
        return;
    try {
        f->setAsString(values()[index]);
    } catch (const DataError &e) {
        // Reported here: a failure must not travel through Qt's signal code.
        showValue();
        TarveloApplication::showFailure(e.message());
    }
}
