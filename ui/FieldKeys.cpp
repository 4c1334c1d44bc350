/*
 * Installs a key filter on data-entry controls that turns Enter, Up, Down and, when asked,
 * Backspace into moves along the window's focus chain. Before moving, a bound control writes its
 * typed text through updateRecord(). moveFocus() then walks the chain from the widget, or from its
 * focus proxy, to the first control that canTakeFocus() accepts. Each widget carries at most one
 * such filter, found again as a direct child with a fixed object name.
 */
#include "FieldKeys.h"
#include "FieldLink.h"
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

const char *kFilterName = "tarvelo_field_keys";

bool canTakeFocus(QWidget *w, QWidget *window)
{
    // The control must take Tab focus, be enabled, be shown within the window, have no focus proxy
    // of its own and belong to the same window; anything else in the chain is passed over.
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisibleTo(window)
        && !w->focusProxy() && w->window() == window;
}

bool moveFocus(QWidget *from, bool forward)
{
    if (!from)
        return false;
    QWidget *window = from->window();
    QWidget *start = from->focusProxy() ? from->focusProxy() : from;
    QWidget *w = start;
    // Walk the focus chain, skipping disabled, hidden and no-focus controls.
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        // The chain ended or came back to the start after a full turn: no other control can take
        // the focus.
        if (!w || w == start)
            return false;
        if (canTakeFocus(w, window)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

bool isMemo(QObject *o) { return qobject_cast<QPlainTextEdit *>(o) || qobject_cast<QTextEdit *>(o); }

} // namespace

void FieldKeys::install(QWidget *widget, int options)
{
    if (!widget)
        return;
    // Installing again replaces the old filter, so the new options take effect and a key is never
    // handled twice.
    remove(widget);
    auto *filter = new FieldKeys(widget, options);
    filter->setObjectName(QString::fromLatin1(kFilterName));
    widget->installEventFilter(filter);
}

void FieldKeys::remove(QWidget *widget)
{
    if (auto *filter = widget->findChild<FieldKeys *>(QString::fromLatin1(kFilterName), Qt::FindDirectChildrenOnly)) {
        widget->removeEventFilter(filter);
        delete filter;
    }
}

bool FieldKeys::focusNext(QWidget *from) { return moveFocus(from, true); }

bool FieldKeys::focusPrevious(QWidget *from) { return moveFocus(from, false); }

bool FieldKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || isMemo(watched))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    auto *widget = static_cast<QWidget *>(watched);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Keypad Enter and keypad arrows count as plain keys; any other modifier, such as Shift or
    // Ctrl, leaves the key to the control.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier)
        return false;

    int direction = 0; // +1 next, -1 previous
    // Combo boxes and spin boxes move on with Enter only, and move back on Backspace only when
    // installed with BackspaceMovesBack.
    if (qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget)) {
        // Up and Down keep choosing in lists.
        if (enter)
            direction = 1;
        else if (key->key() == Qt::Key_Backspace && (m_options & BackspaceMovesBack))
            direction = -1;
    } else if (enter || key->key() == Qt::Key_Down) {
        direction = 1;
    } else if (key->key() == Qt::Key_Up) {
        direction = -1;
    }
    if (direction == 0)
        return false;
    // Typed text goes into the field first; an invalid value stops here, the focus stays
    // in the field and the failure is reported.
    if (auto *bound = dynamic_cast<BoundControl *>(widget))
        bound->updateRecord();
    if (direction > 0)
        focusNext(widget);
    else
        focusPrevious(widget);
    // The key is consumed even when no other control took the focus, so the control never receives
    // a key given to move.
    return true;
}
