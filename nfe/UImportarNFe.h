#pragma once
#include "NfeImport.h"
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

// "Importar NF-e": the review of one invoice before anything is written. Shows the
// supplier (found by CNPJ, or to be registered from the invoice) and every item with the
// product it goes to and the quantity and unit price as they will be posted; an item
// without a match is linked to a product picked in the products register or made a new
// product. "Lançar Entradas" posts all items at once.
class TFImportarNFe : public QDialog {
    Q_OBJECT
public:
    explicit TFImportarNFe(QWidget *owner = nullptr);

    enum Column { ColItem, ColCodigo, ColDescricao, ColUnidade, ColQtdNota, ColProduto, ColFator, ColQtdLancada,
                  ColPreco, ColTotal, ColSituacao, ColumnCount };

    QLabel *txtNota, *txtFornecedor;
    QCheckBox *chkCadastrarFornecedor;
    QTableWidget *gridItens;
    QPushButton *btnVincular, *btnNovoProduto, *btnLancar, *btnCancelar;

    void setPlan(const NfePlan &plan);
    const NfePlan &plan() const { return m_plan; }
    bool posted() const { return m_posted; }

    // Links the item in `row` to a product (as the products register's pick would).
    void vincular(int row, int product);
    void setFator(int row, double factor);

public slots:
    void btnVincularClick();
    void btnNovoProdutoClick();
    void btnLancarClick();

private:
    void criarControles();
    void mostrar();
    void mostrarItem(int row);
    void gridItensChanged(int row, int column);

    NfeImport m_import;
    NfePlan m_plan;
    bool m_posted = false;
    bool m_filling = false;
};
