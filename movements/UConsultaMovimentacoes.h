#pragma once
#include <QDialog>
#include <QHash>
#include <QVariant>
#include "MovementLookup.h"
#include <functional>
#include <memory>

class DBGrid;
class DataSource;
class MaskEdit;
class Query;
class QComboBox;
class QLabel;
class QPushButton;
class TableCache;

// "Consulta de Movimentações": the movements of one type (the session's query type),
// filtered by product, supplier, client and period, in a read-only grid. The database
// filters and orders; only the rows asked for are read. Choosing a row (double-click, or
// closing the window on it) shows that movement in the window that opened the query.
class TFConsultaMovimentacoes : public QDialog {
    Q_OBJECT
public:
    explicit TFConsultaMovimentacoes(QWidget *parent = nullptr);
    ~TFConsultaMovimentacoes() override;

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QComboBox *CBProduto, *CBFornecedor, *CBCliente;
    MaskEdit *txtDataInicial, *txtDataFinal;
    QPushButton *btnImprimir, *btnBuscar, *btnSair;
    DBGrid *DBGrid1;
    QAction *Buscar1, *Imprimir1;

    TableCache *TBMovimentacao() const { return m_result.get(); }
    Query *QMovimentacao() const { return m_query.get(); }

    // How the opener shows a chosen movement; by default the shared movement cache is
    // loaded with it. Returns false when the movement is not there.
    void setPositioner(std::function<bool(const QVariant &code)> positioner) { m_positioner = std::move(positioner); }

    // The day the default period is taken from (today unless a test says otherwise).
    static void setToday(const QDate &day);

    void FormShow();
    void FormClose();
    void btnBuscarClick();
    void btnImprimirClick();
    void DBGrid1DblClick();
    void aplicar_cor();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QVariant codeFor(const QString &table, const QString &column, const QString &text);
    // The product the box names: a description, else a product's code or barcode (then
    // the box shows its description). A code or barcode that names none is said, the
    // focus stays in the box and false is returned.
    bool produtoDaCaixa(QVariant *code);
    void ajustarColunas();
    void positionOpener();

    MovementLookup m_lookup;
    std::unique_ptr<Query> m_query;
    std::unique_ptr<TableCache> m_result;
    DataSource *m_source;
    QHash<int, QString> m_costCentres;
    std::function<bool(const QVariant &)> m_positioner;
    bool m_positioned = false;
};
