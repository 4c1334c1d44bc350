#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// The About window: a picture, five lines about the system and "Fechar".
class TFSobre : public QDialog {
    Q_OBJECT
public:
    explicit TFSobre(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QPushButton *btnFechar;

public slots:
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
};
