#pragma once
#include "StockTake.h"
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class StockTakeModel;
class DifferencesModel;

// "Inventário": the shop's physical stock-takes. Novo Inventário records what to count;
// the count sheet is printed; counts are typed in the grid's "Contado" column or scanned
// (a barcode and Enter adds 1, or the quantity typed beside it), each stored at once;
// "Diferenças" lists counted against book stock with their value; "Efetivar" posts the
// adjustments and closes the stock-take. Administrators only (the main window checks).
class TFInventario : public QDialog {
    Q_OBJECT
public:
    explicit TFInventario(QWidget *owner = nullptr);

    QComboBox *CBInventario;
    QLabel *txtSituacao, *txtLeitura, *txtResumo;
    QTabWidget *PageControl1;
    QTableView *gridContagem;
    QTableView *gridDiferencas;
    QLineEdit *txtCodigoBarras, *txtQuantidade;
    QPushButton *btnNovo, *btnExcluir, *btnImprimirFolha, *btnExcelFolha, *btnAtualizar, *btnImprimirDiferencas,
        *btnExcelDiferencas, *btnEfetivar, *btnSair;

    StockTakeModel *modelo() const { return m_modelo; }
    int numero() const { return m_numero; }
    const StockTakeDifferences &diferencas() const { return m_diferencas; }
    // Shows a stock-take (0: the newest).
    void mostrar(int numero);

public slots:
    void FormShow();
    void btnNovoClick();
    void btnExcluirClick();
    void btnImprimirFolhaClick();
    void btnExcelFolhaClick();
    void btnAtualizarClick();
    void txtCodigoBarrasReturn();
    void btnDiferencasShow();
    void btnImprimirDiferencasClick();
    void btnExcelDiferencasClick();
    void btnEfetivarClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void criarControles();
    void carregarLista(int numero);
    void carregar();
    void habilitar();
    void gravarEdicao();
    bool contar(int row, const QVariant &contado, bool somar);
    void naoEditavel();
    QWidget *paginaContagem();
    QWidget *paginaDiferencas();

    StockTakeModel *m_modelo;
    DifferencesModel *m_modeloDiferencas;
    int m_numero = 0;
    std::optional<StockTakeHeader> m_cabecalho;
    StockTakeDifferences m_diferencas;
};
