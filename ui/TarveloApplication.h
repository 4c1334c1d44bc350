#pragma once
#include <QApplication>

// The application object. A failure that no handler catches ends the handler, is shown
// in the general error box with its own text, and the program goes on.
class TarveloApplication : public QApplication {
    Q_OBJECT
public:
    TarveloApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    static void showFailure(const QString &text);
};
