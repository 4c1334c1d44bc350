#pragma once
#include <QWidget>

class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class LinkLabel;
class TDM;
class TFMenu;

// The first window of the program and its main window: its creation runs the start-up
// (it owns the data module), it checks a login against TUSUARIO and then opens the main
// window. Closing it ends the program.
class TFLogin : public QWidget {
    Q_OBJECT
public:
    explicit TFLogin(QWidget *parent = nullptr);
    TDM *dataModule() const { return m_dm; }
    TFMenu *mainWindow() const { return m_menu; }
    // The databases could not be opened and the user chose to end the program.
    bool startFailed() const { return m_startFailed; }

    QLabel *Image1, *Image2;
    QLabel *Label1, *Label2;
    QLineEdit *Edit1, *Edit2;
    LinkLabel *Label6;
    QFrame *Bevel1;
    QLabel *Label4, *Label5;
    QPushButton *btnEntrar, *btnCancelar;

public slots:
    void FormShow();
    void btnEntrarClick();
    void btnCancelarClick();
    void Label6Click();

signals:
    // Closing this window asks the application to end; tests watch this.
    void programEndRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool Edit1KeyDown(QKeyEvent *key);
    bool Edit2KeyDown(QKeyEvent *key);
    void FormClose();
    // Shows the hint while MASTER still has the initial password; returns whether it does.
    bool mostrarDica();

    TDM *m_dm = nullptr;
    TFMenu *m_menu = nullptr;
    bool m_startFailed = false;
};
