#pragma once
#include "Dialogs.h"
#include <QStringList>
#include <functional>
#include <map>
#include <queue>

// Dialogs for tests: records every box shown, answers questions and file dialogs from
// queues, and runs a script instead of a modal loop when a window is shown modally.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        enum Kind { Information, Question, Error, Warning, Success } kind;
        QString text;
    };
    std::vector<Shown> shown;
    std::queue<bool> answers;        // for question(); empty answers No
    std::function<void(const QString &)> onQuestion; // runs before a question is answered
    std::queue<QString> fileNames;   // for open/save dialogs; empty gives ""
    QStringList suggestions;         // the names save dialogs proposed, in order
    std::queue<QString> filters;     // the filter "chosen" in save dialogs; empty leaves it
    std::vector<bool> overwriteAsked; // per save dialog: whether it would ask before replacing
    // Scripts by the window's class name; the window is shown before the script runs and
    // closed after it unless the script closed it.
    std::map<QString, std::function<void(QWidget *)>> modalScripts;
    QStringList modalWindows;        // class names, in the order they were opened

    void information(QWidget *, const QString &text) override { shown.push_back({Shown::Information, text}); }
    void warning(QWidget *, const QString &text) override { shown.push_back({Shown::Warning, text}); }
    void success(QWidget *, const QString &text) override { shown.push_back({Shown::Success, text}); }
    bool question(QWidget *, const QString &text) override;
    void error(QWidget *, const QString &text) override { shown.push_back({Shown::Error, text}); }
    QString openFileName(QWidget *, const QString &, const QString &) override;
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, QString *selectedFilter,
                         bool askOverwrite) override;
    void showModal(QWidget *window) override;

    QStringList texts() const;
    QStringList errors() const;
    QString last() const { return shown.empty() ? QString() : shown.back().text; }
    void clear() { shown.clear(); }
    // Forgets every box, answer, file name, script and window: a test's fresh start.
    void reset();
};
