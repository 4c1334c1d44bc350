#pragma once
#include "ReportFilterWindow.h"
#include "URelatorioEstoque.h"

class QComboBox;
class RadioGroup;
class TableCache;

// The detailed stock report's filter window: filter, order and the four lists, and the
// buttons that build the report and preview, print or export it.
class TFFiltroEstoque : public ReportFilterWindowOf<TFRelatorioEstoque> {
    Q_OBJECT
public:
    explicit TFFiltroEstoque(QWidget *owner = nullptr);
    ~TFFiltroEstoque() override;

    RadioGroup *RGFiltro, *RGOrdenar;
    QComboBox *CBProduto, *CBFornecedor, *CBGrupo, *CBSubgrupo;

    static constexpr int kAbaixoDoMinimo = 6;
    // Presets the filter "Produtos abaixo do Estoque Mínimo" (the low-stock alert opens
    // the window this way); the user can still change it.
    void selecionarAbaixoDoMinimo();

    // Builds a new report holder from the choices; false (with a message, the window
    // kept open) when a group, subgroup or supplier is not found.
    bool montar_relatorio() override;

    static QStringList linhasBase();

    void FormShow() override;

private:
    void criarControles();
    bool localizar(TableCache *cache, QComboBox *list, const QString &message);
};

namespace Relatorios {
// Opens the detailed stock report's filter window preset to the products below their
// minimum stock: modal, owned by `owner`, released when closed.
void abrirEstoqueAbaixoDoMinimo(QWidget *owner);
}
