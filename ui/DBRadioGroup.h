#pragma once
#include "FieldLink.h"
#include <QGroupBox>
#include <QStringList>

class DataSource;
class QButtonGroup;
class QGridLayout;
class QRadioButton;

// A framed group of option buttons bound to one column: each item stores its value
// (the item's caption when no values are given); clicking an item starts editing and
// stores it; a value that matches no item leaves every button clear.
class DBRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit DBRadioGroup(QWidget *parent = nullptr);
    explicit DBRadioGroup(const QString &title, QWidget *parent = nullptr);

    void setDataSource(DataSource *source, const QString &fieldName);
    DataSource *dataSource() const { return m_link.dataSource(); }

    void setItems(const QStringList &items);
    void setValues(const QStringList &values);
    void setColumns(int columns);
    QStringList items() const { return m_items; }
    QStringList values() const;
    int columns() const { return m_columns; }

    int itemIndex() const; // -1 when none is checked
    QRadioButton *button(int index) const;

private:
    void rebuild();
    void showValue();
    void onClicked(int index);

    FieldLink m_link;
    QStringList m_items, m_values;
    int m_columns = 1;
    QButtonGroup *m_group;
    QGridLayout *m_layout;
    QList<QRadioButton *> m_buttons;
    bool m_loading = false;
};
