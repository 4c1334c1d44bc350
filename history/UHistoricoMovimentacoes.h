#pragma once
#include "HistoryQuery.h"
#include "ReportRows.h"
#include <QDialog>
#include <memory>
#include <optional>

class MaskEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TFRelatorioHistorico;

// Sistema > "Histórico de Movimentações" (administrators only): who changed or deleted
// which movement and what it was before, and the stock corrections of "Verificar
// Estoque". Filters by period, login, product, movement and operation; the database
// filters and sends one page at a time, newest first ("Mais antigos" fetches the next).
// The chosen row's values before and after stand side by side. Read only: nothing here
// writes, and the database refuses changes to the history anyway.
class TFHistoricoMovimentacoes : public QDialog {
    Q_OBJECT
public:
    explicit TFHistoricoMovimentacoes(QWidget *owner = nullptr);
    ~TFHistoricoMovimentacoes() override;

    MaskEdit *txtDataInicial, *txtDataFinal;
    QComboBox *CBUsuario, *CBOperacao;
    QLineEdit *txtProduto, *txtMovimentacao;
    QPushButton *btnPesquisar, *btnMais, *btnVisualizar, *btnImprimir, *btnExcel, *btnSair;
    QTableWidget *gridHistorico, *gridComparacao;
    QLabel *txtResumo, *txtCriacao;

    static constexpr int kPagina = 200;

    // The filter the controls hold; a bad value is said, its control gets the focus and
    // nothing is returned.
    std::optional<HistoryFilter> filtro();
    const ReportRows &linhas() const { return m_linhas; }

public slots:
    void FormShow();
    void btnPesquisarClick();
    void btnMaisClick();
    void btnVisualizarClick();
    void btnImprimirClick();
    void btnExcelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void criarControles();
    void carregar(bool continuar);
    void mostrarLinhas(int desde);
    void comparar();
    QVariant codigo(QLineEdit *edit, const QString &nome, bool &ok);
    // The holder with every row of the filter shown, for preview, print and export.
    std::unique_ptr<TFRelatorioHistorico> relatorio();

    HistoryFilter m_filtro;    // of the rows shown
    ReportRows m_linhas;       // the pages fetched so far
    bool m_haMais = false;
};
