#pragma once
#include "ReportFilterWindow.h"
#include "URelatorioMovimentacoes.h"
#include <QDate>

class MaskEdit;
class QComboBox;
class RadioGroup;

// The movement report's filter window: the choices of kind, filter, order, period and
// the five lists, and the buttons that build the report and preview, print or export
// it. Openers may preset RGRelatorio and RGFiltro and always set the title.
class TFFiltroMovimentacoes : public ReportFilterWindowOf<TFRelatorioMovimentacoes> {
    Q_OBJECT
public:
    explicit TFFiltroMovimentacoes(QWidget *owner = nullptr);
    ~TFFiltroMovimentacoes() override;

    RadioGroup *RGRelatorio, *RGFiltro, *RGOrdenar;
    MaskEdit *txtDataInicial, *txtDataFinal;
    QComboBox *CBCliente, *CBProduto, *CBFornecedor, *CBGrupo, *CBSubgrupo;

    // Builds a new report holder from the choices; false when a lookup failed (the
    // window then closes). An invalid date throws DataError and keeps the window open.
    bool montar_relatorio() override;

    // The statement's lines up to the period, before the filter, kind and order lines.
    static QStringList linhasBase();
    // The statement's lines with the order of RGOrdenar: an ORDER BY, or for an order by
    // a register's text over `movimentos` or more rows a walk along that register.
    static QStringList ordenar(QStringList sql, int ordem, int movimentos = 0);
    // ordenar() with the count of the movements that `relatorio` (its values bound) reads,
    // counted only for the orders that can be walked.
    static QStringList ordenarContando(const class Query &relatorio, const QStringList &sql, int ordem);
    // The movements of the period that the statement's conditions on their own columns
    // keep, counted up to `limite`.
    static int movimentosAte(const class Query &relatorio, const QStringList &sql, int limite);
    // The default period: the month of `today`, from its first to its last day.
    static std::pair<QString, QString> periodoPadrao(const QDate &today);

    void FormShow() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void criarControles();
    // Finds `text` in a cache column exactly; shows `message` when it is not there.
    bool localizar(class TableCache *cache, const char *column, QComboBox *list, const QString &message);
    QDate lerData(MaskEdit *edit) const;

    bool m_lookupFailed = false;
};

// How any window opens the movement report's filter window with its own defaults
// ("Relatório de Movimentações no Estoque", all movements of the month): modal, owned
// by `owner`, released when closed.
namespace Relatorios {
void abrirFiltroMovimentacoes(QWidget *owner);
}
