#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "Configurações do Banco de Dados": the four settings of the scheduled backup, kept in
// the settings row of TCONFIGURACAO. Saving ends the program, which reads them at start.
class TFBancoDeDados : public QDialog {
    Q_OBJECT
public:
    explicit TFBancoDeDados(QWidget *parent = nullptr);

    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit *txtBancoDeDados, *txtBackupBanco, *txtMinutos;
    QToolButton *btnBuscar1, *btnBuscar2;
    QCheckBox *CheckBox1;
    QPushButton *btnConfirmar, *btnCancelar;

    static constexpr int kMaxMinutes = 10080; // one week

public slots:
    void FormCreate();
    void FormShow();
    void btnBuscar1Click();
    void btnBuscar2Click();
    void btnConfirmarClick();
    void btnCancelarClick();

signals:
    // Saving asks the application to end; tests watch this.
    void programEndRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void carregar();
};
