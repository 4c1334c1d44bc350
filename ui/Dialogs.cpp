/*
 * Routes every box and file dialog through one replaceable Dialogs object. instance() returns the
 * object given to setInstance(), and otherwise a built-in QtDialogs. The QtDialogs methods show
 * Qt's own message boxes and file dialogs, each parented through parentFor(). showModal() runs a
 * QDialog through exec() and runs any other window in a local event loop that a CloseWatcher ends
 * when the window hides or closes.
 */
#include "Dialogs.h"
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {

// Set by setInstance() and not owned; while it is null, instance() uses its fallback.
Dialogs *g_dialogs = nullptr;

// The program's title: "Atualização Tarvelo" in the updater, which sets it as the display
// name; a title equal to the display name is shown alone, without the name appended.
QString title() { return QApplication::applicationDisplayName(); }

void box(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    // A modal box run to completion here, captioned with the display name.
    QMessageBox b(icon, title(), text, QMessageBox::Ok, Dialogs::parentFor(parent));
    b.exec();
}

// Ends a local event loop when the watched window closes or hides.
class CloseWatcher : public QObject {
public:
    CloseWatcher(QWidget *w, QEventLoop *loop) : m_loop(loop) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Close)
            QMetaObject::invokeMethod(m_loop, "quit", Qt::QueuedConnection);
        // The event goes on to the window unchanged.
        return false;
    }

private:
    QEventLoop *m_loop;
};

} // namespace

Dialogs &Dialogs::instance()
{
    // Built on first use when no instance has been set; a later setInstance() takes over from the
    // next call on.
    static QtDialogs fallback;
    return g_dialogs ? *g_dialogs : fallback;
}

void Dialogs::setInstance(Dialogs *dialogs) { g_dialogs = dialogs; }

QWidget *Dialogs::parentFor(QWidget *given)
{
    if (given)
        return given;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    QWidget *fallback = nullptr;
    // With no active window, the first visible main window wins. Popups and tooltips are never
    // chosen, and the first other visible window is kept as the last resort; the result is null
    // when nothing is visible.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        if (w->inherits("QMainWindow"))
            return w;
        if (!fallback)
            fallback = w;
    }
    return fallback;
}

void QtDialogs::information(QWidget *parent, const QString &text) { box(parent, QMessageBox::NoIcon, text); }

void QtDialogs::warning(QWidget *parent, const QString &text) { box(parent, QMessageBox::Warning, text); }

void QtDialogs::success(QWidget *parent, const QString &text) { box(parent, QMessageBox::Information, text); }

bool QtDialogs::question(QWidget *parent, const QString &text)
{
    // The caption is fixed rather than the display name, and No is the default button, so pressing
    // Enter without a choice answers false.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Atenção"), text, QMessageBox::Yes | QMessageBox::No,
                    parentFor(parent));
    box.setButtonText(QMessageBox::Yes, QStringLiteral("Sim"));
    box.setButtonText(QMessageBox::No, QStringLiteral("Não"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtDialogs::error(QWidget *parent, const QString &text) { box(parent, QMessageBox::Critical, text); }

QString QtDialogs::openFileName(QWidget *parent, const QString &caption, const QString &filter)
{
    return QFileDialog::getOpenFileName(parentFor(parent), caption, QString(), filter);
}

QStringList Dialogs::openFileNames(QWidget *parent, const QString &caption, const QString &filter)
{
    const QString one = openFileName(parent, caption, filter);
    // A cancelled dialog gives an empty list, not a list holding one empty name.
    return one.isEmpty() ? QStringList() : QStringList{one};
}

QStringList QtDialogs::openFileNames(QWidget *parent, const QString &caption, const QString &filter)
{
    return QFileDialog::getOpenFileNames(parentFor(parent), caption, QString(), filter);
}

QString QtDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &filter, const QString &suggested,
                                QString *selectedFilter, bool askOverwrite)
{
    // With askOverwrite false, Qt's own overwrite confirmation is turned off for callers that ask
    // the question themselves.
    return QFileDialog::getSaveFileName(parentFor(parent), caption, suggested, filter, selectedFilter,
                                        askOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
}

void QtDialogs::showModal(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        // A QDialog runs its own modal loop, and exec() returns when it is done.
        dialog->exec();
        return;
    }
    // The guard tells whether the window still exists after the loop, since it may be deleted
    // while the loop runs.
    QPointer<QWidget> guard(window);
    QEventLoop loop;
    CloseWatcher watcher(window, &loop);
    // Application-modal, so other windows take no input while the loop runs.
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    // A window that is not visible after show() would never send the event that ends the loop, so
    // the loop is skipped.
    if (window->isVisible())
        loop.exec(QEventLoop::DialogExec);
    // The watcher is destroyed when this function returns, so its filter is taken off a window
    // that outlives it.
    if (guard)
        guard->removeEventFilter(&watcher);
}
