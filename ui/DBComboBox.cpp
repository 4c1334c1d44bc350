/*
 * Binds an editable combo box to one field through a FieldLink. showValue copies the field into
 * the list and edit, guarded by m_loading. Typing or picking an item sets m_dirty, and
 * updateRecord writes the text into the field once, when asked by the link, on activation or on
 * focus leaving.
 */
#include "DBComboBox.h"
#include "Field.h"
#include "TableCache.h"
#include "UpperCase.h"
#include "WidgetTools.h"
#include <QFocusEvent>
#include <QLineEdit>

DBComboBox::DBComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert); // Enter must not add the typed text as an item
    setCompleter(nullptr);                // no silent completion of a typed value
    UpperCase::apply(lineEdit(), true);
    connect(&m_link, &FieldLink::valueChanged, this, &DBComboBox::showValue);
    connect(&m_link, &FieldLink::updateRecord, this, &DBComboBox::updateRecord);
    connect(lineEdit(), &QLineEdit::textEdited, this, &DBComboBox::onTextEdited);
    connect(this, &QComboBox::activated, this, &DBComboBox::onActivated);
}

void DBComboBox::setDataSource(DataSource *source, const QString &fieldName)
{
    // Clearing first keeps text typed for the old source from being written into the new one.
    m_dirty = false;
    m_link.setDataSource(source, fieldName);
}

void DBComboBox::showValue()
{
    // Setting the index and text below emits signals that would re-enter here.
    if (m_loading)
        return;
    Field *f = m_link.field();
    m_dirty = false;
    m_loading = true;
    // Only a string field with a positive size limits the length.
    if (f && f->dataType() == FieldType::String && f->size() > 0)
        lineEdit()->setMaxLength(f->size());
    const QString value = f ? f->asString() : QString();
    // Gives -1 when the value is not an item. setEditText still shows it.
    setCurrentIndex(findText(value, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    setEditText(value);
    m_loading = false;
}

void DBComboBox::onTextEdited()
{
    if (m_loading || !m_link.field())
        return;
    if (!m_link.editing()) {
        const int cursor = lineEdit()->cursorPosition();
        // Starting the edit reloads the field, so the callback puts the typed text and cursor
        // position back.
        m_link.startEditKeepingText(m_loading, [this] { return currentText(); }, [&](const QString &typed) {
            setEditText(typed);
            lineEdit()->setCursorPosition(cursor);
        });
    }
    m_dirty = true;
}

void DBComboBox::onActivated(int index)
{
    if (m_loading || index < 0 || !m_link.field())
        return;
    // Picking an item is written at once, without waiting for focus to leave.
    m_dirty = true;
    updateRecord();
}

void DBComboBox::updateRecord()
{
    if (!m_dirty)
        return;
    if (Field *f = m_link.field())
        f->setAsString(currentText(), WidgetTools::captionOf(this)); // throws DataError for a value too long; the text stays
    // Only reached when setAsString succeeds, so after a throw m_dirty stays true and the text is
    // written again later.
    m_dirty = false;
}

void DBComboBox::focusOutEvent(QFocusEvent *e)
{
    QComboBox::focusOutEvent(e);
    // The base handler runs first, and the text is written only when isFocusKeptInWindow is false.
    if (!isFocusKeptInWindow(e))
        updateRecord();
}
