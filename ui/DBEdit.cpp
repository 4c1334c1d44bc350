#include "DBEdit.h"
#include "DataError.h"
#include "DataSource.h"
#include "Field.h"
#include "TableCache.h"
#include "UpperCase.h"
#include "WidgetTools.h"
#include <QKeyEvent>

DBEdit::DBEdit(QWidget *parent) : MaskEdit(parent)
{
    UpperCase::apply(this, true);
    connect(&m_link, &FieldLink::valueChanged, this, &DBEdit::showValue);
    m_link.setControl(this);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
}

void DBEdit::setDataSource(DataSource *source, const QString &fieldName)
{
    m_dirty = false;
    m_shapedFor.clear();
    m_link.setDataSource(source, fieldName);
}

void DBEdit::setUpperCase(bool on)
{
    m_upperCase = on;
    UpperCase::apply(this, on);
}

// Mask and maximum length come from the field, once the cache has its fields.
void DBEdit::applyFieldShape()
{
    Field *f = m_link.field();
    if (!f || m_shapedFor == f->name())
        return;
    m_shapedFor = f->name();
    setEditMask(f->editMask());
    if (f->editMask().isEmpty())
        setMaxLength(f->dataType() == FieldType::String && f->size() > 0 ? f->size() : 32767);
}

void DBEdit::showValue()
{
    if (m_loading)
        return;
    Field *f = m_link.field();
    m_dirty = false;
    m_loading = true;
    if (!f) {
        MaskEdit::setText(QString());
    } else {
        applyFieldShape();
        // While the user works in the edit it shows the plain value ("1234,5"), otherwise
        // the display text ("R$ 1.234,50").
        const bool focused = hasFocus();
        const QString shown = focused ? f->asString() : f->displayText();
        // A row read again shows the same texts: setting one lays the edit out again, and
        // a saved posting would do that some ninety times.
        const bool unchanged = !focused && shown == m_shownText && QLineEdit::text() == m_textAfterShow
                               && inputMask() == m_maskAfterShow;
        if (!unchanged) {
            MaskEdit::setText(shown);
            m_shownText = shown;
            m_textAfterShow = QLineEdit::text();
            m_maskAfterShow = inputMask();
        }
    }
    m_loading = false;
}

void DBEdit::onTextEdited()
{
    if (m_loading)
        return;
    if (!m_link.field())
        return;
    if (!m_link.editing()) {
        const int cursor = cursorPosition();
        m_link.startEditKeepingText(m_loading, [this] { return text(); }, [&](const QString &typed) {
            MaskEdit::setText(typed);
            setCursorPosition(cursor);
        });
    }
    m_dirty = true;
}

void DBEdit::setText(const QString &text)
{
    MaskEdit::setText(text);
    if (m_link.field() && m_link.editing())
        m_dirty = true;
}

void DBEdit::updateRecord()
{
    if (!m_dirty)
        return;
    Field *f = m_link.field();
    if (!f) {
        m_dirty = false;
        return;
    }
    const QString typed = text();
    f->setAsString(typed, WidgetTools::captionOf(this)); // throws DataError for an invalid value; the text stays
    m_dirty = false;
    if (!hasFocus())
        showValue();
}

void DBEdit::focusInEvent(QFocusEvent *e)
{
    // The edit text first, so that entering by Tab or Enter selects all of it.
    if (!m_dirty && m_link.field() && !isFocusKeptInWindow(e))
        showValue();
    MaskEdit::focusInEvent(e);
    if (!isFocusKeptInWindow(e))
        emit focusEntered();
}

void DBEdit::focusOutEvent(QFocusEvent *e)
{
    MaskEdit::focusOutEvent(e);
    if (isFocusKeptInWindow(e))
        return; // an error box or a menu, not the user leaving the field
    emit focusLeft();
    if (m_dirty)
        updateRecord();
    else if (m_link.field())
        showValue();
}

void DBEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        updateRecord();
    // The keypad's decimal key types the decimal comma in a number, whatever the layout
    // puts on it: a dot there would be a thousands separator.
    Field *f = field();
    if ((e->modifiers() & Qt::KeypadModifier) && (e->text() == u"." || e->text() == u",") && f && f->isNumeric()) {
        QKeyEvent comma(e->type(), Qt::Key_Comma, e->modifiers(), QStringLiteral(","), e->isAutoRepeat(),
                        ushort(e->count()));
        MaskEdit::keyPressEvent(&comma);
        e->setAccepted(comma.isAccepted());
        return;
    }
    MaskEdit::keyPressEvent(e);
}
