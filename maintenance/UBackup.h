#pragma once
#include "DatabaseBackup.h"
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "Realizar / Restaurar Backup": copies the database the program works on to a chosen
// file, and puts a chosen backup in place of a chosen file, after which the program
// starts again on the restored data. Both run on a thread of their own, the step shown
// under the buttons, and wait for a scheduled backup that is running; meanwhile the
// window stays drawn but cannot be closed.
class TFBackup : public QDialog {
    Q_OBJECT
public:
    explicit TFBackup(QWidget *parent = nullptr);

    QLabel *Label1, *Label2, *Label3;
    QLineEdit *txtCaminhoRealizar, *txtCaminhoRestaurar, *txtPara;
    QToolButton *btnBuscar1, *btnBuscar2, *btnPara;
    QPushButton *btnRealizar, *btnRestaurar, *btnSair;
    QLabel *txtAndamento; // the step a backup or restore is at

    // Starts the program again after a restore (tests replace it).
    std::function<bool(const QString &program, const QString &folder)> iniciarPrograma;
    bool ocupado() const { return m_ocupado; }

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
    void closeEvent(QCloseEvent *event) override;
    void reject() override; // Esc

private:
    // The backup copy to make, the backup to restore, the file the restore replaces.
    enum class Escolha { CopiaNova, Backup, DestinoDaRestauracao };
    QString escolher(Escolha escolha);
    void reabrirTBCONFIG();
    // Runs a backup or restore on a worker thread while the window shows its steps.
    DatabaseBackup::Outcome emSegundoPlano(
        const std::function<DatabaseBackup::Outcome(const DatabaseBackup::Steps &)> &trabalho);
    void reiniciar();
    bool m_ocupado = false;
    QString m_ultimoArquivo = QStringLiteral("TARVELO.GDB"); // the dialog's proposal
};
