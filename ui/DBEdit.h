#pragma once
#include "FieldLink.h"
#include "MaskEdit.h"

class DataSource;

// A line edit bound to one column. Shows the field's display text (its edit text while it
// has the focus); the first typed change puts the row in edit mode; the typed text goes
// into the field when the edit loses the focus, on Enter, and before the row is posted
// or left, whoever posts it. Invalid numbers and dates are refused with a Portuguese
// message and the text stays for correction.
class DBEdit : public MaskEdit, public BoundControl {
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);

    void setDataSource(DataSource *source, const QString &fieldName);
    DataSource *dataSource() const { return m_link.dataSource(); }
    QString dataField() const { return m_link.fieldName(); }
    Field *field() const { return m_link.field(); }

    // Typed letters become upper case (default on; off for e-mail and web site fields).
    void setUpperCase(bool on);
    bool upperCase() const { return m_upperCase; }

    // Text put in by the window. While the row is being edited it counts as typed: it
    // goes into the field at the latest when the row is posted. (Hides MaskEdit::setText.)
    void setText(const QString &text);

    // True while the text holds typing not yet written into the field.
    bool isDirty() const { return m_dirty; }
    void updateRecord() override;

signals:
    void focusEntered();
    void focusLeft();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void showValue();
    void onTextEdited();
    void applyFieldShape();

    FieldLink m_link;
    bool m_upperCase = true;
    bool m_dirty = false;
    bool m_loading = false;
    QString m_shapedFor; // field name the mask and length were taken from
    // The text showValue last set, and what the edit held just after: while both still
    // hold, showing the same text again changes nothing.
    QString m_shownText, m_textAfterShow, m_maskAfterShow;
};
