#pragma once
#include <QDialog>

class QKeyEvent;
class QLineEdit;
class QPushButton;

// Changes the login name and the password of one account after checking the old pair.
class TFTrocarSenha : public QDialog {
    Q_OBJECT
public:
    explicit TFTrocarSenha(QWidget *parent = nullptr);

    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QPushButton *btnEntrar, *btnCancelar;

public slots:
    void btnEntrarClick();
    void btnCancelarClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool Edit1KeyDown(QKeyEvent *key);
    bool Edit5KeyDown(QKeyEvent *key);
};
