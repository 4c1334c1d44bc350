#pragma once
#include <QDialog>
#include <memory>

class QComboBox;
class QPushButton;
class RadioGroup;
class TableCache;
class TFRelatorioEstoque;

// The detailed stock report's filter window: filter, order and the four lists, and the
// buttons that build the report and preview, print or export it.
class TFFiltroEstoque : public QDialog {
    Q_OBJECT
public:
    explicit TFFiltroEstoque(QWidget *owner = nullptr);
    ~TFFiltroEstoque() override;

    RadioGroup *RGFiltro, *RGOrdenar;
    QComboBox *CBProduto, *CBFornecedor, *CBGrupo, *CBSubgrupo;
    QPushButton *btnImprimir, *btnVisualizar, *btnExcel, *btnSair;

    static constexpr int kAbaixoDoMinimo = 6;
    // Presets the filter "Produtos abaixo do Estoque Mínimo" (the low-stock alert opens
    // the window this way); the user can still change it.
    void selecionarAbaixoDoMinimo();

    // Builds a new report holder from the choices; false (with a message, the window
    // kept open) when a group, subgroup or supplier is not found.
    bool montar_relatorio();
    TFRelatorioEstoque *relatorio() const { return m_relatorio.get(); }

    static QStringList linhasBase();

public slots:
    void FormShow();
    void btnVisualizarClick();
    void btnImprimirClick();
    void btnExcelClick();
    void btnSairClick() { close(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void criarControles();
    bool localizar(TableCache *cache, QComboBox *list, const QString &message);

    std::unique_ptr<TFRelatorioEstoque> m_relatorio;
};

namespace Relatorios {
// Opens the detailed stock report's filter window preset to the products below their
// minimum stock: modal, owned by `owner`, released when closed.
void abrirEstoqueAbaixoDoMinimo(QWidget *owner);
}
