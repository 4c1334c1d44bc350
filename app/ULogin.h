#pragma once
#include <QDialog>

class TDM;

// The first window of the program; its creation runs the start-up.
class TFLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFLogin(QWidget *parent = nullptr);
    TDM *dataModule() const { return m_dm; }

private:
    TDM *m_dm = nullptr;
};
