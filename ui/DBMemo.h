#pragma once
#include "FieldLink.h"
#include <QPlainTextEdit>

class DataSource;

// A multi-line text bound to one column. Enter starts a new line; the text is written
// into the field when the memo loses the focus and before the row is posted or left.
class DBMemo : public QPlainTextEdit, public BoundControl {
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);

    void setDataSource(DataSource *source, const QString &fieldName);
    DataSource *dataSource() const { return m_link.dataSource(); }
    QString dataField() const { return m_link.fieldName(); }
    Field *field() const { return m_link.field(); }

    void setUpperCase(bool on) { m_upperCase = on; }
    bool upperCase() const { return m_upperCase; }
    // Characters accepted; 0 = the field's size (no limit for a column without size).
    int maxLength() const;

    bool isDirty() const { return m_dirty; }
    void updateRecord() override;

signals:
    void focusEntered();
    void focusLeft();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void insertFromMimeData(const QMimeData *source) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void showValue();
    void onContentsChanged();

    FieldLink m_link;
    bool m_upperCase = true;
    bool m_dirty = false;
    bool m_loading = false;
};
