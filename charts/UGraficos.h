#pragma once
#include "Command.h"
#include "DatePoints.h"
#include "PieSlices.h"
#include <QDialog>
#include <QVariantMap>
#include <memory>

class CacheView;
class DataSource;
class DBLookupComboBox;
class MaskEdit;
class QAbstractSeries;
class QAreaSeries;
class QButtonGroup;
class QChartView;
class QCategoryAxis;
class QGroupBox;
class QLabel;
class QLineSeries;
class PointMarks;
class SliceMarks;
class QPieSeries;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QValueAxis;
class TableCache;

// "Gráficos do Estoque": a pie of the current stock (all products, one group, or one
// subgroup) and an area chart of the quantities moved over time (entries or exits, one
// product or all, within a period). Each chart can be printed and saved as a bitmap. The
// window only reads: it positions the shared caches; the subgroup list is its own view.
class TFGraficos : public QDialog {
    Q_OBJECT
public:
    explicit TFGraficos(QWidget *parent = nullptr);
    ~TFGraficos() override;

    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2;

    // Page "Produto no Estoque"
    QLabel *Label1, *Label2, *Label3, *Label4;
    DBLookupComboBox *DBLookupComboBox1; // groups
    DBLookupComboBox *DBLookupComboBox2; // subgroups
    QPushButton *btnSelecionarTodos1, *btnImprimir1, *btnSalvar1, *btnSair1;
    QChartView *DBChart1;
    QPieSeries *Series1;

    // Page "Movimentações no Estoque"
    QLabel *Label7, *Label8, *Label9;
    DBLookupComboBox *DBLookupComboBox5; // products
    MaskEdit *txtDataInicial, *txtDataFinal;
    QGroupBox *RGTipo;
    QButtonGroup *RGTipoItems; // 0 "Entradas", 1 "Saídas"
    QPushButton *btnBuscar2, *btnImprimir2, *btnSalvar2, *btnSair2;
    QChartView *DBChart2;
    QAreaSeries *PieSeries1;
    QProgressBar *ProgressBar2; // shown while a long movement read runs

    // The window's own query chains.
    Query QProdutos;
    TableCache *TBProdutos;
    DataSource *DSProdutos;
    Query QMovimentacoes;
    // The rows of QMovimentacoes as chart points. Not a table cache: every product over
    // years of history is millions of rows, read once and summarised per date.
    DatePoints TBMovimentacoes;

    void FormShow();
    void DBLookupComboBox1Click(); // a group chosen
    void DBLookupComboBox1Exit();
    void DBLookupComboBox2Click(); // a subgroup chosen
    void btnSelecionarTodos1Click();
    void btnImprimir1Click();
    void btnSalvar1Click();
    void btnImprimir2Click();
    void btnSalvar2Click();
    void btnBuscar2Click(); // refreshes the movement chart
    void DBLookupComboBox5Click();
    void RGTipoClick();

    // What the movement chart draws now (after the screen reduction), the dates under it
    // and the values written above its points.
    QVector<QPointF> movementPoints() const;
    QStringList dateTicks() const;
    QStringList legendTexts() const; // the pie's legend
    QStringList sliceMarks() const;  // the labels around the pie
    QVector<QRectF> sliceMarkRects() const;
    QStringList pointMarks() const;
    QVector<QRectF> pointMarkRects() const;
    // Where an x value of a series lands on the screen, in device pixels from the chart's left.
    static std::function<double(double)> pixelsOf(QAbstractSeries *series);
    // The movement area's fill and outline. Round joins: sharp turns of a dense line
    // would stick out past the points with pointed ones.
    static void styleArea(QAreaSeries *area, const QColor &colour);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void criarPagina1();
    void criarPagina2();
    void abrirProdutos(const QStringList &where, const QVariantMap &params, const QString &titulo);
    void desenharPizza();
    void rotularLegenda();
    void lerMovimentacoes();
    void desenharMovimentacoes();
    void marcarDatas();
    QDate dataDigitada(MaskEdit *edit, const QString &campo) const;
    void chooseIn(DBLookupComboBox *list, TableCache *cache) const;

    CacheView *m_subgrupos; // the subgroup list's rows, filtered by the chosen group
    QLineSeries *m_upper;
    QCategoryAxis *m_axisX; // ticks on whole days or months, see DateTicks
    std::unique_ptr<PointMarks> m_marks;
    std::unique_ptr<SliceMarks> m_sliceMarks;
    QVector<PieSlice> m_slices; // what the pie draws now
    bool m_drawing = false;
    QValueAxis *m_axisY;
    bool m_reading = false;
    bool m_closeAfterReading = false;
    bool m_shown = false;
};
