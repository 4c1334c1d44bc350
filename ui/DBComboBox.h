#pragma once
#include "FieldLink.h"
#include <QComboBox>

class DataSource;

// An editable drop-down list bound to one text column: the user picks one of the fixed
// items or types a value. Typed letters become upper case; the typed text goes into the
// field when the list loses the focus and before the row is posted or left.
class DBComboBox : public QComboBox, public BoundControl {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);

    void setDataSource(DataSource *source, const QString &fieldName);
    DataSource *dataSource() const { return m_link.dataSource(); }
    Field *field() const { return m_link.field(); }

    bool isDirty() const { return m_dirty; }
    void updateRecord() override;

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    void showValue();
    void onTextEdited();
    void onActivated(int index);

    FieldLink m_link;
    bool m_dirty = false;
    bool m_loading = false;
};
