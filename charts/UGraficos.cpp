/*
 * A window with two tabbed charts over the stock tables: a pie of current stock per product,
 * optionally for one group or subgroup, and an area chart of entries or exits over time,
 * optionally for one product and period. The pie page reads TBProdutos through QProdutos, and
 * desenharPizza turns its rows into PieSlices, slices, shortened legend entries and SliceMarks
 * labels, which are redone when the chart or its plot changes size. The movement page builds
 * QMovimentacoes, reads it into TBMovimentacoes in lerMovimentacoes, then desenharMovimentacoes
 * sets ticks, value range, points and PointMarks. m_reading and m_closeAfterReading tie a long
 * read to closing, and m_drawing stops a drawing from starting another.
 */
#include "UGraficos.h"
#include "ChartPicture.h"
#include "CacheView.h"
#include "DBLookupComboBox.h"
#include "DataError.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "Field.h"
#include "FieldKeys.h"
#include "FilterExpression.h"
#include "Formats.h"
#include "MaskEdit.h"
#include "DateTicks.h"
#include "PieSlices.h"
#include "PointMarks.h"
#include "SliceMarks.h"
#include "TableCache.h"
#include "UDM.h"
#include "WidgetTools.h"
#include <QAreaSeries>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QCategoryAxis>
#include <QElapsedTimer>
#include <QGraphicsTextItem>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QFontMetricsF>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>
#include <iterator>

namespace {

// The stock query before its filter; abrirProdutos appends the where lines and binds their
// parameters. desenharPizza finds DESCRICAO and ESTOQUEATUAL by name, so their order does not
// matter.
const QStringList kProdutosBase = {QStringLiteral("select TPRODUTO.DESCRICAO "), QStringLiteral("  , TPRODUTO.ESTOQUEATUAL "),
                                   QStringLiteral("from TPRODUTO ")};

// Movements of the type bound to :tipo, each with its product's name; btnBuscar2Click appends the
// product and period conditions, each starting with a space because this last line ends without
// one. lerMovimentacoes reads QUANTIDADE and DATA by position 0 and 1, so they must stay first.
const QStringList kMovimentacoesBase = {
    QStringLiteral("select TMOVIMENTACAO.QUANTIDADE "), QStringLiteral("  , TMOVIMENTACAO.DATA "),
    QStringLiteral("  , TMOVIMENTACAO.PRECO_TOTAL "),   QStringLiteral("  , TPRODUTO.DESCRICAO "),
    QStringLiteral("from TMOVIMENTACAO, TPRODUTO "),    QStringLiteral("where TMOVIMENTACAO.PRODUTO = TPRODUTO.CODIGO "),
    QStringLiteral(" and TMOVIMENTACAO.TIPO = :tipo")};

// One clearly different colour per slice; "Outros" is drawn grey.
const QColor kSliceColours[] = {
    QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0xd7, 0x00), QColor(0x1f, 0x77, 0xb4),
    QColor(0xff, 0x7f, 0x0e), QColor(0x94, 0x67, 0xbd), QColor(0x17, 0xbe, 0xcf), QColor(0x8c, 0x56, 0x4b),
    QColor(0xe3, 0x77, 0xc2), QColor(0xbc, 0xbd, 0x22), QColor(0x00, 0x00, 0x80), QColor(0x80, 0x00, 0x00),
    QColor(0x00, 0x80, 0x80), QColor(0x80, 0x80, 0x00), QColor(0x98, 0xdf, 0x8a), QColor(0xff, 0x98, 0x96)};

// Beyond this many movements the points are too dense to label one by one.
constexpr int kMarkedPoints = 300;
// The widest legend entry, in pixels of its font.
constexpr double kLegendWidth = 220;
// Slices thinner than this share of the pie carry no label around it.
constexpr double kLabelledShare = 0.015;
// Rows read between two looks at the screen during a long read.
constexpr int kRowsPerStep = 20000;

// A named button that does not become the default on focus, so Return pressed in the dialog does
// not click it.
QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QLabel *label(const QString &text, const char *name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A chart in its own view, with numbers written in Formats::locale() and the legend above the
// plot; page 1 moves its legend to the right afterwards.
QChartView *chartView(const QString &title, const char *name, QWidget *parent)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->setLocalizeNumbers(true);
    chart->setLocale(Formats::locale());
    chart->setBackgroundRoundness(0);
    auto *view = new QChartView(chart, parent);
    view->setObjectName(QLatin1String(name));
    // The window never shrinks a chart below what its labels and legend need.
    view->setMinimumSize(560, 340);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

} // namespace

// Both queries use DM's connection. No rows are read here: page 1 is filled by FormShow on the
// first show, page 2 by a search.
TFGraficos::TFGraficos(QWidget *parent)
    : QDialog(parent), QProdutos(DM->SQLConnection1), QMovimentacoes(DM->SQLConnection1), TBMovimentacoes(kMarkedPoints)
{
    setObjectName(QStringLiteral("FGraficos"));
    setWindowTitle(QStringLiteral("Gráficos do Estoque"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(800, 600);

    // TBProdutos holds the rows QProdutos returns; abrirProdutos closes it before changing
    // QProdutos' SQL and parameters, then opens it again.
    TBProdutos = new TableCache(QStringLiteral("TBProdutos"), this);
    TBProdutos->setCommand(&QProdutos);
    DSProdutos = new DataSource(QStringLiteral("DSProdutos"), TBProdutos, this);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(PageControl1);
    criarPagina1();
    criarPagina2();
}

TFGraficos::~TFGraficos() = default;

void TFGraficos::criarPagina1()
{
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Produto no Estoque"));

    Label1 = label(QStringLiteral("Grupo"), "Label1", TabSheet1);
    DBLookupComboBox1 = new DBLookupComboBox(TabSheet1);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setListSource(DM->DSGRUPO, QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));
    Label2 = label(QStringLiteral("Subgrupo"), "Label2", TabSheet1);
    DBLookupComboBox2 = new DBLookupComboBox(TabSheet1);
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    // The window's own view of the subgroups: restricting it to a group leaves the shared
    // cache, which the reports look subgroups up in, whole.
    m_subgrupos = new CacheView(DM->TBSUBGRUPO, this);
    DBLookupComboBox2->setListView(m_subgrupos, QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));
    for (DBLookupComboBox *list : {DBLookupComboBox1, DBLookupComboBox2})
        list->setMinimumWidth(170);
    btnSelecionarTodos1 = button(QStringLiteral("Selecionar Todos"), "btnSelecionarTodos1", TabSheet1);
    btnImprimir1 = button(QStringLiteral("Imprimir"), "btnImprimir1", TabSheet1);
    btnSalvar1 = button(QStringLiteral("Salvar"), "btnSalvar1", TabSheet1);
    btnSair1 = button(QStringLiteral("Sair"), "btnSair1", TabSheet1);

    DBChart1 = chartView(QStringLiteral("Produtos no Estoque"), "DBChart1", TabSheet1);
    Series1 = new QPieSeries;
    Series1->setObjectName(QStringLiteral("Series1"));
    // Only a starting size: SliceMarks::place sets it again each time it places labels, between
    // 0.42 and 0.62, to leave the labels room beside the pie.
    Series1->setPieSize(0.62);
    DBChart1->chart()->addSeries(Series1);
    // Beside the pie, one entry a line: each has the width of a whole name.
    DBChart1->chart()->legend()->setAlignment(Qt::AlignRight);
    DBChart1->chart()->setBackgroundVisible(false); // clear back wall
    m_sliceMarks = std::make_unique<SliceMarks>(DBChart1->chart());
    // The labels follow the pie when the plot grows or shrinks, the legend the chart.
    connect(DBChart1->chart(), &QChart::plotAreaChanged, this,
            [this] { m_sliceMarks->place(Series1, m_slices, kLabelledShare); });
    // The legend's room is worked out from the chart's width, so its entries are shortened again
    // whenever the chart is resized.
    connect(DBChart1->chart(), &QGraphicsWidget::geometryChanged, this, &TFGraficos::rotularLegenda);

    Label3 = label(QStringLiteral("Obs: A Porcentagem é dada pela quantidade de produtos em relação ao todo do estoque "
                                  "selecionado."),
                   "Label3", TabSheet1);
    Label4 = label(QStringLiteral("Ex: Produto A com quantidade 5 é 10% de um estoque com 50 quantidades de produtos."),
                   "Label4", TabSheet1);
    for (QLabel *note : {Label3, Label4}) {
        QFont f = note->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        note->setFont(f);
    }

    auto *grid = new QGridLayout(TabSheet1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(DBLookupComboBox1, 1, 0);
    grid->addWidget(DBLookupComboBox2, 1, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnSelecionarTodos1, btnImprimir1, btnSalvar1, btnSair1})
        buttons->addWidget(b);
    grid->addLayout(buttons, 1, 2, Qt::AlignRight);
    grid->setColumnStretch(2, 1);
    grid->addWidget(DBChart1, 2, 0, 1, 3);
    grid->setRowStretch(2, 1);
    grid->addWidget(Label3, 3, 0, 1, 3);
    grid->addWidget(Label4, 4, 0, 1, 3);
    WidgetTools::setTabChain({DBLookupComboBox1, DBLookupComboBox2, btnSelecionarTodos1, btnImprimir1, btnSalvar1, btnSair1});

    // Only the group list is watched on this page: leaving it narrows the subgroup list.
    DBLookupComboBox1->installEventFilter(this);
    // activated comes only from the user's choice, never from setCurrentIndex in code, so choosing
    // runs these handlers and clearing a list from code does not.
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this] { DBLookupComboBox1Click(); });
    connect(DBLookupComboBox2, &QComboBox::activated, this, [this] { DBLookupComboBox2Click(); });
    connect(btnSelecionarTodos1, &QPushButton::clicked, this, [this] { btnSelecionarTodos1Click(); });
    connect(btnImprimir1, &QPushButton::clicked, this, [this] { btnImprimir1Click(); });
    connect(btnSalvar1, &QPushButton::clicked, this, [this] { btnSalvar1Click(); });
    connect(btnSair1, &QPushButton::clicked, this, &QWidget::close);
}

void TFGraficos::criarPagina2()
{
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Movimentações no Estoque"));

    Label7 = label(QStringLiteral("Produto"), "Label7", TabSheet2);
    DBLookupComboBox5 = new DBLookupComboBox(TabSheet2);
    DBLookupComboBox5->setObjectName(QStringLiteral("DBLookupComboBox5"));
    DBLookupComboBox5->setListSource(DM->DSPRODUTOS, QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));
    DBLookupComboBox5->setMinimumWidth(200);
    Label8 = label(QStringLiteral("Período de"), "Label8", TabSheet2);
    Label9 = label(QStringLiteral("a"), "Label9", TabSheet2);
    txtDataInicial = new MaskEdit(TabSheet2);
    txtDataFinal = new MaskEdit(TabSheet2);
    txtDataInicial->setObjectName(QStringLiteral("txtDataInicial"));
    txtDataFinal->setObjectName(QStringLiteral("txtDataFinal"));
    for (MaskEdit *e : {txtDataInicial, txtDataFinal}) {
        e->setEditMask(Formats::kDateMask);
        // Room for one character more than a whole date, plus 12 pixels for the frame.
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    }
    txtDataInicial->setText(QStringLiteral("01/01/2000"));
    txtDataFinal->setText(QStringLiteral("31/12/2050"));

    RGTipo = new QGroupBox(QStringLiteral("Tipo de Movimentação"), TabSheet2);
    RGTipo->setObjectName(QStringLiteral("RGTipo"));
    RGTipoItems = new QButtonGroup(RGTipo);
    auto *tipos = new QHBoxLayout(RGTipo);
    const QStringList items = {QStringLiteral("Entradas"), QStringLiteral("Saídas")};
    // Button ids follow the list, 0 for Entradas and 1 for Saídas; btnBuscar2Click reads the
    // checked id.
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items[i], RGTipo);
        RGTipoItems->addButton(r, i);
        tipos->addWidget(r);
    }
    RGTipoItems->button(0)->setChecked(true);

    btnBuscar2 = button(QStringLiteral("Atualizar"), "btnBuscar2", TabSheet2);
    btnImprimir2 = button(QStringLiteral("Imprimir"), "btnImprimir2", TabSheet2);
    btnSalvar2 = button(QStringLiteral("Salvar"), "btnSalvar2", TabSheet2);
    btnSair2 = button(QStringLiteral("Sair"), "btnSair2", TabSheet2);

    DBChart2 = chartView(QStringLiteral("Movimentações no Estoque"), "DBChart2", TabSheet2);
    QChart *chart = DBChart2->chart();
    chart->legend()->setBorderColor(Qt::transparent); // legend without frame
    chart->setPlotAreaBackgroundBrush(Qt::white);    // white back wall
    chart->setPlotAreaBackgroundVisible(true);
    m_upper = new QLineSeries(this);
    PieSeries1 = new QAreaSeries(m_upper);
    PieSeries1->setObjectName(QStringLiteral("PieSeries1"));
    PieSeries1->setPointLabelsVisible(false); // PointMarks writes the values
    chart->addSeries(PieSeries1);
    m_axisX = new QCategoryAxis;
    // Each date label stands on the x value marcarDatas appends it at, not centred between two.
    m_axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_axisY = new QValueAxis;
    chart->addAxis(m_axisX, Qt::AlignBottom);
    chart->addAxis(m_axisY, Qt::AlignLeft);
    PieSeries1->attachAxis(m_axisX);
    PieSeries1->attachAxis(m_axisY);
    m_marks = std::make_unique<PointMarks>(chart);
    // Drawn once at creation; when TBMovimentacoes holds no rows this hides both axes and leaves
    // the series empty until a search.
    desenharMovimentacoes();
    // A wider or narrower plot holds more or fewer ticks, marks and columns of a
    // summarised series.
    connect(chart, &QChart::plotAreaChanged, this, [this] { desenharMovimentacoes(); });

    ProgressBar2 = new QProgressBar(TabSheet2);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    // A range of 0 to 0 shows a busy bar, since the number of rows is not known ahead; only the
    // text tells how many were read.
    ProgressBar2->setRange(0, 0);
    ProgressBar2->setTextVisible(true);
    ProgressBar2->hide();

    auto *grid = new QGridLayout(TabSheet2);
    grid->addWidget(Label7, 0, 0);
    grid->addWidget(Label8, 0, 1);
    grid->addWidget(Label9, 0, 2);
    grid->addWidget(DBLookupComboBox5, 1, 0);
    grid->addWidget(txtDataInicial, 1, 1);
    grid->addWidget(txtDataFinal, 1, 2);
    grid->addWidget(RGTipo, 0, 3, 2, 1);
    auto *buttons = new QGridLayout;
    buttons->addWidget(btnBuscar2, 0, 0);
    buttons->addWidget(btnImprimir2, 0, 1);
    buttons->addWidget(btnSalvar2, 1, 0);
    buttons->addWidget(btnSair2, 1, 1);
    grid->addLayout(buttons, 0, 4, 2, 1, Qt::AlignRight | Qt::AlignBottom);
    grid->setColumnStretch(4, 1);
    grid->addWidget(DBChart2, 2, 0, 1, 5);
    grid->setRowStretch(2, 1);
    grid->addWidget(ProgressBar2, 3, 0, 1, 5);
    WidgetTools::setTabChain({DBLookupComboBox5, txtDataInicial, txtDataFinal, RGTipoItems->button(0),
                              RGTipoItems->button(1), btnBuscar2, btnImprimir2, btnSalvar2, btnSair2});

    for (QWidget *w : {static_cast<QWidget *>(DBLookupComboBox5), static_cast<QWidget *>(txtDataInicial),
                       static_cast<QWidget *>(txtDataFinal)})
        w->installEventFilter(this);
    connect(DBLookupComboBox5, &QComboBox::activated, this, [this] { DBLookupComboBox5Click(); });
    connect(RGTipoItems, &QButtonGroup::idClicked, this, [this] { RGTipoClick(); });
    connect(btnBuscar2, &QPushButton::clicked, this, [this] { btnBuscar2Click(); });
    connect(btnImprimir2, &QPushButton::clicked, this, [this] { btnImprimir2Click(); });
    connect(btnSalvar2, &QPushButton::clicked, this, [this] { btnSalvar2Click(); });
    connect(btnSair2, &QPushButton::clicked, this, &QWidget::close);
}

// ---------------------------------------------------------------- window events

void TFGraficos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system; m_shown keeps the centring and FormShow to
    // the first show the window makes itself.
    if (event->spontaneous() || m_shown)
        return; // restored, not opened
    m_shown = true;
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    FormShow();
}

void TFGraficos::closeEvent(QCloseEvent *event)
{
    // lerMovimentacoes lets window events through during a read, so a close can arrive there; it
    // is refused, the read stops at its next look at the screen, and btnBuscar2Click closes the
    // window once it has drawn.
    if (m_reading) {
        // Closed in the middle of a long read: stop reading first, then close.
        m_closeAfterReading = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TFGraficos::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the group list narrows the subgroup list; returning false still lets the list handle
    // its own focus loss.
    if (watched == DBLookupComboBox1 && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Its own drop-down and another window taking the keyboard are no leaving.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            DBLookupComboBox1Exit();
        return false;
    }
    // The keys of the movement page's fields.
    if (event->type() != QEvent::KeyPress || watched == DBLookupComboBox1)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Keys with any modifier but the keypad flag go to the field untouched; allowing the keypad
    // flag lets the keypad's Enter count.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const bool forward = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Down;
    const bool back = key->key() == Qt::Key_Up;
    auto *widget = static_cast<QWidget *>(watched);
    // Return, Enter or Down in the last date starts the search instead of moving on.
    if (watched == txtDataFinal && forward) {
        btnBuscar2Click(); // the focus stays
        return true;
    }
    if (watched == DBLookupComboBox5 && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)) {
        // An emptied product list charts every product.
        if (DBLookupComboBox5->currentIndex() >= 0) {
            // setCurrentIndex emits no activated, so the search is started here; the key is taken
            // even when the list was already empty.
            DBLookupComboBox5->setCurrentIndex(-1);
            btnBuscar2Click();
        }
        return true;
    }
    // Return, Enter and Down go to the next field and Up to the previous one; taking the key also
    // keeps the product list from stepping through its items.
    if (forward) {
        FieldKeys::focusNext(widget);
        return true;
    }
    if (back) {
        FieldKeys::focusPrevious(widget);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- page 1: stock pie

void TFGraficos::FormShow()
{
    // The subgroup list starts with every subgroup, whatever another window left.
    DM->TBSUBGRUPO->setFiltered(false);
    // Each shared cache is opened and refreshed so the lists show the current rows.
    for (TableCache *cache : {DM->TBGRUPO, DM->TBSUBGRUPO, DM->TBPRODUTOS}) {
        cache->open();
        cache->refresh();
    }
    // The first pie shows every product under the title set in criarPagina1, since a null title
    // leaves the title as it is.
    abrirProdutos({}, {}, QString());
}

// Moves the cache's current row to the key chosen in the list, so fieldByName on the cache then
// reads that row; a list with no key leaves the cache where it was.
void TFGraficos::chooseIn(DBLookupComboBox *list, TableCache *cache) const
{
    const QVariant key = list->keyValue();
    if (!key.isNull())
        cache->locate(QStringLiteral("CODIGO"), key);
}

// The where lines follow the base SQL and params replace every earlier parameter. When opening
// fails the pie is drawn empty, the error goes on to the caller and the title is not changed.
void TFGraficos::abrirProdutos(const QStringList &where, const QVariantMap &params, const QString &titulo)
{
    TBProdutos->close();
    QProdutos.setSql(kProdutosBase + where);
    QProdutos.clearParams();
    for (auto it = params.begin(); it != params.end(); ++it)
        QProdutos.setParam(it.key(), it.value());
    try {
        TBProdutos->open();
    } catch (...) {
        desenharPizza(); // an empty pie, not the last choice's slices under a new title
        throw;
    }
    if (!titulo.isNull())
        DBChart1->chart()->setTitle(titulo);
    desenharPizza();
}

void TFGraficos::desenharPizza()
{
    Series1->clear();
    // m_slices stays empty until every slice is appended, so a plot-area change meanwhile finds
    // different counts and SliceMarks places no labels.
    m_slices.clear();
    m_sliceMarks->clear();
    if (!TBProdutos->isActive())
        return;
    const int label = TBProdutos->fieldByName(QStringLiteral("DESCRICAO"))->index();
    const int value = TBProdutos->fieldByName(QStringLiteral("ESTOQUEATUAL"))->index();
    // build reads every row of TBProdutos through this reader and decides which rows become
    // slices; text and value are filled only where asked for.
    const QVector<PieSlice> slices = PieSlices::build(TBProdutos->recordCount(), [&](int row, QString *text, double *v) {
        if (text)
            *text = TBProdutos->valueAt(row, label).toString();
        if (v)
            *v = TBProdutos->valueAt(row, value).toDouble();
    });
    const double total = PieSlices::total(slices);
    int colour = 0;
    for (qsizetype k = 0; k < slices.size(); ++k) {
        const PieSlice &s = slices[k];
        // The pointer shows the whole label.
        const QString whole = PieSlices::mark(s, total);
        // The slice's own label is the whole mark; rotularLegenda gives the legend shortened ones.
        auto *slice = new QPieSlice(whole, s.value);
        slice->setLabelVisible(false); // SliceMarks writes the labels
        // Tied to the slice, so the connection goes with it; leaving the slice shows empty text,
        // which hides the tooltip.
        connect(slice, &QPieSlice::hovered, slice, [whole](bool on) {
            QToolTip::showText(QCursor::pos(), on ? whole : QString());
        });
        // Only single-product slices take the next colour, so the grey "Outros" slice does not
        // shift the cycle; with 16 colours the 17th product slice repeats the first.
        slice->setColor(s.products > 1 ? QColor(Qt::lightGray) : kSliceColours[colour++ % std::size(kSliceColours)]);
        slice->setBorderColor(Qt::white);
        Series1->append(slice);
    }
    // Set before the legend and the labels, which both read it.
    m_slices = slices;
    rotularLegenda();
    // Thin slices would pile their labels on each other; the legend and the pointer name them.
    m_sliceMarks->place(Series1, m_slices, kLabelledShare);
}

// Legend entries are shortened in the middle, so each keeps its end and its share, to
// the room the legend gives them: what is wider the chart component cuts at the end.
void TFGraficos::rotularLegenda()
{
    QChart *chart = DBChart1->chart();
    const QFontMetricsF metrics(chart->legend()->font());
    // The component gives a legend beside the plot 40 % of the chart's inner width, and
    // takes its squares, margins and a little more than these metrics measure from it.
    const QMargins margins = chart->margins();
    const double inner = chart->size().width() - margins.left() - margins.right() - 18;
    // Never less than 12 average characters. With a chart 800 wide, margins of 10 a side and a
    // font 16 high: inner is 800 - 20 - 18 = 762, room is 762 × 0.4 - 32 - 40 = 232.8, so entries
    // get 220 pixels and those that would read alike up to 232.8.
    const double room = std::max(metrics.averageCharWidth() * 12, inner * 0.4 - metrics.height() * 2 - 40);
    const QStringList legend =
        PieSlices::marks(m_slices, PieSlices::total(m_slices), metrics, std::min(kLegendWidth, room), room);
    const QList<QLegendMarker *> markers = chart->legend()->markers(Series1);
    // Markers and marks match by index, both in Series1's slice order.
    for (qsizetype k = 0; k < markers.size() && k < legend.size(); ++k)
        if (markers[k]->label() != legend[k])
            markers[k]->setLabel(legend[k]);
}

QStringList TFGraficos::sliceMarks() const { return m_sliceMarks->texts(); }

QVector<QRectF> TFGraficos::sliceMarkRects() const { return m_sliceMarks->rects(); }

QStringList TFGraficos::legendTexts() const
{
    QStringList out;
    for (QLegendMarker *m : DBChart1->chart()->legend()->markers(Series1))
        out << m->label();
    return out;
}

void TFGraficos::btnSelecionarTodos1Click() { abrirProdutos({}, {}, QStringLiteral("Produtos do Estoque")); }

void TFGraficos::DBLookupComboBox1Click()
{
    if (DBLookupComboBox1->currentIndex() < 0)
        return;
    // TBGRUPO is moved to the chosen group, whose CODIGO is then bound to :grupo.
    chooseIn(DBLookupComboBox1, DM->TBGRUPO);
    abrirProdutos({QStringLiteral("where TPRODUTO.GRUPO = :grupo ")},
                  {{QStringLiteral("grupo"), DM->TBGRUPO->fieldByName(QStringLiteral("CODIGO"))->value()}},
                  QStringLiteral("Produtos do Grupo: ") + DBLookupComboBox1->currentText());
}

void TFGraficos::DBLookupComboBox1Exit()
{
    m_subgrupos->setFiltered(false);
    // With no group chosen the subgroup list offers every subgroup.
    if (DBLookupComboBox1->currentIndex() < 0 || !DM->TBGRUPO->isActive())
        return;
    // The code comes from TBGRUPO's current row, wherever the last locate left it; only the
    // window's own view of the subgroups is filtered.
    const QVariant grupo = DM->TBGRUPO->fieldByName(QStringLiteral("CODIGO"))->value();
    m_subgrupos->setFilter(QStringLiteral("GRUPO=") + FilterExpression::quoted(grupo.toString()));
    m_subgrupos->setFiltered(true);
}

void TFGraficos::DBLookupComboBox2Click()
{
    if (DBLookupComboBox2->currentIndex() < 0)
        return;
    // TBSUBGRUPO is moved to the chosen subgroup, whose CODIGO and GRUPO feed both parameters.
    chooseIn(DBLookupComboBox2, DM->TBSUBGRUPO);
    TableCache *subgrupos = DM->TBSUBGRUPO;
    const QVariant subgrupo = subgrupos->fieldByName(QStringLiteral("CODIGO"))->value();
    const QVariant grupo = subgrupos->fieldByName(QStringLiteral("GRUPO"))->value();
    // The group comes from the subgroup itself, not from the group list.
    QString grupoTexto;
    // This locate moves TBGRUPO's current row too; when the group is not found the title names no
    // group.
    if (!grupo.isNull() && DM->TBGRUPO->locate(QStringLiteral("CODIGO"), grupo))
        grupoTexto = DM->TBGRUPO->fieldByName(QStringLiteral("DESCRICAO"))->asString();
    abrirProdutos({QStringLiteral("where TPRODUTO.GRUPO = :grupo and TPRODUTO.SUBGRUPO = :subgrupo")},
                  {{QStringLiteral("grupo"), grupo}, {QStringLiteral("subgrupo"), subgrupo}},
                  QStringLiteral("Produtos do Grupo: ") + grupoTexto + QStringLiteral(" e do Subgrupo: ")
                      + DBLookupComboBox2->currentText());
}

void TFGraficos::btnImprimir1Click() { ChartPicture::preview(DBChart1, this); }

void TFGraficos::btnSalvar1Click() { ChartPicture::save(DBChart1, this, QStringLiteral("Salvar gráfico")); }

// ---------------------------------------------------------------- page 2: movements

QDate TFGraficos::dataDigitada(MaskEdit *edit, const QString &campo) const
{
    // A date that does not parse to a valid day becomes a DataError naming the field and what was
    // typed.
    const QDate d = Formats::parseDate(edit->text());
    if (!d.isValid())
        throw DataError(QStringLiteral("A %1 \"%2\" não é uma data válida.").arg(campo, edit->text().trimmed()));
    return d;
}

void TFGraficos::btnBuscar2Click()
{
    // A search asked for during a read, which lets events through, is ignored.
    if (m_reading)
        return;
    // The period enters the query only with both dates filled; a single filled date is still
    // checked below but then left out.
    const bool comPeriodo = txtDataInicial->text() != Formats::kEmptyDateText
                            && txtDataFinal->text() != Formats::kEmptyDateText;
    QDate inicio, fim;
    try {
        // A filled date must be a real day; the chart keeps what it shows until then.
        if (txtDataInicial->text() != Formats::kEmptyDateText)
            inicio = dataDigitada(txtDataInicial, QStringLiteral("data inicial"));
        if (txtDataFinal->text() != Formats::kEmptyDateText)
            fim = dataDigitada(txtDataFinal, QStringLiteral("data final"));
    } catch (const DataError &e) {
        Dialogs::instance().error(this, e.message());
        return;
    }

    QChart *chart = DBChart2->chart();
    chart->setTitle(QString());
    TBMovimentacoes.clear();
    QMovimentacoes.clearParams();
    QStringList sql = kMovimentacoesBase;
    const bool entradas = RGTipoItems->checkedId() != 1;
    QMovimentacoes.setParam(QStringLiteral("tipo"), entradas ? QStringLiteral("ENTRADA") : QStringLiteral("SAIDA"));
    QString titulo = (entradas ? QStringLiteral("Entradas do Produto: ") : QStringLiteral("Saídas do Produto: "))
                     + DBLookupComboBox5->currentText();
    // A chosen product narrows the query; with none, the movements of every product are read.
    if (DBLookupComboBox5->currentIndex() >= 0) {
        sql << QStringLiteral(" and TMOVIMENTACAO.PRODUTO = :produto ");
        QMovimentacoes.setParam(QStringLiteral("produto"), DBLookupComboBox5->keyValue());
    }
    if (comPeriodo) {
        sql << QStringLiteral(" and TMOVIMENTACAO.DATA >= :datainicial ")
            << QStringLiteral(" and TMOVIMENTACAO.DATA <= :datafinal ") << QStringLiteral(" order by TMOVIMENTACAO.DATA  ");
        QMovimentacoes.setParam(QStringLiteral("datainicial"), inicio);
        QMovimentacoes.setParam(QStringLiteral("datafinal"), fim);
    }
    QMovimentacoes.setSql(sql);
    titulo += QStringLiteral(". No período de ") + txtDataInicial->text() + QStringLiteral(" à ") + txtDataFinal->text();
    chart->setTitle(titulo);
    PieSeries1->setName(entradas ? QStringLiteral("Entradas") : QStringLiteral("Saídas"));
    // Entries are drawn blue and exits red, each with a darker outline.
    styleArea(PieSeries1, entradas ? QColor(0x1f, 0x77, 0xb4) : QColor(0xd6, 0x27, 0x28));

    // If the read fails the chart is emptied rather than showing the old movements under the new
    // title, and the error goes on to the caller.
    try {
        lerMovimentacoes();
    } catch (...) {
        TBMovimentacoes.clear();
        desenharMovimentacoes();
        throw;
    }
    desenharMovimentacoes();
    // A close refused during the read is carried out once this call has returned to the event
    // loop.
    if (m_closeAfterReading)
        QTimer::singleShot(0, this, &QWidget::close);
}

void TFGraficos::lerMovimentacoes()
{
    // Sets m_reading for the whole read and, on every way out including an exception, clears it
    // and hides the bar.
    struct Reading {
        TFGraficos *w;
        explicit Reading(TFGraficos *window) : w(window) { w->m_reading = true; }
        ~Reading()
        {
            w->m_reading = false;
            w->ProgressBar2->hide();
        }
    } reading(this);

    QSqlQuery q = QMovimentacoes.execute();
    QElapsedTimer clock;
    clock.start();
    int untilLook = kRowsPerStep;
    while (q.next()) {
        // Columns are read by position, 0 for QUANTIDADE and 1 for DATA; a row with no quantity
        // adds nothing.
        const QVariant quantidade = q.value(0);
        if (!quantidade.isNull())
            TBMovimentacoes.add(q.value(1).toDate(), quantidade.toDouble());
        // The clock is looked at once every kRowsPerStep rows. Nothing shows before 250 ms; after
        // that each step updates the bar and handles pending events except keys and mouse, so the
        // window repaints and a close can be asked for.
        if (--untilLook == 0) {
            untilLook = kRowsPerStep;
            // A long read shows how far it got and keeps the window painted.
            if (clock.elapsed() > 250) {
                ProgressBar2->setFormat(QStringLiteral("Lendo movimentações: %1").arg(
                    Formats::locale().toString(TBMovimentacoes.count())));
                ProgressBar2->show();
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                // On a close request the read ends early; the rows read so far are still drawn
                // before the window closes.
                if (m_closeAfterReading)
                    break;
            }
        }
    }
}

void TFGraficos::DBLookupComboBox5Click()
{
    // The shared product cache follows the choice; the query itself takes the key from the list.
    chooseIn(DBLookupComboBox5, DM->TBPRODUTOS);
    btnBuscar2Click();
}

void TFGraficos::RGTipoClick() { btnBuscar2Click(); }

void TFGraficos::marcarDatas()
{
    // As many dates as fit side by side, with room between them.
    const QFontMetricsF metrics(m_axisX->labelsFont());
    const double plotWidth = DBChart2->chart()->plotArea().width();
    const double labelWidth = metrics.horizontalAdvance(QStringLiteral("00/00/0000")) + metrics.averageCharWidth() * 2;
    // Example: a plot 600 wide and labels 94 wide give 600 / 94 = 6.38, so 7 dates; before the
    // plot is laid out, 600 is assumed.
    const int fit = int((plotWidth > 0 ? plotWidth : 600) / labelWidth) + 1;
    const DateTicks ticks = DateTicks::of(TBMovimentacoes.firstDate(), TBMovimentacoes.lastDate(), fit);
    // Unchanged labels leave the axis as it is, so a redraw that changes nothing does not rebuild
    // it.
    if (ticks.labels == m_axisX->categoriesLabels())
        return;
    for (const QString &label : m_axisX->categoriesLabels())
        m_axisX->remove(label);
    // The first category starts at the first tick and each appended one ends at its date; the
    // range then runs from the first tick to the last.
    m_axisX->setStartValue(DatePoints::xOf(ticks.first));
    for (int k = 0; k < ticks.dates.size(); ++k)
        m_axisX->append(ticks.labels[k], DatePoints::xOf(ticks.dates[k]));
    m_axisX->setRange(DatePoints::xOf(ticks.first), DatePoints::xOf(ticks.last));
}

QStringList TFGraficos::dateTicks() const { return m_axisX->categoriesLabels(); }

QStringList TFGraficos::pointMarks() const { return m_marks->texts(); }

QVector<QRectF> TFGraficos::pointMarkRects() const { return m_marks->rects(); }

void TFGraficos::desenharMovimentacoes()
{
    if (m_drawing)
        return; // the axes it changes move the plot area, which asks for another drawing
    m_drawing = true;
    // Clears m_drawing on every return, so the next plot-area change draws again.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_drawing};
    const bool vazio = TBMovimentacoes.isEmpty();
    m_axisX->setVisible(!vazio);
    m_axisY->setVisible(!vazio);
    // With no rows the series and marks are emptied; the date ticks and value range are left as
    // they were.
    if (vazio) {
        m_marks->clear();
        m_upper->clear();
        return;
    }
    marcarDatas();
    // Ten percent above the largest value, so 50 gives 55 before applyNiceNumbers rounds it; with
    // no positive value the top is 1. The bottom is 0 unless values go below it.
    const double top = TBMovimentacoes.maxValue() > 0 ? TBMovimentacoes.maxValue() * 1.1 : 1;
    m_axisY->setRange(std::min(0.0, TBMovimentacoes.minValue()), top);
    m_axisY->applyNiceNumbers();
    // When TBMovimentacoes keeps every point they are drawn as they are; otherwise it reduces them
    // by pixel column, measured through pixelsOf on the current plot.
    const QVector<QPointF> points = TBMovimentacoes.keptWhole() ? TBMovimentacoes.allPoints()
                                                                : TBMovimentacoes.reduced(pixelsOf(PieSeries1));
    if (m_upper->points() != points)
        m_upper->replace(points);
    // Few enough movements carry their values; more would only cover each other.
    m_marks->place(PieSeries1, TBMovimentacoes.keptWhole() ? points : QVector<QPointF>());
}

void TFGraficos::styleArea(QAreaSeries *area, const QColor &colour)
{
    // Filled with the colour and outlined 1 pixel wide in it darkened by a factor of 1.3, with
    // round ends and joins.
    area->setBrush(colour);
    area->setPen(QPen(colour.darker(130), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

std::function<double(double)> TFGraficos::pixelsOf(QAbstractSeries *series)
{
    // The chart is looked up at each call, so positions follow the layout at the time of mapping;
    // the point's y plays no part.
    return [series](double x) { return series->chart()->mapToPosition(QPointF(x, 0), series).x(); };
}

QVector<QPointF> TFGraficos::movementPoints() const { return m_upper->points(); }

void TFGraficos::btnImprimir2Click() { ChartPicture::preview(DBChart2, this); }

void TFGraficos::btnSalvar2Click() { ChartPicture::save(DBChart2, this, QStringLiteral("Salvar gráfico")); }
