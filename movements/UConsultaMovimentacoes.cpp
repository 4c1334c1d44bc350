/*
 * Shows a dialog that lists stock movements of one type, entries or exits as the session says,
 * filtered by product, supplier, client and period, in a grid fed by an owned query and result
 * cache. Each time it is shown it applies the background colour, reloads the cost centres, sets
 * the current month as the period, clears the three lists and searches. btnBuscarClick builds the
 * SQL from kSelectLines plus the chosen conditions and rebuilds the cost-centre map that the
 * computed grid column reads. Closing, Esc or a double click positions the opener on the current
 * row's movement, once per showing, guarded by m_positioned.
 */
#include "UConsultaMovimentacoes.h"
#include "UFiltroMovimentacoes.h"
#include "AppPaths.h"
#include "BackgroundColour.h"
#include "Command.h"
#include "DBGrid.h"
#include "DBGridModel.h"
#include "DataError.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "FieldHighlight.h"
#include "FieldKeys.h"
#include "Formats.h"
#include "MaskEdit.h"
#include "MovementCursor.h"
#include "MovementPeriod.h"
#include "RegisterListBox.h"
#include "Session.h"
#include "TableCache.h"
#include "UDM.h"
#include "UpperCase.h"
#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QRegularExpression>
#include <QStyle>

namespace {

// Fixed day set through setToday and shared by every instance; while it is invalid (its default)
// today() falls back to the real current date, so the default period follows the clock.
QDate g_today;

QDate today() { return g_today.isValid() ? g_today : QDate::currentDate(); }

// Ends in " where " so that each search appends the TIPO condition first and every later condition
// with " and ". CENTRO_CUSTO is selected only as a code; its description is shown through the
// computed centro_de_custo column.
const QStringList kSelectLines = {
    QStringLiteral("select TMOVIMENTACAO.CODIGO "),
    QStringLiteral("  , TPRODUTO.DESCRICAO as produto "),
    QStringLiteral("  , TMOVIMENTACAO.QUANTIDADE "),
    QStringLiteral("  , TMOVIMENTACAO.PRECO_TOTAL "),
    QStringLiteral("  , TMOVIMENTACAO.DATA "),
    QStringLiteral("  , TMOVIMENTACAO.NOTA_COMPRA "),
    QStringLiteral("  , TMOVIMENTACAO.CENTRO_CUSTO "),
    QStringLiteral("  , TMOVIMENTACAO.HORARIO "),
    QStringLiteral("  , TFORNECEDOR.DESCRICAO as fornecedor "),
    QStringLiteral("  , TCLIENTE.NOME "),
    QStringLiteral("from TMOVIMENTACAO "),
    QStringLiteral("left join TFORNECEDOR on(TMOVIMENTACAO.FORNECEDOR = TFORNECEDOR.CODIGO) "),
    QStringLiteral("left join TCLIENTE on(TMOVIMENTACAO.CLIENTE = TCLIENTE.CODIGO) "),
    QStringLiteral("left join TPRODUTO on(TMOVIMENTACAO.PRODUTO= TPRODUTO.CODIGO) "),
    QStringLiteral(" where "),
};

const QColor kDefaultColour(212, 208, 200); // the inactive caption text colour

} // namespace

// Only FormShow reads the day, so it changes the period of later showings, in every instance.
void TFConsultaMovimentacoes::setToday(const QDate &day) { g_today = day; }

// m_lookup and m_query use the same connection as the code lookups; m_result reads through
// m_query, so both must exist before build() binds the grid to m_source.
TFConsultaMovimentacoes::TFConsultaMovimentacoes(QWidget *parent)
    : QDialog(parent), m_lookup(DM->SQLConnection1), m_query(std::make_unique<Query>(DM->SQLConnection1)),
      m_result(std::make_unique<TableCache>(QStringLiteral("TBMovimentacao")))
{
    m_result->setCommand(m_query.get());
    m_result->setColumnFormat(QStringLiteral("PRECO_TOTAL"), DisplayFormat::Currency);
    m_source = new DataSource(QStringLiteral("DSMovimentacao"), m_result.get(), this);
    build();
}

TFConsultaMovimentacoes::~TFConsultaMovimentacoes() = default;

void TFConsultaMovimentacoes::build()
{
    setWindowTitle(QStringLiteral("Consulta de Movimentações"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    setFont(f);
    resize(1000, 520); // widened to the grid's columns by ajustarColunas()

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Each list offers one column of its table cache, forces upper case, and completes
    // case-insensitively in a popup; the popup gets this dialog's filter so that Enter there also
    // moves on and searches.
    auto combo = [&](const char *name, TableCache *cache, const char *column) {
        auto *c = new RegisterListBox(cache, QString::fromLatin1(column), this);
        c->setObjectName(QString::fromLatin1(name));
        c->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        c->completer()->setCompletionMode(QCompleter::PopupCompletion);
        UpperCase::apply(c->lineEdit(), true);
        c->setMinimumWidth(220);
        // Enter in the completion list also moves on and searches (see eventFilter).
        c->completer()->popup()->installEventFilter(this);
        return c;
    };
    auto dateEdit = [&](const char *name) {
        auto *e = new MaskEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEditMask(Formats::kDateMask);
        e->setFixedWidth(90);
        return e;
    };
    Label3 = new QLabel(QStringLiteral("Produto"), this);
    CBProduto = combo("CBProduto", DM->TBPRODUTOS, "DESCRICAO");
    Label4 = new QLabel(QStringLiteral("Fornecedor"), this);
    CBFornecedor = combo("CBFornecedor", DM->TBFORNECEDOR, "DESCRICAO");
    Label5 = new QLabel(QStringLiteral("Cliente "), this);
    CBCliente = combo("CBCliente", DM->TBCLIENTE, "NOME");
    Label1 = new QLabel(QStringLiteral("Período de: "), this);
    txtDataInicial = dateEdit("txtDataInicial");
    Label2 = new QLabel(QStringLiteral(" a "), this);
    txtDataFinal = dateEdit("txtDataFinal");

    btnImprimir = new QPushButton(QStringLiteral("Imprimir (Ctrl + P)"), this);
    btnImprimir->setObjectName("btnImprimir");
    btnImprimir->setToolTip(QStringLiteral("Tecla de Atalho: Ctrl + P"));
    btnBuscar = new QPushButton(QStringLiteral("Buscar (F5)"), this);
    btnBuscar->setObjectName("btnBuscar");
    btnBuscar->setToolTip(QStringLiteral("Tecla de Atalho: F5"));
    btnSair = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QString(), this);
    btnSair->setObjectName("btnSair");
    btnSair->setToolTip(QStringLiteral("Sair"));
    // No focus and no auto-default, so Tab skips the buttons and Enter in a field never presses
    // one; Enter is handled by eventFilter and swallowed by keyPressEvent.
    for (QPushButton *b : {btnImprimir, btnBuscar, btnSair}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
    }

    grid->addWidget(Label3, 0, 0);
    grid->addWidget(Label4, 0, 1);
    grid->addWidget(Label5, 0, 2);
    grid->addWidget(CBProduto, 1, 0);
    grid->addWidget(CBFornecedor, 1, 1);
    grid->addWidget(CBCliente, 1, 2);
    auto *period = new QHBoxLayout;
    period->addWidget(Label1);
    period->addWidget(txtDataInicial);
    period->addWidget(Label2);
    period->addWidget(txtDataFinal);
    period->addStretch(1);
    period->addWidget(btnBuscar);
    period->addWidget(btnImprimir);
    period->addWidget(btnSair);
    grid->addLayout(period, 2, 0, 1, 3);

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setDataSource(m_source);
    // The last entry names no query column; its text is supplied per row by the function set on
    // the grid model below.
    const struct {
        const char *field, *title;
        int width;
    } columns[] = {{"CODIGO", "CÓD", 35},          {"NOTA_COMPRA", "N° NOTA", 70},   {"PRODUTO", "PRODUTO", 218},
                   {"QUANTIDADE", "QTD.", 37},     {"PRECO_TOTAL", "VALOR TOTAL", 96}, {"DATA", "DATA", 60},
                   {"HORARIO", "HORÁRIO", -1},     {"FORNECEDOR", "FORNECEDOR", 175}, {"NOME", "CLIENTE", 175},
                   {"centro_de_custo", "CENTRO DE CUSTO", -1}};
    for (const auto &c : columns)
        DBGrid1->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
    // Looks up the row's CENTRO_CUSTO in m_costCentres, filled by btnBuscarClick; a null code and
    // a code missing from the map both show an empty cell.
    DBGrid1->gridModel()->setColumnText(QStringLiteral("centro_de_custo"), [this](int row) {
        const int column = m_result->fieldByName(QStringLiteral("CENTRO_CUSTO"))->index();
        const QVariant code = m_result->valueAt(row, column);
        return code.isNull() ? QString() : m_costCentres.value(code.toInt());
    });
    // The last column takes whatever width is left; ajustarColunas therefore sets every width
    // except the last one.
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    ajustarColunas();
    grid->addWidget(DBGrid1, 3, 0, 1, 3);
    grid->setRowStretch(3, 1);

    FieldHighlight::install({CBProduto, CBFornecedor, CBCliente, txtDataInicial, txtDataFinal});
    FieldKeys::install(txtDataInicial);
    // The three lists and the final date get this dialog's eventFilter; the initial date is left
    // to FieldKeys alone.
    for (QWidget *w : {static_cast<QWidget *>(CBProduto), static_cast<QWidget *>(CBFornecedor),
                       static_cast<QWidget *>(CBCliente), static_cast<QWidget *>(txtDataFinal)})
        w->installEventFilter(this);
    setTabOrder(CBProduto, CBFornecedor);
    setTabOrder(CBFornecedor, CBCliente);
    setTabOrder(CBCliente, txtDataInicial);
    setTabOrder(txtDataInicial, txtDataFinal);
    setTabOrder(txtDataFinal, DBGrid1);

    Buscar1 = new QAction(QStringLiteral("Buscar"), this);
    Buscar1->setShortcut(QKeySequence(Qt::Key_F5));
    Imprimir1 = new QAction(QStringLiteral("Imprimir"), this);
    Imprimir1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Window-wide shortcuts work from any field; they click the button only while it is enabled,
    // so a disabled button also disables its key.
    for (QAction *a : {Buscar1, Imprimir1}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(Buscar1, &QAction::triggered, this, [this] {
        if (btnBuscar->isEnabled())
            btnBuscar->click();
    });
    connect(Imprimir1, &QAction::triggered, this, [this] {
        if (btnImprimir->isEnabled())
            btnImprimir->click();
    });
    connect(btnBuscar, &QPushButton::clicked, this, [this] { btnBuscarClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnSair, &QPushButton::clicked, this, [this] { close(); });
    connect(DBGrid1, &DBGrid::dblClick, this, [this] { DBGrid1DblClick(); });
}

// Every column as wide as its title and the widest value it usually shows, at the
// window's font, and the window as wide as all of them, so that the last column is on
// screen too. On a narrow screen the product, supplier and client columns give up width
// (down to a floor) before anything leaves the screen; the user can widen them again.
void TFConsultaMovimentacoes::ajustarColunas()
{
    const QFontMetrics values(DBGrid1->font());
    const QFontMetrics titles(DBGrid1->horizontalHeader()->font());
    // Each column needs max(title width, sample width) + 16; titles without a sample measure an
    // empty string, so only their title counts. Product, supplier and client are never shrunk
    // below 60 pixels.
    const int padding = 16, textFloor = 60;
    const QHash<QString, QString> samples = {
        {QStringLiteral("CÓD"), QStringLiteral("99999")},
        {QStringLiteral("QTD."), QStringLiteral("1.234,50")},
        {QStringLiteral("VALOR TOTAL"), Formats::currency(99999.99)},
        {QStringLiteral("DATA"), QStringLiteral("16/12/2026")},
        {QStringLiteral("HORÁRIO"), Formats::time(QTime(23, 59, 59))},
    };
    const QStringList texts = {QStringLiteral("PRODUTO"), QStringLiteral("FORNECEDOR"), QStringLiteral("CLIENTE")};
    QAbstractItemModel *model = DBGrid1->model();
    const int count = model->columnCount();
    QList<int> widths;
    int total = 0, shrinkable = 0;
    for (int c = 0; c < count; ++c) {
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        const int needed =
            std::max(titles.horizontalAdvance(title), values.horizontalAdvance(samples.value(title))) + padding;
        // The last column stretches over what is left; only its need counts here.
        widths << (c == count - 1 ? needed : std::max(needed, DBGrid1->columnWidth(c)));
        total += widths.last();
        if (texts.contains(title))
            shrinkable += std::max(0, widths.last() - textFloor);
    }
    // Width the grid uses beyond its columns: two frame borders, the vertical scroll bar, and the
    // row header when it is shown.
    const int frame = 2 * DBGrid1->frameWidth() + DBGrid1->verticalScrollBar()->sizeHint().width() +
                      (DBGrid1->verticalHeader()->isHidden() ? 0 : DBGrid1->verticalHeader()->sizeHint().width());
    const int outside = frame + 2 * 8; // the grid's frame and scroll bar, the layout's margins
    // Without a screen the limit stays at the maximum widget size, so nothing is shrunk.
    int widest = QWIDGETSIZE_MAX;          // the window, inside the window manager's frame
    if (QScreen *screen = this->screen())
        widest = screen->availableGeometry().width() - 16;
    const int room = widest - outside;
    if (total > room && shrinkable > 0) {
        // Every shrinkable column keeps the same share of its width above the floor. Example:
        // total 1200, room 1000, shrinkable 400 gives keep 0.5, and a 260-pixel product column
        // becomes 60 + 100 = 160. When the excess exceeds shrinkable, keep is 0 and all three drop
        // to 60.
        const double keep = 1.0 - std::min(1.0, double(total - room) / shrinkable);
        for (int c = 0; c < count; ++c)
            if (texts.contains(model->headerData(c, Qt::Horizontal).toString()) && widths[c] > textFloor) {
                const int w = textFloor + int((widths[c] - textFloor) * keep);
                total -= widths[c] - w;
                widths[c] = w;
            }
    }
    for (int c = 0; c < count - 1; ++c)
        DBGrid1->setColumnWidth(c, widths[c]);
    // Never narrows the window below its current width and never makes it wider than the screen
    // allows.
    resize(std::min(std::max(width(), total + outside), widest), height());
}

// ---------------------------------------------------------------- window events

void TFConsultaMovimentacoes::showEvent(QShowEvent *e)
{
    // Spontaneous shows, such as restoring from minimised, are ignored, so re-centring, resetting
    // and searching happen only when the dialog is shown by code. Resetting m_positioned lets the
    // next close position the opener again.
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    m_positioned = false;
    FormShow();
}

void TFConsultaMovimentacoes::closeEvent(QCloseEvent *e)
{
    FormClose();
    QDialog::closeEvent(e);
}

void TFConsultaMovimentacoes::keyPressEvent(QKeyEvent *e)
{
    // Enter belongs to the fields; Esc closes like the close box (and positions).
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    // close() goes through closeEvent and so FormClose; QDialog's own Esc handling would reject(),
    // which hides without a close event.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Three kinds of key handling: Enter, Down and Up in the final date; Enter in a completion popup
// (any watched object that is not a combo box); Enter in one of the lists. Anything else falls
// through to QDialog.
bool TFConsultaMovimentacoes::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter or Down searches and then moves on; Up only moves back. Both are consumed, so the date
    // edit never sees them.
    if (watched == txtDataFinal) {
        if (enter || key == Qt::Key_Down) {
            btnBuscarClick();
            FieldKeys::focusNext(txtDataFinal);
            return true;
        }
        if (key == Qt::Key_Up) {
            FieldKeys::focusPrevious(txtDataFinal);
            return true;
        }
    } else if (enter && !qobject_cast<QComboBox *>(watched)) { // a list's completion list
        auto *popup = static_cast<QAbstractItemView *>(watched);
        // Finds which list owns the popup; a popup that belongs to none falls through unhandled.
        for (QComboBox *box : {CBProduto, CBFornecedor, CBCliente}) {
            if (box->completer()->popup() != popup)
                continue;
            // The entry highlighted there, or the only one listed, else the text as typed;
            // then on, as Enter in the box.
            QModelIndex chosen = popup->currentIndex();
            // With nothing highlighted but exactly one entry listed, that entry is taken; with
            // several entries the typed text stays as it is.
            if (!chosen.isValid() && popup->model()->rowCount() == 1)
                chosen = popup->model()->index(0, 0);
            if (chosen.isValid())
                box->setEditText(chosen.data(box->completer()->completionRole()).toString());
            popup->hide();
            FieldKeys::focusNext(box);
            btnBuscarClick();
            return true;
        }
    } else if (enter) { // the three lists
        auto *box = static_cast<QComboBox *>(watched);
        if (box->view()->isVisible())
            return false; // Enter picks in the open list first
        FieldKeys::focusNext(box);
        btnBuscarClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- show

void TFConsultaMovimentacoes::aplicar_cor()
{
    // No file keeps the default colour; a file whose first line is not a colour shows a message
    // and keeps the default; a colour that parses but is invalid keeps the default without a
    // message.
    QColor colour = kDefaultColour;
    const QString path = AppPaths::exeFolder() + BackgroundColour::kFileName;
    const BackgroundColour::FileResult file = BackgroundColour::read(path);
    if (file.present) {
        if (!file.colour)
            Dialogs::instance().information(
                this, QStringLiteral("O arquivo de cor de fundo \"%1\" não traz uma cor na primeira linha (\"%2\"); "
                                     "a janela usa as cores normais.")
                          .arg(path, file.firstLine));
        else if (file.colour->isValid())
            colour = *file.colour;
    }
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    setAutoFillBackground(true);
    // The fixed cells and all column titles; the data cells keep the grid's own colours.
    DBGrid1->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; }").arg(colour.name()));
    DBGrid1->setProperty("fixedColour", colour);
}

void TFConsultaMovimentacoes::FormShow()
{
    aplicar_cor();
    // Closing and reopening the cache reloads the cost centres from the database on each showing;
    // btnBuscarClick builds its map from this cache.
    DM->TBCENTRO->close();
    DM->TBCENTRO->open();
    // The period is the month containing today(), so setToday fixes it.
    const MovementPeriod period = MovementPeriod::monthOf(today());
    txtDataInicial->setText(period.start);
    txtDataFinal->setText(period.end);
    // The three lists are filled when first used (see RegisterListBox).
    for (QComboBox *box : {CBProduto, CBFornecedor, CBCliente}) {
        // Index -1 plus empty text clears all three filters, so the first search lists every
        // movement of the type in the month.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    CBProduto->setFocus();
    // A search runs on every showing, before the user has typed anything.
    btnBuscarClick();
}

// ---------------------------------------------------------------- search

// The code of the row whose text equals the box's, case ignored; null when none.
QVariant TFConsultaMovimentacoes::codeFor(const QString &table, const QString &column, const QString &text)
{
    // Table and column go into the SQL text, while only the typed text is a bound parameter. FIRST
    // 1 keeps a single code when several rows share the text.
    Query q(DM->SQLConnection1, {QStringLiteral("SELECT FIRST 1 CODIGO FROM %1").arg(table),
                                 QStringLiteral("WHERE UPPER(%1) = UPPER(:texto)").arg(column)});
    q.setParam(QStringLiteral("texto"), text);
    return q.scalar();
}

// Returns false only when the search must stop. Empty text means no product filter; an exact
// description, case ignored, gives its code; otherwise m_lookup may find the product and replace
// the box's text; anything else gives a null code, which means no filter, except an all-digits
// text, which shows the lookup's message and refocuses the box.
bool TFConsultaMovimentacoes::produtoDaCaixa(QVariant *code)
{
    const QString text = CBProduto->currentText().trimmed();
    *code = QVariant();
    if (text.isEmpty())
        return true;
    *code = codeFor(QStringLiteral("TPRODUTO"), QStringLiteral("DESCRICAO"), text);
    if (!code->isNull())
        return true;
    const MovementLookup::ProductMatch match = m_lookup.product(text);
    if (match.kind == MovementLookup::ProductMatch::Found) {
        *code = match.code;
        CBProduto->setEditText(match.description);
        return true;
    }
    // A text that is no description drops the condition, as it always did; but digits are
    // a code or a scanned barcode, and listing every product instead would mislead.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return true;
    Dialogs::instance().information(this, match.message());
    CBProduto->setFocus();
    CBProduto->lineEdit()->selectAll();
    return false;
}

void TFConsultaMovimentacoes::btnBuscarClick()
{
    // Both dates are checked before anything is closed, so a typing error loses nothing.
    const bool period = !Formats::isEmptyDateText(txtDataInicial->text()) &&
                        !Formats::isEmptyDateText(txtDataFinal->text());
    QDate start, end;
    if (period) {
        start = Formats::parseDate(txtDataInicial->text());
        end = Formats::parseDate(txtDataFinal->text());
        // Reports the first invalid date, the initial one before the final one, and focuses that
        // field; nothing has been closed yet, so the grid keeps the previous results.
        if (!start.isValid() || !end.isValid()) {
            Dialogs::instance().information(
                this, QStringLiteral("Data inválida: \"%1\". Informe a data como dia/mês/ano, por exemplo 05/03/2026.")
                          .arg(!start.isValid() ? txtDataInicial->text() : txtDataFinal->text()));
            (!start.isValid() ? txtDataInicial : txtDataFinal)->setFocus();
            return;
        }
    }

    QVariant product;
    if (!produtoDaCaixa(&product))
        return;

    // The result is closed before parameters and SQL are replaced and reopened only at the end,
    // after the cost-centre map is rebuilt.
    m_result->close();
    m_query->clearParams();
    QStringList lines = kSelectLines;
    // The type condition always directly follows " where "; it comes from the session's query
    // type, so the dialog lists only entries or only exits.
    lines << QStringLiteral(" TMOVIMENTACAO.TIPO = :tipo ");
    m_query->setParam(QStringLiteral("tipo"), Session::instance().queryType == Session::QueryType::Entries
                                                  ? QStringLiteral("ENTRADA")
                                                  : QStringLiteral("SAIDA"));
    if (!product.isNull()) {
        lines << QStringLiteral(" and TMOVIMENTACAO.PRODUTO = :produto ");
        m_query->setParam(QStringLiteral("produto"), product);
    }
    // Unlike the product, the text is not trimmed, and a name matching no row drops the supplier
    // condition without a message; the client works the same way.
    if (!CBFornecedor->currentText().isEmpty()) {
        const QVariant code =
            codeFor(QStringLiteral("TFORNECEDOR"), QStringLiteral("DESCRICAO"), CBFornecedor->currentText());
        if (!code.isNull()) {
            lines << QStringLiteral(" and ") << QStringLiteral(" TMOVIMENTACAO.FORNECEDOR = :fornecedor ");
            m_query->setParam(QStringLiteral("fornecedor"), code);
        }
    }
    if (!CBCliente->currentText().isEmpty()) {
        const QVariant code = codeFor(QStringLiteral("TCLIENTE"), QStringLiteral("NOME"), CBCliente->currentText());
        if (!code.isNull()) {
            lines << QStringLiteral(" and ") << QStringLiteral(" TMOVIMENTACAO.CLIENTE = :cliente ");
            m_query->setParam(QStringLiteral("cliente"), code);
        }
    }
    // Inclusive on both ends. When either date field is empty, no date condition is added at all.
    if (period) {
        lines << QStringLiteral(" and ")
              << QStringLiteral(" TMOVIMENTACAO.DATA >= :datainicial AND TMOVIMENTACAO.DATA <= :datafinal ");
        m_query->setParam(QStringLiteral("datainicial"), start);
        m_query->setParam(QStringLiteral("datafinal"), end);
    }
    lines << QStringLiteral("ORDER BY TMOVIMENTACAO.DATA");
    m_query->setSql(lines);

    // Rebuilt on each search before the result opens, so the computed column never reads centres
    // from an earlier load.
    m_costCentres.clear();
    TableCache *centres = DM->TBCENTRO;
    centres->open();
    const int code = centres->fieldByName(QStringLiteral("CODIGO"))->index();
    const int text = centres->fieldByName(QStringLiteral("DESCRICAO"))->index();
    for (int i = 0; i < centres->recordCount(); ++i)
        m_costCentres.insert(centres->valueAt(i, code).toInt(), centres->valueAt(i, text).toString());
    m_result->open();
}

// The report starts from its own defaults: nothing of this window's filters is handed over.
void TFConsultaMovimentacoes::btnImprimirClick()
{
    Relatorios::abrirFiltroMovimentacoes(this);
}

// ---------------------------------------------------------------- choosing

void TFConsultaMovimentacoes::positionOpener()
{
    // Runs at most once per showing and only when the result is open and has rows; it uses the
    // current row's CODIGO. A positioner set by the opener takes precedence; otherwise a
    // MovementCursor of the session's type locates the code in TBMOVIMENTACAO.
    if (m_positioned || !m_result->isActive() || m_result->recordCount() <= 0)
        return;
    m_positioned = true;
    const QVariant code = m_result->fieldByName(QStringLiteral("CODIGO"))->value();
    if (m_positioner) {
        m_positioner(code);
        return;
    }
    MovementCursor cursor(DM->TBMOVIMENTACAO, DM->SQLConnection1,
                          Session::instance().queryType == Session::QueryType::Entries ? QStringLiteral("ENTRADA")
                                                                                       : QStringLiteral("SAIDA"));
    cursor.locate(code);
}

// Positions first; the close that follows calls FormClose, which then finds m_positioned already
// set and does nothing.
void TFConsultaMovimentacoes::DBGrid1DblClick()
{
    positionOpener();
    close();
}

// Every close path, whether the close button, Esc or the window's close box, positions the opener
// here unless a double click already did.
void TFConsultaMovimentacoes::FormClose() { positionOpener(); }
