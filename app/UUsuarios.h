#pragma once
#include "TableCache.h"
#include <QDialog>

class DBEdit;
class DBGrid;
class DBRadioGroup;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The user accounts of TUSUARIO, kept by administrators on the shared cache TBUSUARIO
// with a browsing and an editing state.
class TFUsuarios : public QDialog {
    Q_OBJECT
public:
    explicit TFUsuarios(QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    DBGrid *DBGrid1;
    DBEdit *DBEdit1;     // LOGIN
    QLineEdit *DBEdit2;  // the password; never shows what is stored (a hash)
    QLineEdit *Edit1;    // "Repita a Senha"
    DBRadioGroup *DBRadioGroup1;
    QPushButton *btnNovo, *btnAlterar, *btnSalvar, *btnCancelar, *btnExcluir, *btnSair;

    bool editing() const { return m_editing; }

public slots:
    void FormShow();
    void btnNovoClick();
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();
    void btnSairClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void editar(bool focusPassword = true);
    void navegar();
    void startEditing(bool focusPassword);
    void applyRefusingLastAdministrator();
    // A Portuguese refusal of the pending row, or empty when it may be written.
    QString recusa(const QString &login, const QString &senha, const QString &tipo) const;

    bool m_editing = false;
    QString m_loginOriginal; // key of the row being changed; empty for a new one
    DataSetState m_lastState = DataSetState::Inactive; // set from the cache when built
};
