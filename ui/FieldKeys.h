#pragma once
#include <QObject>
#include <initializer_list>

class QWidget;

// Field keys of data-entry windows: in an edit, Enter or Down moves the focus to the next
// control in tab order and Up to the previous one; in a drop-down list Enter moves on
// (Up and Down keep choosing) and, when asked, Backspace moves back. Memos keep their
// keys. Disabled, hidden and no-focus controls are skipped.
class FieldKeys : public QObject {
    Q_OBJECT
public:
    enum Option { None = 0, BackspaceMovesBack = 1 };

    static void install(QWidget *widget, int options = None);
    static void install(std::initializer_list<QWidget *> widgets, int options = None)
    {
        for (QWidget *w : widgets)
            install(w, options);
    }
    static void remove(QWidget *widget);

    // Moves the focus from a widget to the next/previous control that can take it;
    // false when there is none.
    static bool focusNext(QWidget *from);
    static bool focusPrevious(QWidget *from);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FieldKeys(QObject *parent, int options) : QObject(parent), m_options(options) {}
    int m_options;
};
