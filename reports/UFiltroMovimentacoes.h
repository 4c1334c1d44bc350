#pragma once
#include <QDate>
#include <QDialog>
#include <memory>

class MaskEdit;
class QComboBox;
class QPushButton;
class RadioGroup;
class TFRelatorioMovimentacoes;

// The movement report's filter window: the choices of kind, filter, order, period and
// the five lists, and the buttons that build the report and preview, print or export
// it. Openers may preset RGRelatorio and RGFiltro and always set the title.
class TFFiltroMovimentacoes : public QDialog {
    Q_OBJECT
public:
    explicit TFFiltroMovimentacoes(QWidget *owner = nullptr);
    ~TFFiltroMovimentacoes() override;

    RadioGroup *RGRelatorio, *RGFiltro, *RGOrdenar;
    MaskEdit *txtDataInicial, *txtDataFinal;
    QComboBox *CBCliente, *CBProduto, *CBFornecedor, *CBGrupo, *CBSubgrupo;
    QPushButton *btnImprimir, *btnVisualizar, *btnExcel, *btnSair;

    // Builds a new report holder from the choices; false when a lookup failed (the
    // window then closes). An invalid date throws DataError and keeps the window open.
    bool montar_relatorio();
    TFRelatorioMovimentacoes *relatorio() const { return m_relatorio.get(); }

    // The statement's lines up to the period, before the filter, kind and order lines.
    static QStringList linhasBase();
    // The default period: the month of `today`, from its first to its last day.
    static std::pair<QString, QString> periodoPadrao(const QDate &today);

public slots:
    void FormShow();
    void btnVisualizarClick();
    void btnImprimirClick();
    void btnExcelClick();
    void btnSairClick() { close(); }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void criarControles();
    // Finds `text` in a cache column exactly; shows `message` when it is not there.
    bool localizar(class TableCache *cache, const char *column, QComboBox *list, const QString &message);
    QDate lerData(MaskEdit *edit) const;

    std::unique_ptr<TFRelatorioMovimentacoes> m_relatorio;
    bool m_lookupFailed = false;
};

// How any window opens the movement report's filter window with its own defaults
// ("Relatório de Movimentações no Estoque", all movements of the month): modal, owned
// by `owner`, released when closed.
namespace Relatorios {
void abrirFiltroMovimentacoes(QWidget *owner);
}
