/*
 * Edits a bound text field. The link's valueChanged refills the text through showValue; the first
 * change typed starts an edit on the link and marks the memo dirty; updateRecord writes the text
 * into the field. m_loading marks text the memo sets itself, so it is not taken as typing. In
 * upper-case mode, key, input-method and pasted text are converted before the editor sees them.
 */
#include "DBMemo.h"
#include "DataSource.h"
#include "Field.h"
#include "TableCache.h"
#include "WidgetTools.h"
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

DBMemo::DBMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    connect(&m_link, &FieldLink::valueChanged, this, &DBMemo::showValue);
    m_link.setControl(this);
    connect(document(), &QTextDocument::contentsChanged, this, &DBMemo::onContentsChanged);
}

void DBMemo::setDataSource(DataSource *source, const QString &fieldName)
{
    // A new binding starts clean, so text typed for the old field is not written into the new one.
    m_dirty = false;
    m_link.setDataSource(source, fieldName);
}

int DBMemo::maxLength() const
{
    Field *f = m_link.field();
    // Only string fields set a limit; any other type, or no field, gives 0 and accepts any length.
    return f && f->dataType() == FieldType::String ? f->size() : 0;
}

void DBMemo::showValue()
{
    // A value change arriving while the memo rewrites its own text is ignored, so it does not
    // replace the text being kept.
    if (m_loading)
        return;
    Field *f = m_link.field();
    m_loading = true;
    setPlainText(f ? f->asString() : QString());
    m_loading = false;
    m_dirty = false;
}

void DBMemo::onContentsChanged()
{
    if (m_loading)
        return;
    const int limit = maxLength();
    if (limit > 0 && toPlainText().size() > limit) {
        // Drop what does not fit, at the cursor, where it was typed or pasted.
        m_loading = true;
        QTextCursor c = textCursor();
        // Example: limit 10, text of 13 and cursor at 8 remove the three characters at positions 5
        // to 8, just before the cursor.
        const int excess = int(toPlainText().size()) - limit;
        const int end = c.position();
        c.setPosition(std::max(0, end - excess));
        c.setPosition(end, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        // Example: cursor at 1 with an excess of 3 removes one character, and the text is then cut
        // from position 10 to the end.
        if (toPlainText().size() > limit) { // the cursor was not at the new text
            QTextCursor tail(document());
            tail.setPosition(limit);
            tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            tail.removeSelectedText();
        }
        m_loading = false;
    }
    if (!m_link.field())
        return;
    if (!m_dirty && !m_link.editing()) {
        const int pos = textCursor().position();
        // Passes one callback that reads the current text and one that puts a given text back with
        // the cursor where it stood, at most at the text's end.
        m_link.startEditKeepingText(m_loading, [this] { return toPlainText(); }, [&](const QString &typed) {
            setPlainText(typed);
            QTextCursor c = textCursor();
            c.setPosition(std::min(pos, int(typed.size())));
            setTextCursor(c);
        });
    }
    m_dirty = true;
}

void DBMemo::updateRecord()
{
    if (!m_dirty)
        return;
    // The control's caption goes with the write.
    if (Field *f = m_link.field())
        f->setAsString(toPlainText(), WidgetTools::captionOf(this));
    m_dirty = false;
}

void DBMemo::keyPressEvent(QKeyEvent *e)
{
    const QString text = e->text();
    // Only when upper-casing keeps the length, so a character such as "ß", which becomes "SS",
    // passes through unchanged.
    if (m_upperCase && !text.isEmpty() && text != text.toUpper() && text.toUpper().size() == text.size()) {
        QKeyEvent upper(e->type(), e->key(), e->modifiers(), text.toUpper(), e->isAutoRepeat(), ushort(e->count()));
        QPlainTextEdit::keyPressEvent(&upper);
        e->setAccepted(upper.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void DBMemo::inputMethodEvent(QInputMethodEvent *e)
{
    if (m_upperCase && !e->commitString().isEmpty()) {
        QInputMethodEvent upper(e->preeditString(), e->attributes());
        upper.setCommitString(e->commitString().toUpper(), e->replacementStart(), e->replacementLength());
        QPlainTextEdit::inputMethodEvent(&upper);
        return;
    }
    QPlainTextEdit::inputMethodEvent(e);
}

void DBMemo::insertFromMimeData(const QMimeData *source)
{
    if (m_upperCase && source->hasText()) {
        // Pasted text is inserted as upper-case plain text, dropping any formatting.
        insertPlainText(source->text().toUpper());
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void DBMemo::focusInEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusInEvent(e);
    if (!isFocusKeptInWindow(e))
        emit focusEntered();
}

void DBMemo::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (isFocusKeptInWindow(e))
        return;
    // focusLeft is emitted before the text is written into the field.
    emit focusLeft();
    updateRecord();
}
