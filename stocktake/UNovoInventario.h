#pragma once
#include "StockTake.h"
#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Novo Inventário": which products to count (all, a group, a subgroup, a supplier or a
// range of shelf positions). "Abrir Inventário" records the stock-take; a refusal keeps
// the window and the choice as they were.
class TFNovoInventario : public QDialog {
    Q_OBJECT
public:
    explicit TFNovoInventario(QWidget *owner = nullptr);

    QRadioButton *rbTodos, *rbGrupo, *rbSubgrupo, *rbFornecedor, *rbPosicao;
    QButtonGroup *RGSelecao;
    QComboBox *CBRegistro; // the group, subgroup or supplier
    QLineEdit *txtPosicaoDe, *txtPosicaoAte;
    QPushButton *btnAbrir, *btnCancelar;

    int numero() const { return m_numero; } // the stock-take opened; 0: none

public slots:
    void RGSelecaoClick();
    void btnAbrirClick();

private:
    int m_numero = 0;
    int m_listaDe = -1; // which register CBRegistro lists
};
