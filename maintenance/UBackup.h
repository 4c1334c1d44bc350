#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "Realizar / Restaurar Backup": copies the database the program works on to a chosen
// file, and puts a chosen backup in place of a chosen file, after which the program
// ends. Both wait for a scheduled backup that is running.
class TFBackup : public QDialog {
    Q_OBJECT
public:
    explicit TFBackup(QWidget *parent = nullptr);

    QLabel *Label1, *Label2, *Label3;
    QLineEdit *txtCaminhoRealizar, *txtCaminhoRestaurar, *txtPara;
    QToolButton *btnBuscar1, *btnBuscar2, *btnPara;
    QPushButton *btnRealizar, *btnRestaurar, *btnSair;

public slots:
    void FormShow();
    void btnBuscar1Click();
    void btnBuscar2Click();
    void btnParaClick();
    void btnRealizarClick();
    void btnRestaurarClick();
    void btnSairClick();

signals:
    // A successful restore asks the application to end; tests watch this.
    void programEndRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The backup copy to make, the backup to restore, the file the restore replaces.
    enum class Escolha { CopiaNova, Backup, DestinoDaRestauracao };
    QString escolher(Escolha escolha);
    void reabrirTBCONFIG();
    QString m_ultimoArquivo = QStringLiteral("TARVELO.GDB"); // the dialog's proposal
};
