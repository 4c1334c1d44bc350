/*
 * Lets the user choose a stock-take, type or scan its counts, list its differences against book
 * stock, print or export both, and post it. Each count is written to the database as soon as it is
 * entered, through contar. The window then keeps the model's copy and the status line in step with
 * what was stored. m_numero, m_cabecalho and m_diferencas hold the stock-take on screen, and
 * carregar rebuilds all of them from the database. The difference list is recomputed from the
 * database whenever it is shown, printed, exported or posted.
 */
#include "WaitCursor.h"
#include "UInventario.h"
#include "Dialogs.h"
#include "Formats.h"
#include "ReportOutput.h"
#include "ReportParts.h"
#include "Session.h"
#include "StockTakeModel.h"
#include "StockTakeReport.h"
#include "UDM.h"
#include "UNovoInventario.h"
#include "WidgetTools.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

// The differences of a stock-take for the "Diferenças" tab.
class DifferencesModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The model keeps only the pointer, not a copy. The owner must call reset again whenever the
    // vector it points to is replaced, and pass nullptr before the vector goes away.
    void reset(const std::vector<StockTakeDifference> *rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // With no vector set, the table shows no rows. Its children are empty because it is a flat
        // table.
        return parent.isValid() || !m_rows ? 0 : int(m_rows->size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 8; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        static const char *const titles[] = {"Código",   "Descrição",  "Unidade",    "Contado",
                                             "Estoque na contagem", "Diferença", "Preço de Compra", "Valor"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 8)
            return QString::fromUtf8(titles[section]);
        return QAbstractTableModel::headerData(section, o, role);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only rows below rowCount reach here, so a row is read only while m_rows is set.
        const StockTakeDifference &d = (*m_rows)[size_t(index.row())];
        // Description and unit are left-aligned text; the other six columns are numbers and money
        // and are right-aligned.
        if (role == Qt::TextAlignmentRole)
            return index.column() == 1 || index.column() == 2 ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                               : int(Qt::AlignRight | Qt::AlignVCenter);
        // Difference and value are red for a loss and green for a gain or zero.
        if (role == Qt::ForegroundRole && (index.column() == 5 || index.column() == 7))
            return QColor(d.difference < 0 ? QColor(0xb0, 0x00, 0x20) : QColor(0x00, 0x60, 0x20));
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0: return d.product;
        case 1: return d.description;
        case 2: return d.unit;
        case 3: return Formats::general(d.counted);
        case 4: return Formats::general(d.book);
        case 5: return Formats::general(d.difference);
        case 6: return Formats::currency(d.price);
        // The row's value, with the same sign as the difference.
        case 7: return Formats::currency(d.value());
        }
        return {};
    }

private:
    const std::vector<StockTakeDifference> *m_rows = nullptr;
};

namespace {

// The counting grid: Enter after a typed count goes down to the next product, as on
// paper; a count that cannot be read is given back for mending.
class CountGrid : public QTableView {
public:
    using QTableView::QTableView;
    // Filled with the rejected text when a count cannot be read. A null string means nothing is to
    // be put back.
    QString devolver; // text to put back into the editor

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // SubmitModelCache is the hint an item delegate sends when its editor is closed with Enter
        // or Return.
        const bool enter = hint == QAbstractItemDelegate::SubmitModelCache;
        // The base class is given NoHint in place of the Enter hint. The move after Enter is then
        // decided below, one row down in the same column.
        QTableView::closeEditor(editor, enter ? QAbstractItemDelegate::NoHint : hint);
        const QModelIndex atual = currentIndex();
        // devolver is already set if the text just committed was rejected. The editor is then
        // reopened on the same cell instead of moving on.
        if (!devolver.isNull()) {
            const QString texto = std::exchange(devolver, QString());
            // The editor is still being closed here, so reopening it waits for the event loop.
            QTimer::singleShot(0, this, [this, atual, texto] {
                setCurrentIndex(atual);
                edit(atual);
                // The visible line edit in the viewport is the editor that edit() has just opened.
                // It gets the rejected text back so it can be corrected.
                for (QLineEdit *e : viewport()->findChildren<QLineEdit *>())
                    if (e->isVisible())
                        e->setText(texto);
            });
            return;
        }
        // After Enter, the current cell moves down one row in the same column. On the last row it
        // stays put.
        if (enter && atual.isValid() && atual.row() + 1 < model()->rowCount())
            setCurrentIndex(model()->index(atual.row() + 1, atual.column()));
    }
};

// Shared look for both grids: whole-row single selection, no row header, fixed 22-pixel rows,
// alternating colours and no wrapping. Returns the grid so it can be used inline.
QTableView *grade(QTableView *g, const char *name)
{
    g->setObjectName(QString::fromLatin1(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(22);
    g->setAlternatingRowColors(true);
    g->setWordWrap(false);
    return g;
}

QString naoAlteravel()
{
    return QStringLiteral("Este inventário já foi efetivado: as contagens não podem mais ser alteradas.");
}

} // namespace

// Both models are created before criarControles, because the pages it builds attach them to their
// grids.
TFInventario::TFInventario(QWidget *owner) : QDialog(owner)
{
    WidgetTools::frame(this, "FInventario", QStringLiteral("Inventário"));
    resize(1000, 660);
    m_modelo = new StockTakeModel(this);
    m_modeloDiferencas = new DifferencesModel(this);
    criarControles();
}

void TFInventario::criarControles()
{
    auto *col = new QVBoxLayout(this);
    auto *topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Inventário:"), this));
    // Each item's data holds the stock-take number. The item text is the header's title.
    CBInventario = new QComboBox(this);
    CBInventario->setObjectName(QStringLiteral("CBInventario"));
    CBInventario->setMinimumWidth(460);
    topo->addWidget(CBInventario, 1);
    btnNovo = ReportParts::botao("btnNovo", QStringLiteral("Novo Inventário"), "document-new", this);
    btnExcluir = ReportParts::botao("btnExcluir", QStringLiteral("Excluir Inventário"), "edit-delete", this);
    topo->addWidget(btnNovo);
    topo->addWidget(btnExcluir);
    col->addLayout(topo);
    txtSituacao = new QLabel(this);
    txtSituacao->setObjectName(QStringLiteral("txtSituacao"));
    txtSituacao->setWordWrap(true);
    col->addWidget(txtSituacao);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(paginaContagem(), QStringLiteral("Contagem"));
    PageControl1->addTab(paginaDiferencas(), QStringLiteral("Diferenças"));
    col->addWidget(PageControl1, 1);

    auto *rodape = new QHBoxLayout;
    auto *legenda = new QLabel(QStringLiteral("F1 Novo Inventário   F3 Código de Barras   F5 Atualizar   F6 Contagem   "
                                              "F7 Folha de Contagem   F8 Diferenças   F9 Efetivar   F4 Sair"),
                               this);
    legenda->setObjectName(QStringLiteral("lblTeclas"));
    rodape->addWidget(legenda, 1);
    btnSair = ReportParts::botao("btnSair", QStringLiteral("Sair"), "application-exit", this);
    rodape->addWidget(btnSair);
    col->addLayout(rodape);

    // activated fires only on the user's choice. Index changes made by carregarLista therefore do
    // not reload the stock-take a second time.
    connect(CBInventario, &QComboBox::activated, this,
            [this](int i) { mostrar(CBInventario->itemData(i).toInt()); });
    connect(btnNovo, &QPushButton::clicked, this, &TFInventario::btnNovoClick);
    connect(btnExcluir, &QPushButton::clicked, this, &TFInventario::btnExcluirClick);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::close);
    // The difference list is recomputed from the database each time its tab is opened.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1)
            btnDiferencasShow();
    });

    // Window-wide function keys. F3, F6 and F8 first switch to the tab that holds the control they
    // focus.
    const struct { QKeySequence key; std::function<void()> acao; } teclas[] = {
        {Qt::Key_F1, [this] { btnNovo->click(); }},
        {Qt::Key_F3, [this] { PageControl1->setCurrentIndex(0); txtCodigoBarras->setFocus(); }},
        {Qt::Key_F5, [this] { btnAtualizar->click(); }},
        {Qt::Key_F6, [this] { PageControl1->setCurrentIndex(0); gridContagem->setFocus(); }},
        {Qt::Key_F7, [this] { btnImprimirFolha->click(); }},
        {Qt::Key_F8, [this] { PageControl1->setCurrentIndex(1); gridDiferencas->setFocus(); }},
        {Qt::Key_F9, [this] { btnEfetivar->click(); }},
        {Qt::Key_F4, [this] { close(); }},
    };
    for (const auto &t : teclas) {
        auto *s = new QShortcut(t.key, this);
        connect(s, &QShortcut::activated, this, t.acao);
    }
    // No stock-take is loaded yet, so every action that needs one starts disabled.
    habilitar();
}

QWidget *TFInventario::paginaContagem()
{
    auto *pagina = new QWidget(this);
    auto *col = new QVBoxLayout(pagina);
    auto *leitura = new QHBoxLayout;
    leitura->addWidget(new QLabel(QStringLiteral("Quantidade:"), pagina));
    txtQuantidade = new QLineEdit(QStringLiteral("1"), pagina);
    txtQuantidade->setObjectName(QStringLiteral("txtQuantidade"));
    txtQuantidade->setMaximumWidth(80);
    txtQuantidade->setAlignment(Qt::AlignRight);
    leitura->addWidget(txtQuantidade);
    leitura->addWidget(new QLabel(QStringLiteral("Código de Barras:"), pagina));
    txtCodigoBarras = new QLineEdit(pagina);
    txtCodigoBarras->setObjectName(QStringLiteral("txtCodigoBarras"));
    txtCodigoBarras->setMaxLength(30);
    txtCodigoBarras->setMinimumWidth(200);
    leitura->addWidget(txtCodigoBarras);
    txtLeitura = new QLabel(pagina);
    txtLeitura->setObjectName(QStringLiteral("txtLeitura"));
    leitura->addWidget(txtLeitura, 1);
    col->addLayout(leitura);

    gridContagem = grade(new CountGrid(pagina), "gridContagem");
    gridContagem->setModel(m_modelo);
    // Typing any key starts an edit, so a count can be typed straight onto a selected row.
    gridContagem->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::EditKeyPressed);
    QHeaderView *h = gridContagem->horizontalHeader();
    // Description takes the spare width; the other columns get fixed widths in pixels.
    h->setSectionResizeMode(StockTakeModel::Descricao, QHeaderView::Stretch);
    for (auto [c, w] : {std::pair{StockTakeModel::Codigo, 70}, {StockTakeModel::CodigoBarras, 140},
                        {StockTakeModel::Unidade, 70}, {StockTakeModel::Posicao, 110}, {StockTakeModel::Contado, 110}})
        gridContagem->setColumnWidth(c, w);
    col->addWidget(gridContagem, 1);

    auto *botoes = new QHBoxLayout;
    btnImprimirFolha =
        ReportParts::botao("btnImprimirFolha", QStringLiteral("Imprimir Folha de Contagem"), "document-print", pagina);
    btnExcelFolha = ReportParts::botao("btnExcelFolha", QStringLiteral("Gerar em Excel"), "x-office-spreadsheet", pagina);
    btnAtualizar = ReportParts::botao("btnAtualizar", QStringLiteral("Atualizar"), "view-refresh", pagina);
    for (QPushButton *b : {btnImprimirFolha, btnExcelFolha, btnAtualizar})
        botoes->addWidget(b);
    botoes->addStretch();
    col->addLayout(botoes);

    // Enter in the quantity goes on to the barcode; a scanner ends its code with Enter.
    connect(txtQuantidade, &QLineEdit::returnPressed, this, [this] { txtCodigoBarras->setFocus(); });
    connect(txtCodigoBarras, &QLineEdit::returnPressed, this, &TFInventario::txtCodigoBarrasReturn);
    connect(btnImprimirFolha, &QPushButton::clicked, this, &TFInventario::btnImprimirFolhaClick);
    connect(btnExcelFolha, &QPushButton::clicked, this, &TFInventario::btnExcelFolhaClick);
    connect(btnAtualizar, &QPushButton::clicked, this, &TFInventario::btnAtualizarClick);

    // gridContagem was created as a CountGrid, so the cast holds.
    auto *grid = static_cast<CountGrid *>(gridContagem);
    // A count typed in the grid replaces the stored count (somar false). The model keeps the edit
    // only if contar returns true.
    m_modelo->onEdit = [this](int row, const QVariant &contado) { return contar(row, contado, false); };
    m_modelo->onInvalid = [this, grid](int, const QString &texto) {
        Dialogs::instance().information(this, QStringLiteral("Contagem inválida: \"%1\". Digite a quantidade contada "
                                                             "(por exemplo 12 ou 2,5), ou apague para não contado.")
                                                  .arg(texto));
        // Picked up by CountGrid::closeEditor, which puts the text back into a reopened editor.
        grid->devolver = texto;
    };
    return pagina;
}

QWidget *TFInventario::paginaDiferencas()
{
    auto *pagina = new QWidget(this);
    auto *col = new QVBoxLayout(pagina);
    gridDiferencas = grade(new QTableView(pagina), "gridDiferencas");
    gridDiferencas->setModel(m_modeloDiferencas);
    gridDiferencas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column 1 is the description.
    gridDiferencas->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (auto [c, w] : {std::pair{0, 70}, {2, 70}, {3, 80}, {4, 150}, {5, 90}, {6, 130}, {7, 120}})
        gridDiferencas->setColumnWidth(c, w);
    col->addWidget(gridDiferencas, 1);
    txtResumo = new QLabel(pagina);
    txtResumo->setObjectName(QStringLiteral("txtResumo"));
    col->addWidget(txtResumo);
    auto *botoes = new QHBoxLayout;
    btnImprimirDiferencas =
        ReportParts::botao("btnImprimirDiferencas", QStringLiteral("Imprimir Diferenças"), "document-print", pagina);
    btnExcelDiferencas =
        ReportParts::botao("btnExcelDiferencas", QStringLiteral("Gerar em Excel"), "x-office-spreadsheet", pagina);
    btnEfetivar = ReportParts::botao("btnEfetivar", QStringLiteral("Efetivar"), "document-save", pagina);
    for (QPushButton *b : {btnImprimirDiferencas, btnExcelDiferencas, btnEfetivar})
        botoes->addWidget(b);
    botoes->addStretch();
    col->addLayout(botoes);
    connect(btnImprimirDiferencas, &QPushButton::clicked, this, &TFInventario::btnImprimirDiferencasClick);
    connect(btnExcelDiferencas, &QPushButton::clicked, this, &TFInventario::btnExcelDiferencasClick);
    connect(btnEfetivar, &QPushButton::clicked, this, &TFInventario::btnEfetivarClick);
    return pagina;
}

void TFInventario::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is
    // restored. Only a show made by the program reloads the list.
    if (!event->spontaneous())
        FormShow();
}

// A count still in the grid's editor is stored before anything reads the counts or the
// window closes: moving the focus away commits it.
void TFInventario::gravarEdicao()
{
    QWidget *f = QApplication::focusWidget();
    // Focus on the grid itself means no editor is open. Focus on a child of the grid means an
    // editor is open, and moving focus off it makes the delegate commit.
    if (f && f != gridContagem && gridContagem->isAncestorOf(f))
        gridContagem->setFocus();
}

void TFInventario::done(int result)
{
    // done runs for close, accept and reject, so a pending count is stored on every way out.
    gravarEdicao();
    QDialog::done(result);
}

void TFInventario::FormShow()
{
    // On the first show m_numero is 0, so the first stock-take in the list is selected and shown.
    carregarLista(m_numero);
    mostrar(m_numero);
    txtCodigoBarras->setFocus();
}

void TFInventario::carregarLista(int numero)
{
    // Rebuilt from the database each time, which picks up stock-takes opened, closed or deleted
    // elsewhere.
    CBInventario->clear();
    for (const StockTakeHeader &h : StockTake(DM->SQLConnection1).list())
        CBInventario->addItem(h.title(), h.number);
    const int i = CBInventario->findData(numero);
    // Selects numero if it is listed, otherwise the first item, or nothing when the list is empty.
    CBInventario->setCurrentIndex(i >= 0 ? i : (CBInventario->count() > 0 ? 0 : -1));
}

void TFInventario::mostrar(int numero)
{
    // For example, numero 7 missing from the combo reloads the list with 7 selected. If 7 is still
    // missing afterwards, it no longer exists.
    if (numero != 0 && CBInventario->findData(numero) < 0)
        carregarLista(numero); // opened meanwhile, here or at another workstation
    if (numero == 0 && CBInventario->count() > 0)
        numero = CBInventario->itemData(0).toInt();
    const int i = CBInventario->findData(numero);
    if (i >= 0)
        CBInventario->setCurrentIndex(i);
    // An unknown number, or an empty list, leaves m_numero at 0, and carregar then shows no
    // stock-take.
    m_numero = i >= 0 ? numero : 0;
    carregar();
}

// Reads the stock-take shown from the database again.
void TFInventario::carregar()
{
    StockTake inventario(DM->SQLConnection1);
    // A stock-take deleted elsewhere yields no header. m_numero is then cleared so later actions
    // see no stock-take.
    m_cabecalho = m_numero ? inventario.header(m_numero) : std::nullopt;
    if (!m_cabecalho)
        m_numero = 0;
    // Counts can be edited only when a stock-take is loaded and not yet posted.
    m_modelo->reset(m_cabecalho ? inventario.items(m_numero) : std::vector<StockTakeItem>{},
                    m_cabecalho && !m_cabecalho->closed);
    // The old difference list is dropped with the model pointing away from it. It is only rebuilt
    // if the differences tab is the one showing.
    m_diferencas = {};
    m_modeloDiferencas->reset(nullptr);
    txtResumo->clear();
    if (m_cabecalho && CBInventario->currentIndex() >= 0)
        CBInventario->setItemText(CBInventario->currentIndex(), m_cabecalho->title());
    if (PageControl1->currentIndex() == 1)
        btnDiferencasShow();
    habilitar();
}

void TFInventario::habilitar()
{
    const bool ha = m_cabecalho.has_value();
    const bool aberto = ha && !m_cabecalho->closed;
    if (!ha) {
        txtSituacao->setText(QStringLiteral("Nenhum inventário registrado. Use \"Novo Inventário\" para começar."));
    } else {
        const StockTakeHeader &h = *m_cabecalho;
        // For example, 120 products with 100 counted reads "120 produtos, 100 contados, 20 não
        // contados".
        const int total = m_modelo->rowCount(), contados = m_modelo->countedCount();
        QString s = QStringLiteral("Aberto por %1 em %2 às %3. %4: %5 produtos, %6 contados, %7 não contados.")
                        .arg(h.user, Formats::date(h.date), Formats::shortTime(h.time), h.selection)
                        .arg(total)
                        .arg(contados)
                        .arg(total - contados);
        if (h.closed)
            s += QStringLiteral(" Efetivado por %1 em %2 às %3: não pode mais ser alterado.")
                     .arg(h.closedBy, Formats::date(h.closedDate), Formats::shortTime(h.closedTime));
        txtSituacao->setText(s);
    }
    // Deleting, scanning and posting need an open stock-take. Printing, exporting and refreshing
    // only need one to be loaded.
    btnExcluir->setEnabled(aberto);
    txtCodigoBarras->setEnabled(aberto);
    txtQuantidade->setEnabled(aberto);
    btnEfetivar->setEnabled(aberto);
    for (QPushButton *b : {btnImprimirFolha, btnExcelFolha, btnAtualizar, btnImprimirDiferencas, btnExcelDiferencas})
        b->setEnabled(ha);
}

void TFInventario::btnNovoClick()
{
    // QPointer turns null if the modal dialog is destroyed while it runs, so numero is read only
    // if the dialog still exists.
    QPointer<TFNovoInventario> janela = new TFNovoInventario(this);
    Dialogs::instance().showModal(janela);
    const int numero = janela ? janela->numero() : 0;
    delete janela;
    // 0 means the dialog was cancelled or opened nothing. TFNovoInventario sets its number only
    // just before accept.
    if (numero == 0)
        return;
    PageControl1->setCurrentIndex(0);
    carregarLista(numero);
    mostrar(numero);
    txtCodigoBarras->setFocus();
}

void TFInventario::btnExcluirClick()
{
    // A posted stock-take cannot be deleted.
    if (!m_cabecalho || m_cabecalho->closed)
        return;
    if (!Dialogs::instance().question(this, QStringLiteral("Você realmente deseja excluir o inventário %1 e todas as "
                                                           "suas contagens?")
                                                .arg(m_numero)))
        return;
    // remove fails when the stock-take was posted or deleted at another workstation. Either way
    // the list is reloaded and the first stock-take is shown.
    if (!StockTake(DM->SQLConnection1).remove(m_numero))
        Dialogs::instance().information(this, QStringLiteral("O inventário %1 não foi excluído: ele já foi efetivado "
                                                             "ou excluído em outra estação.")
                                                  .arg(m_numero));
    carregarLista(0);
    mostrar(0);
}

void TFInventario::btnAtualizarClick()
{
    gravarEdicao();
    // The current row is kept so the cursor comes back to the same place after the reload,
    // provided the list still has that many rows.
    const int linha = gridContagem->currentIndex().row();
    carregarLista(m_numero);
    carregar();
    if (linha >= 0 && linha < m_modelo->rowCount())
        gridContagem->setCurrentIndex(m_modelo->index(linha, StockTakeModel::Contado));
}

// somar true adds contado to the stored count, as a scan does. false replaces the count, so a null
// QVariant reaches setCount unchanged. Returns whether the database accepted the count.
bool TFInventario::contar(int row, const QVariant &contado, bool somar)
{
    if (!m_cabecalho || m_cabecalho->closed)
        return false;
    const StockTakeItem &item = m_modelo->item(row);
    StockTake inventario(DM->SQLConnection1);
    const QString login = Session::instance().currentLogin;
    const std::optional<StockTake::Stored> gravado =
        somar ? inventario.addCount(m_numero, item.product, contado.toDouble(), login)
              : inventario.setCount(m_numero, item.product, contado, login);
    // No stored result means the stock-take can no longer be changed. carregar resets the model,
    // so it is run after the current event and not inside the model's onEdit callback that may
    // have called this.
    if (!gravado) {
        Dialogs::instance().information(this, naoAlteravel());
        QTimer::singleShot(0, this, [this] { carregar(); });
        return false;
    }
    // The model takes the count the database returned. After a scan this is the new total, not the
    // quantity added.
    m_modelo->setCounted(row, gravado->counted);
    habilitar();
    return true;
}

void TFInventario::txtCodigoBarrasReturn()
{
    const QString codigo = txtCodigoBarras->text().trimmed();
    if (codigo.isEmpty() || !m_cabecalho || m_cabecalho->closed)
        return;
    QVariant quantidade;
    // The quantity must parse, be non-empty and not be zero. A negative quantity passes these
    // checks.
    if (!StockTakeModel::parseCount(txtQuantidade->text(), &quantidade) || quantidade.isNull() ||
        quantidade.toDouble() == 0) {
        Dialogs::instance().information(this, QStringLiteral("Quantidade inválida: \"%1\". Digite a quantidade desta "
                                                             "leitura, por exemplo 1 ou 12.")
                                                  .arg(txtQuantidade->text()));
        txtQuantidade->setFocus();
        txtQuantidade->selectAll();
        return;
    }
    // A barcode match takes precedence over the product-code fallback below.
    QList<int> linhas = m_modelo->rowsOfBarcode(codigo);
    // Without a scanner the product's code can be typed instead.
    bool numero = false;
    // At most nine characters, so any code that reads as a number fits in an int. For example,
    // "1234" with no barcode match picks product 1234 if it is in this stock-take.
    const int produto = codigo.size() <= 9 ? codigo.toInt(&numero) : 0;
    if (linhas.isEmpty() && numero && m_modelo->rowOfProduct(produto) >= 0)
        linhas << m_modelo->rowOfProduct(produto);
    // The scan is applied only when exactly one row matches. A barcode shared by several products
    // must be counted in the grid.
    if (linhas.size() != 1) {
        Dialogs::instance().information(
            this, linhas.isEmpty()
                      ? QStringLiteral("Nenhum produto deste inventário tem o código de barras \"%1\".").arg(codigo)
                      : QStringLiteral("%1 produtos deste inventário têm o código de barras \"%2\": digite a "
                                       "contagem deles na lista.")
                            .arg(linhas.size())
                            .arg(codigo));
        txtCodigoBarras->setFocus();
        txtCodigoBarras->selectAll();
        return;
    }
    const int linha = linhas.front();
    // The scanned product is made current and scrolled into view before counting, so it is visible
    // even if the count is refused.
    gridContagem->setCurrentIndex(m_modelo->index(linha, StockTakeModel::Contado));
    gridContagem->scrollTo(m_modelo->index(linha, StockTakeModel::Contado));
    if (!contar(linha, quantidade, true))
        return;
    // Read after contar, so counted is the new total. For example "+2, contado 14".
    const StockTakeItem &item = m_modelo->item(linha);
    txtLeitura->setText(QStringLiteral("%1: +%2, contado %3")
                            .arg(item.description, Formats::general(quantidade.toDouble()),
                                 Formats::general(item.counted.toDouble())));
    txtCodigoBarras->clear();
    // The quantity goes back to 1 for the next scan.
    txtQuantidade->setText(QStringLiteral("1"));
    txtCodigoBarras->setFocus();
}

void TFInventario::btnDiferencasShow()
{
    // A count still in the editor is stored first, so it is included in the differences.
    gravarEdicao();
    if (!m_cabecalho)
        return;
    const WaitCursor wait;
    m_diferencas = StockTake(DM->SQLConnection1).differences(m_numero);
    // Must follow the assignment above, because the model holds a pointer into m_diferencas.rows.
    m_modeloDiferencas->reset(&m_diferencas.rows);
    txtResumo->setText(StockTakeDifferencesReport::resumo(m_diferencas).join(QStringLiteral("   ")));
}

void TFInventario::btnImprimirFolhaClick()
{
    gravarEdicao();
    if (!m_cabecalho)
        return;
    // Reloads the header and grid as well, so the window agrees with the printed sheet.
    carregar(); // the sheet lists what the database holds now
    CountSheetReport folha(*m_cabecalho, StockTake(DM->SQLConnection1).items(m_numero));
    ReportOutput::preview(folha.report, this, CountSheetReport::titulo(m_numero));
}

void TFInventario::btnExcelFolhaClick()
{
    gravarEdicao();
    if (!m_cabecalho)
        return;
    CountSheetReport folha(*m_cabecalho, StockTake(DM->SQLConnection1).items(m_numero));
    SpreadsheetExport::exportRows(folha.rows, CountSheetReport::planilha(m_numero), this);
}

void TFInventario::btnImprimirDiferencasClick()
{
    if (!m_cabecalho)
        return;
    // Recomputed just before printing, so the report matches the database and the tab shows the
    // same list.
    btnDiferencasShow();
    StockTakeDifferencesReport relatorio(*m_cabecalho, m_diferencas);
    ReportOutput::preview(relatorio.report, this, StockTakeDifferencesReport::titulo(m_numero));
}

void TFInventario::btnExcelDiferencasClick()
{
    if (!m_cabecalho)
        return;
    // Recomputed just before exporting, for the same reason as printing.
    btnDiferencasShow();
    StockTakeDifferencesReport relatorio(*m_cabecalho, m_diferencas);
    SpreadsheetExport::exportRows(relatorio.rows, StockTakeDifferencesReport::planilha(m_numero), this);
}

void TFInventario::btnEfetivarClick()
{
    gravarEdicao();
    if (!m_cabecalho || m_cabecalho->closed)
        return;
    PageControl1->setCurrentIndex(1);
    // The tab is switched first, so the user sees the list the question summarises.
    btnDiferencasShow(); // the question tells what the database holds now
    const StockTakeDifferences &d = m_diferencas;
    // The question uses the first three summary lines, separated by "\r". Each difference row
    // becomes one stock adjustment.
    QString pergunta = QStringLiteral("Efetivar o inventário %1?\r\r").arg(m_numero) +
                       StockTakeDifferencesReport::resumo(d).mid(0, 3).join(QStringLiteral("\r")) +
                       QStringLiteral("\r\rSerão lançados %1 ajustes de estoque (entradas para as sobras, saídas "
                                      "para as faltas) com a nota %2 e o centro de custo %3.")
                           .arg(d.rows.size())
                           .arg(StockTake::note(m_numero), StockTake::kCostCentre);
    if (d.uncounted() > 0)
        pergunta += QStringLiteral("\rOs %1 produtos não contados ficam como estão.").arg(d.uncounted());
    pergunta += QStringLiteral("\rDepois de efetivado, o inventário não poderá mais ser alterado.");
    if (!Dialogs::instance().question(this, pergunta))
        return;

    // post receives the exact list the question was built from. It answers CountsChanged when the
    // database no longer matches that list.
    const StockTakeDifferences vistas = d;
    std::vector<int> movimentos;
    const StockTake::PostResult r =
        StockTake(DM->SQLConnection1).post(m_numero, vistas, Session::instance().currentLogin, &movimentos);
    // The list and the stock-take are reloaded whatever post answered, so the window shows the
    // posted state or the newer counts before the message.
    carregarLista(m_numero);
    carregar();
    switch (r) {
    case StockTake::PostResult::Posted:
        Dialogs::instance().information(
            this, QStringLiteral("Inventário %1 efetivado: %2 ajustes de estoque lançados com a nota %3.")
                      .arg(m_numero)
                      .arg(movimentos.size())
                      .arg(StockTake::note(m_numero)));
        break;
    case StockTake::PostResult::AlreadyClosed:
        Dialogs::instance().information(this, QStringLiteral("O inventário %1 já foi efetivado em outra estação: "
                                                             "nada foi lançado agora.")
                                                  .arg(m_numero));
        break;
    case StockTake::PostResult::CountsChanged:
        Dialogs::instance().information(this, QStringLiteral("As contagens mudaram desde a lista de diferenças "
                                                             "(em outra estação): nada foi lançado. Confira a nova "
                                                             "lista e efetive de novo."));
        break;
    }
}
