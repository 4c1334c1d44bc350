#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// Every message box, question, error box, file dialog and modal window goes through
// this interface, so tests can answer them from a script instead of blocking.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Plain box with an OK button, captioned with the application title.
    virtual void information(QWidget *parent, const QString &text) = 0;
    // The same box with an icon: a warning for a refusal, information for a success.
    virtual void warning(QWidget *parent, const QString &text) { information(parent, text); }
    virtual void success(QWidget *parent, const QString &text) { information(parent, text); }
    // Yes/No box with a question icon captioned "Atenção"; true only for Yes.
    virtual bool question(QWidget *parent, const QString &text) = 0;
    // The general error box: the failure's own text, the application title, OK.
    virtual void error(QWidget *parent, const QString &text) = 0;
    // File dialogs; an empty text means the user gave up. A save dialog tells the filter
    // chosen in `selectedFilter` when given, and asks before naming an existing file unless
    // the caller asks its own question about it.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &filter) = 0;
    // Several files at once; by default one, through openFileName().
    virtual QStringList openFileNames(QWidget *parent, const QString &caption, const QString &filter);
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                 const QString &suggested = {}, QString *selectedFilter = nullptr,
                                 bool askOverwrite = true) = 0;
    // Shows a window modally and returns when it is closed or hidden.
    virtual void showModal(QWidget *window) = 0;

    // The window a box without a given parent belongs to: the active modal window, else
    // the active window, else the main window. A box never stands alone, so closing it
    // can never be taken for the last window closing.
    static QWidget *parentFor(QWidget *given);

    static Dialogs &instance();
    static void setInstance(Dialogs *dialogs); // not owned
};

// Production implementation with Qt's own boxes and dialogs.
class QtDialogs : public Dialogs {
public:
    void information(QWidget *parent, const QString &text) override;
    void warning(QWidget *parent, const QString &text) override;
    void success(QWidget *parent, const QString &text) override;
    bool question(QWidget *parent, const QString &text) override;
    void error(QWidget *parent, const QString &text) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &filter) override;
    QStringList openFileNames(QWidget *parent, const QString &caption, const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &filter, const QString &suggested,
                         QString *selectedFilter, bool askOverwrite) override;
    void showModal(QWidget *window) override;
};
