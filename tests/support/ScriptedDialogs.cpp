/*
 * Answers the application's dialog calls in tests: each call records what was asked and takes its
 * answer from queues the test fills beforehand, in call order. Questions, file names and save
 * filters come from separate queues, but open and save dialogs share one file-name queue.
 * showModal() shows the window, runs the script registered for its class name and closes it,
 * instead of a modal loop.
 */
#include "ScriptedDialogs.h"
#include <QApplication>
#include <QPointer>
#include <QWidget>

bool ScriptedDialogs::question(QWidget *, const QString &text)
{
    // Recorded before onQuestion runs, so the callback already finds the question in shown.
    shown.push_back({Shown::Question, text});
    if (onQuestion)
        onQuestion(text);
    // An empty queue answers No.
    if (answers.empty())
        return false;
    const bool a = answers.front();
    answers.pop();
    return a;
}

QString ScriptedDialogs::openFileName(QWidget *, const QString &, const QString &)
{
    if (fileNames.empty())
        return {};
    QString f = fileNames.front();
    fileNames.pop();
    return f;
}

QString ScriptedDialogs::saveFileName(QWidget *w, const QString &c, const QString &f, const QString &suggested,
                                      QString *selectedFilter, bool askOverwrite)
{
    // The suggestion and overwrite flag are recorded even when no file name is queued.
    suggestions << suggested;
    overwriteAsked.push_back(askOverwrite);
    if (!filters.empty()) {
        if (selectedFilter)
            *selectedFilter = filters.front();
        // A queued filter is used up even when the caller gave no place to store it.
        filters.pop();
    }
    return openFileName(w, c, f);
}

void ScriptedDialogs::showModal(QWidget *window)
{
    const QString cls = QString::fromLatin1(window->metaObject()->className());
    modalWindows << cls;
    // The guard turns null if the window is deleted during event processing or by the script.
    QPointer<QWidget> guard(window);
    window->show();
    // Processing events first lets the window lay out and paint before the script acts on it.
    QApplication::processEvents();
    auto it = modalScripts.find(cls);
    if (it != modalScripts.end() && guard)
        it->second(window);
    // Closing stands in for the end of a modal loop when the script left the window open.
    if (guard && guard->isVisible())
        guard->close();
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Shown &s : shown)
        out << s.text;
    return out;
}

QStringList ScriptedDialogs::errors() const
{
    QStringList out;
    for (const Shown &s : shown)
        if (s.kind == Shown::Error)
            out << s.text;
    return out;
}

void ScriptedDialogs::reset()
{
    shown.clear();
    // std::queue has no clear(), so each queue is replaced by an empty one.
    answers = {};
    onQuestion = nullptr;
    fileNames = {};
    suggestions.clear();
    filters = {};
    overwriteAsked.clear();
    modalScripts.clear();
    modalWindows.clear();
}
