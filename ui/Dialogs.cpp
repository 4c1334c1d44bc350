#include "Dialogs.h"
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {

Dialogs *g_dialogs = nullptr;

QString title() { return QApplication::applicationName(); }

// Ends a local event loop when the watched window closes or hides.
class CloseWatcher : public QObject {
public:
    CloseWatcher(QWidget *w, QEventLoop *loop) : m_loop(loop) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Close)
            QMetaObject::invokeMethod(m_loop, "quit", Qt::QueuedConnection);
        return false;
    }

private:
    QEventLoop *m_loop;
};

} // namespace

Dialogs &Dialogs::instance()
{
    static QtDialogs fallback;
    return g_dialogs ? *g_dialogs : fallback;
}

void Dialogs::setInstance(Dialogs *dialogs) { g_dialogs = dialogs; }

void QtDialogs::information(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtDialogs::question(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Atenção"), text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setButtonText(QMessageBox::Yes, QStringLiteral("Sim"));
    box.setButtonText(QMessageBox::No, QStringLiteral("Não"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtDialogs::error(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok, parent);
    box.exec();
}

QString QtDialogs::openFileName(QWidget *parent, const QString &caption, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QStringList Dialogs::openFileNames(QWidget *parent, const QString &caption, const QString &filter)
{
    const QString one = openFileName(parent, caption, filter);
    return one.isEmpty() ? QStringList() : QStringList{one};
}

QStringList QtDialogs::openFileNames(QWidget *parent, const QString &caption, const QString &filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, QString(), filter);
}

QString QtDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &filter, const QString &suggested)
{
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

void QtDialogs::showModal(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        dialog->exec();
        return;
    }
    QPointer<QWidget> guard(window);
    QEventLoop loop;
    CloseWatcher watcher(window, &loop);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    if (window->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard)
        guard->removeEventFilter(&watcher);
}
