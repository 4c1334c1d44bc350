#include "UEntrada.h"
#include "DBEdit.h"
#include "DBLookupComboBox.h"
#include "DBNavigator.h"
#include "DataError.h"
#include "Dialogs.h"
#include "Field.h"
#include "Formats.h"
#include "FieldKeys.h"
#include "FieldLink.h"
#include "Formats.h"
#include "KeyPositions.h"
#include "PickWindows.h"
#include "ProductCodeEdit.h"
#include "Session.h"
#include "TableCache.h"
#include "UConsultaMovimentacoes.h"
#include "UDM.h"
#include "WidgetTools.h"
#include <utility>
#include <QAction>
#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>

namespace {

const QString kCodigo = QStringLiteral("CODIGO");

// The columns Save writes; the type, group and subgroup are never changed here.
const char *const kWrittenColumns[] = {"PRODUTO",    "QUANTIDADE",   "PRECO_UNITARIO", "PRECO_TOTAL", "FORNECEDOR",
                                       "CLIENTE",    "CENTRO_CUSTO", "NOTA_COMPRA",    "DATA",        "HORARIO"};

QPushButton *pickButton(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setFixedSize(30, 22);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// "14 UN", or "14" for a product without a unit.
QString quantityOf(double value, const QString &unit)
{
    return unit.isEmpty() ? Formats::number(value) : Formats::number(value) + QLatin1Char(' ') + unit;
}

QLineEdit *focusTarget(QWidget *parent, const char *name, int x)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(x, 0, 1, 1);
    e->setFrame(false);
    return e;
}

// Captions over their fields, side by side in a tight grid (a field may have none).
QGridLayout *captionedFields(std::initializer_list<std::pair<QLabel *, QWidget *>> columns)
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    int column = 0;
    for (auto [caption, field] : columns) {
        if (caption)
            grid->addWidget(caption, 0, column);
        grid->addWidget(field, 1, column++);
    }
    return grid;
}

TFEntrada::InvoiceImport &invoiceImport()
{
    static TFEntrada::InvoiceImport import;
    return import;
}

} // namespace

void TFEntrada::setInvoiceImport(InvoiceImport import) { invoiceImport() = std::move(import); }

TFEntrada::TFEntrada(QWidget *parent) : TFEntrada(parent, Kind::Entry) {}

TFEntrada::TFEntrada(QWidget *parent, Kind kind)
    : RegisterWindow(parent, DM->TBMOVIMENTACAO, DM->DSMOVIMENTACAO), m_kind(kind),
      m_tipo(kind == Kind::Entry ? QStringLiteral("ENTRADA") : QStringLiteral("SAIDA")),
      m_cursor(DM->TBMOVIMENTACAO, DM->SQLConnection1, m_tipo), m_posting(DM->SQLConnection1),
      m_priceColumn(kind == Kind::Entry ? QStringLiteral("PRECO_COMPRA") : QStringLiteral("PRECO_VENDA")),
      m_partnerColumn(kind == Kind::Entry ? QStringLiteral("FORNECEDOR") : QStringLiteral("CLIENTE")),
      m_lookup(DM->SQLConnection1)
{
    setWindowTitle(kind == Kind::Entry ? QStringLiteral("Entrada de Produtos") : QStringLiteral("Saída de Produtos"));
    build();
}

void TFEntrada::build()
{
    setWindowSize(640, 430, 12);
    // One record page: no list tab.
    PageControl1->setTabVisible(1, false);
    PageControl1->tabBar()->hide();
    m_listInEditing = ListInEditing::Visible;

    auto *form = new QGridLayout(fieldsArea());
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(4);
    form->setVerticalSpacing(2);
    auto label = [&](const QString &text) { return new QLabel(text, fieldsArea()); };
    auto lookup = [&](const char *name, DataSource *list, const QString &column, const QString &listField) {
        auto *c = new DBLookupComboBox(fieldsArea());
        c->setObjectName(QString::fromLatin1(name));
        c->setDataSource(dataSource(), column);
        c->setListSource(list, kCodigo, listField);
        c->setMinimumWidth(160);
        return c;
    };
    // Products, suppliers and clients can run to many thousands: their lists read pages
    // through the engine as they are scrolled, so the window opens without reading them.
    auto pagedLookup = [&](const char *name, const QString &table, const QString &column, const QString &listField) {
        auto *c = lookup(name, nullptr, column, listField);
        c->setListPages(DM->SQLConnection1, table, kCodigo, listField);
        return c;
    };

    Label1 = label(QStringLiteral("CODIGO"));
    DBEdit1 = newEdit("DBEdit1", kCodigo, 80);
    Label2 = label(QStringLiteral("NÚMERO DA NOTA"));
    DBEdit3 = newEdit("DBEdit3", QStringLiteral("NOTA_COMPRA"));
    Label3 = label(QStringLiteral("PRODUTO"));
    DBEdit2 = new ProductCodeEdit(m_lookup, fieldsArea());
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setDataSource(dataSource(), QStringLiteral("PRODUTO"));
    DBEdit2->setFixedWidth(110); // an EAN-13 barcode fits
    DBLookupComboBox1 =
        pagedLookup("DBLookupComboBox1", QStringLiteral("TPRODUTO"), QStringLiteral("PRODUTO"), QStringLiteral("DESCRICAO"));
    btnProduto = pickButton(fieldsArea(), "btnProduto", QStringLiteral("F3"), QStringLiteral("Consulta de Produtos"));
    Label4 = label(QStringLiteral("QUANTIDADE"));
    DBEdit5 = newEdit("DBEdit5", QStringLiteral("QUANTIDADE"));
    txtEstoque = new QLabel(fieldsArea());
    txtEstoque->setObjectName(QStringLiteral("txtEstoque"));
    txtEstoque->setMinimumWidth(110);
    Label5 = label(QStringLiteral("PREÇO UNITÁRIO"));
    DBEdit6 = newEdit("DBEdit6", QStringLiteral("PRECO_UNITARIO"));
    Label6 = label(QStringLiteral("PREÇO TOTAL"));
    DBEdit7 = newEdit("DBEdit7", QStringLiteral("PRECO_TOTAL"));
    Label7 = label(QStringLiteral("FORNECEDOR"));
    DBEdit8 = newEdit("DBEdit8", QStringLiteral("FORNECEDOR"), 60);
    DBLookupComboBox2 = pagedLookup("DBLookupComboBox2", QStringLiteral("TFORNECEDOR"), QStringLiteral("FORNECEDOR"),
                                    QStringLiteral("DESCRICAO"));
    Label11 = label(QStringLiteral("CLIENTE"));
    DBEdit10 = newEdit("DBEdit10", QStringLiteral("CLIENTE"), 60);
    DBLookupComboBox3 =
        pagedLookup("DBLookupComboBox3", QStringLiteral("TCLIENTE"), QStringLiteral("CLIENTE"), QStringLiteral("NOME"));
    btnFornecedor = pickButton(fieldsArea(), "btnFornecedor", QStringLiteral("F6"),
                               m_kind == Kind::Entry ? QStringLiteral("Consulta de Fornecedores")
                                                     : QStringLiteral("Consulta de Clientes"));
    Label8 = label(QStringLiteral("CENTRO DE CUSTO(OPCIONAL)"));
    DBEdit20 = newEdit("DBEdit20", QStringLiteral("CENTRO_CUSTO"), 60);
    DBLookupComboBox4 = lookup("DBLookupComboBox4", DM->DSCENTRO, QStringLiteral("CENTRO_CUSTO"), QStringLiteral("DESCRICAO"));
    btnCentroCusto =
        pickButton(fieldsArea(), "btnCentroCusto", QStringLiteral("F9"), QStringLiteral("Consulta de Fornecedores"));
    Label9 = label(QStringLiteral("DATA"));
    DBEdit4 = newEdit("DBEdit4", QStringLiteral("DATA"), 90);
    Label10 = label(QStringLiteral("HORÁRIO"));
    DBEdit9 = newEdit("DBEdit9", QStringLiteral("HORARIO"), 60);

    int row = 0;
    form->addWidget(Label1, row, 0, 1, 2);
    form->addWidget(Label2, row++, 2, 1, 2);
    form->addWidget(DBEdit1, row, 0, 1, 2, Qt::AlignLeft);
    form->addWidget(DBEdit3, row++, 2, 1, 2);
    form->addWidget(Label3, row++, 0, 1, 4);
    form->addWidget(DBEdit2, row, 0);
    form->addWidget(DBLookupComboBox1, row, 1, 1, 2);
    form->addWidget(btnProduto, row++, 3, Qt::AlignLeft);
    const bool entry = m_kind == Kind::Entry;
    if (entry) {
        txtEstoque->hide();
        form->addLayout(captionedFields({{Label4, DBEdit5}, {Label5, DBEdit6}, {Label6, DBEdit7}}), row++, 0, 1, 4);
    } else {
        QGridLayout *amounts =
            captionedFields({{Label4, DBEdit5}, {nullptr, txtEstoque}, {Label5, DBEdit6}, {Label6, DBEdit7}});
        form->addLayout(amounts, row++, 0, 1, 4);
    }
    form->addWidget(entry ? Label7 : Label11, row++, 0, 1, 4);
    form->addWidget(entry ? DBEdit8 : DBEdit10, row, 0);
    form->addWidget(entry ? DBLookupComboBox2 : DBLookupComboBox3, row, 1, 1, 2);
    form->addWidget(btnFornecedor, row++, 3, Qt::AlignLeft);
    for (QWidget *w : {entry ? static_cast<QWidget *>(Label11) : Label7, entry ? static_cast<QWidget *>(DBEdit10) : DBEdit8,
                       entry ? static_cast<QWidget *>(DBLookupComboBox3) : DBLookupComboBox2})
        w->hide();
    form->addWidget(Label8, row++, 0, 1, 4);
    form->addWidget(DBEdit20, row, 0);
    form->addWidget(DBLookupComboBox4, row, 1, 1, 2);
    form->addWidget(btnCentroCusto, row++, 3, Qt::AlignLeft);
    QGridLayout *when = captionedFields({{Label9, DBEdit4}, {Label10, DBEdit9}});
    when->setColumnStretch(2, 1); // date and time keep their widths
    form->addLayout(when, row++, 0, 1, 4);
    btnImportarNFe = new QPushButton(QStringLiteral("Importar NF-e (XML)"), fieldsArea());
    btnImportarNFe->setObjectName(QStringLiteral("btnImportarNFe"));
    btnImportarNFe->setFocusPolicy(Qt::NoFocus);
    btnImportarNFe->setAutoDefault(false);
    btnImportarNFe->setCursor(Qt::PointingHandCursor);
    btnImportarNFe->setVisible(entry && invoiceImport());
    form->addWidget(btnImportarNFe, row++, 0, 1, 4, Qt::AlignLeft);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(2, 1);

    Edit2 = focusTarget(TabSheet1, "Edit2", 1);
    Edit5 = focusTarget(TabSheet1, "Edit5", 2);

    addCodeField(DBEdit1);
    for (DBEdit *e : {DBEdit3, static_cast<DBEdit *>(DBEdit2), DBEdit5, DBEdit6, DBEdit7, DBEdit20, DBEdit4, DBEdit9})
        addField(e);
    addField(entry ? DBEdit8 : DBEdit10);
    addField(DBLookupComboBox1);
    addField(DBLookupComboBox4);
    if (entry) {
        addField(DBLookupComboBox2);
    } else {
        // The client list: Enter or Down moves on, Backspace moves back.
        addField(DBLookupComboBox3, Highlight);
        FieldKeys::install(DBLookupComboBox3, FieldKeys::BackspaceMovesBack);
    }
    for (QPushButton *b : {btnProduto, btnFornecedor, btnCentroCusto})
        addField(b, NoFeatures);
    if (entry)
        WidgetTools::setTabChain({DBEdit3, DBEdit2, DBLookupComboBox1, DBEdit5, DBEdit6, DBEdit7, DBEdit8,
                                  DBLookupComboBox2, DBEdit20, DBLookupComboBox4, DBEdit4, DBEdit9, Edit1, Edit2, Edit5});
    else
        WidgetTools::setTabChain({DBEdit3, DBEdit2, DBLookupComboBox1, DBEdit5, DBEdit6, DBEdit7, DBEdit10,
                                  DBLookupComboBox3, DBEdit20, DBLookupComboBox4, DBEdit4, DBEdit9, Edit1, Edit2, Edit5});

    m_firstField = DBEdit3;
    m_saveTarget = entry ? Edit2 : Edit1;
    m_cancelTarget = entry ? Edit5 : Edit1;
    m_newCode = NewCode::Query;
    m_codeQuery = {QStringLiteral("select max(codigo) from TMOVIMENTACAO")};

    DBNavigator1->setMover(
        [this](DBNavigator::Button b) {
            return b == DBNavigator::First || b == DBNavigator::Prior ? m_cursor.hasBefore() : m_cursor.hasAfter();
        },
        [this](DBNavigator::Button b) { navigate(b); });
    N2 = addShortcutItem("N2", QStringLiteral("Anterior"), QKeySequence(Qt::Key_Left), [this] { N2Click(); });
    N3 = addShortcutItem("N3", QStringLiteral("Próximo"), QKeySequence(Qt::Key_Right), [this] { N3Click(); });
    // The pick buttons are captioned with their keys; the keys do what the captions say.
    Produto1 = addButtonShortcut("Produto1", QStringLiteral("Produto"), QKeySequence(Qt::Key_F3), btnProduto);
    Fornecedor1 = addButtonShortcut("Fornecedor1", entry ? QStringLiteral("Fornecedor") : QStringLiteral("Cliente"),
                                    QKeySequence(Qt::Key_F6), btnFornecedor);
    CentroCusto1 =
        addButtonShortcut("CentroCusto1", QStringLiteral("Centro de Custo"), QKeySequence(Qt::Key_F9), btnCentroCusto);
    NovaLinhaNota1 = addShortcutItem("NovaLinhaNota1", QStringLiteral("Novo na mesma nota"),
                                     QKeySequence(Qt::CTRL | Qt::Key_F1), [this] { NovaLinhaNota1Click(); });
    if (GroupBox1)
        GroupBox1->layout()->addWidget(new QLabel(QStringLiteral("Ctrl+F1 para Novo na mesma nota"), GroupBox1));

    connect(btnProduto, &QPushButton::clicked, this, [this] { btnProdutoClick(); });
    connect(btnFornecedor, &QPushButton::clicked, this, [this] { btnFornecedorClick(); });
    connect(btnCentroCusto, &QPushButton::clicked, this, [this] { btnCentroCustoClick(); });
    connect(btnImportarNFe, &QPushButton::clicked, this, [this] { btnImportarNFeClick(); });
    // Whichever way the product was chosen or changed: typed, scanned, listed or picked.
    connect(cache(), &TableCache::fieldChanged, this, [this](int column) {
        if (editing() && column == field("PRODUTO")->index())
            produtoEscolhido();
    });
    // A supplier the user gives stays when a product is chosen afterwards.
    connect(DBEdit8, &QLineEdit::textEdited, this, [this] { m_supplierKept = true; });
    connect(DBLookupComboBox2, &QComboBox::activated, this, [this] { m_supplierKept = true; });
    connect(DBEdit2, &QLineEdit::textChanged, this, [this] { DBEdit2Change(); });
    for (DBEdit *e : {DBEdit5, DBEdit6})
        connect(e, &QLineEdit::textEdited, this, [this] { recalcularTotal(); });
}

Field *TFEntrada::field(const char *name) const { return cache()->fieldByName(QString::fromLatin1(name)); }

// ---------------------------------------------------------------- states

void TFEntrada::navegar()
{
    RegisterWindow::navegar();
    // The arrows walk the movements only while browsing; in a field they move the caret.
    N2->setEnabled(true);
    N3->setEnabled(true);
    btnImportarNFe->setEnabled(true);
    DBNavigator1->updateButtons();
}

void TFEntrada::editar()
{
    N2->setEnabled(false);
    N3->setEnabled(false);
    btnImportarNFe->setEnabled(false); // a movement being typed is saved or cancelled first
    RegisterWindow::editar();
    // A pick button whose register is not part of this program stays off.
    btnProduto->setEnabled(PickWindows::has(QStringLiteral("TFProdutos")));
    btnFornecedor->setEnabled(
        PickWindows::has(m_kind == Kind::Entry ? QStringLiteral("TFFornecedor") : QStringLiteral("TFCliente")));
    btnCentroCusto->setEnabled(PickWindows::has(QStringLiteral("TFCentroCusto")));
}

// ---------------------------------------------------------------- show, navigation

void TFEntrada::FormShow()
{
    DM->TBCENTRO->close();
    DM->TBCENTRO->open();
    // The products, suppliers and clients are not read here: the lists page through the
    // engine, prices and stock are read by key when needed.
    m_cursor.first();
    navegar();
    posicionarProduto();
}

void TFEntrada::navigate(int button)
{
    switch (button) {
    case DBNavigator::First: m_cursor.first(); break;
    case DBNavigator::Prior: m_cursor.prior(); break;
    case DBNavigator::Next: m_cursor.next(); break;
    case DBNavigator::Last: m_cursor.last(); break;
    }
    posicionarProduto();
}

void TFEntrada::N2Click()
{
    if (!DBNavigator1->isEnabled() || !m_cursor.hasBefore())
        return;
    navigate(DBNavigator::Prior);
    DBNavigator1->updateButtons();
}

void TFEntrada::N3Click()
{
    if (!DBNavigator1->isEnabled() || !m_cursor.hasAfter())
        return;
    navigate(DBNavigator::Next);
    DBNavigator1->updateButtons();
}

// The products cache and the stock shown follow the movement shown.
void TFEntrada::posicionarProduto()
{
    atualizarEstoque();
    if (!cache()->isActive() || cache()->recordCount() <= 0 || !DM->TBPRODUTOS->isActive())
        return;
    const QVariant product = field("PRODUTO")->value();
    if (!product.isNull())
        KeyPositions::locate(DM->TBPRODUTOS, kCodigo, product);
}

void TFEntrada::atualizarEstoque()
{
    if (m_kind != Kind::Exit)
        return;
    const bool row = cache()->isActive() && cache()->recordCount() > 0;
    mostrarEstoque(row ? m_posting.product(field("PRODUTO")->value()) : std::nullopt);
}

void TFEntrada::mostrarEstoque(const std::optional<ProductFacts> &product)
{
    if (m_kind != Kind::Exit)
        return;
    txtEstoque->setText(product ? QStringLiteral("Estoque: %1").arg(quantityOf(product->stock, product->unit))
                                : QString());
}

void TFEntrada::DBEdit2Change()
{
    bool ok = false;
    const int code = DBEdit2->text().trimmed().toInt(&ok);
    if (ok && DM->TBPRODUTOS->isActive())
        KeyPositions::locate(DM->TBPRODUTOS, kCodigo, code);
}

bool TFEntrada::locateCode(const QVariant &code)
{
    // Novo's own placeholder: the row alone, one statement instead of three.
    if (const QVariant written = std::exchange(m_placeholderCode, QVariant()); written.isValid() && written == code)
        return m_cursor.loadWritten(code);
    return m_cursor.locate(code);
}

// ---------------------------------------------------------------- New, Change, Cancel

void TFEntrada::btnNovoClick()
{
    m_codeBeforeNew = m_cursor.currentCode();
    m_supplierKept = false;
    RegisterWindow::btnNovoClick();
    atualizarEstoque(); // no product yet: no stock shown
}

// The next line of the invoice just saved: its number, supplier or client, cost centre
// and date come along; the product field waits for the next scan.
void TFEntrada::NovaLinhaNota1Click()
{
    if (!btnNovo->isEnabled())
        return;
    const QVariantMap invoice = m_lastInvoice;
    btnNovoClick();
    if (!editing() || !newRecord())
        return;
    for (auto it = invoice.cbegin(); it != invoice.cend(); ++it)
        cache()->fieldByName(it.key())->setValue(it.value());
    m_supplierKept = !invoice.isEmpty();
    DBEdit2->setFocus(Qt::TabFocusReason);
}

// Written straight to the database, reservation included, in one transaction that also
// reads the next code.
bool TFEntrada::insertPlaceholder(int &code)
{
    const std::optional<int> written = m_posting.reserveNext(code, m_tipo);
    if (written) {
        code = *written;
        m_placeholderCode = code;
    }
    return written.has_value();
}

void TFEntrada::startNewRow()
{
    const QTime now = QTime::currentTime();
    field("DATA")->setValue(QDate::currentDate());
    field("HORARIO")->setValue(QTime(now.hour(), now.minute()));
}

void TFEntrada::btnAlterarClick()
{
    if (cache()->recordCount() <= 0)
        return;
    if (const auto effect = currentEffect())
        m_before = *effect;
    m_supplierKept = false; // a product changed brings its own supplier
    RegisterWindow::btnAlterarClick();
}

void TFEntrada::afterCancel()
{
    if (newRecord() && (m_codeBeforeNew.isNull() || !m_cursor.locate(m_codeBeforeNew)))
        m_cursor.last();
    posicionarProduto();
}

// Whatever a window put in the row is taken as the stored movement's effect.
std::optional<MovementEffect> TFEntrada::currentEffect() const
{
    if (!cache()->isActive() || cache()->recordCount() <= 0)
        return std::nullopt;
    return MovementEffect{field("PRODUTO")->value(), field("QUANTIDADE")->value(), field("TIPO")->asString()};
}

// ---------------------------------------------------------------- prices and total

// A product chosen or changed brings its price and, to an entry without a supplier of
// the user's, its supplier. Only a change of the product's value calls this: passing
// through the product fields, as Alterar does, keeps the stored price and supplier.
void TFEntrada::produtoEscolhido()
{
    const auto product = m_posting.product(field("PRODUTO")->value());
    mostrarEstoque(product);
    if (!product)
        return;
    if (m_kind == Kind::Entry && field("TIPO")->asString() == QLatin1String("ENTRADA") && !m_supplierKept &&
        !product->supplier.isNull())
        field("FORNECEDOR")->setValue(product->supplier);
    field("PRECO_UNITARIO")->setValue(m_kind == Kind::Entry ? product->purchasePrice : product->salePrice);
    recalcularTotal();
}

// The total follows the quantity and the unit price as they are typed.
void TFEntrada::recalcularTotal()
{
    const DataSetState s = cache()->state();
    if (s != DataSetState::Edit && s != DataSetState::Insert)
        return;
    auto typed = [](DBEdit *e) -> std::optional<double> {
        if (!e->isDirty())
            return e->field() ? e->field()->asFloat() : 0.0;
        try {
            return e->field()->parse(e->text()).toDouble();
        } catch (const DataError &) {
            return std::nullopt; // half-typed: the total waits
        }
    };
    const auto quantity = typed(DBEdit5), price = typed(DBEdit6);
    if (quantity && price)
        field("PRECO_TOTAL")->setValue(Formats::cents(*price * *quantity));
}

// Enter in the product field (a scanner ends a barcode with it): the product is taken
// and the quantity is next; an unknown code or barcode is said and the field keeps it.
bool TFEntrada::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBEdit2 && event->type() == QEvent::KeyPress && editing()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (!confirmarProduto())
                return true;
            if (field("PRODUTO")->value().isNull())
                FieldKeys::focusNext(DBEdit2); // none yet: the product list
            else
                DBEdit5->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return RegisterWindow::eventFilter(watched, event);
}

bool TFEntrada::confirmarProduto()
{
    try {
        // The product's list text and its price and supplier, read in the connection's
        // standing read transaction. Nothing typed (Save after Enter) reads nothing.
        if (DBEdit2->isDirty())
            DBEdit2->updateRecord();
    } catch (const DataError &e) {
        Dialogs::instance().information(this, e.message());
        DBEdit2->setFocus();
        DBEdit2->selectAll(); // the next scan replaces it
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- Save

// Only a change that moves the stock towards a limit asks: an entry that lowers the stock
// (a smaller quantity on Alterar) asks nothing, nor an exit that raises it. An empty limit
// is no limit. Going below zero is asked on its own, before the minimum.
bool TFEntrada::confirmarEstoque(const ProductFacts &product, const QString &type, double delta, double quantity)
{
    const double newStock = product.stock + delta;
    Dialogs &dialogs = Dialogs::instance();
    // The warning, then the numbers, then the question on a line of its own.
    auto passingLimit = [&](const QString &warning, const QString &limitName, double limit, const QString &question) {
        return dialogs.question(this, QStringLiteral("%1: o estoque de %2 ficará em %3 e o %4 é %5.\r%6")
                                          .arg(warning, product.description, quantityOf(newStock, product.unit),
                                               limitName, quantityOf(limit, product.unit), question));
    };
    if (type == QLatin1String("SAIDA") && delta < 0) {
        if (newStock < 0) // what there is for this exit: the stock without it
            return dialogs.question(this, QStringLiteral("Estoque insuficiente: há %1 de %2 e a saída é de %3. "
                                                         "Confirma a saída mesmo assim?")
                                              .arg(quantityOf(newStock + quantity, product.unit), product.description,
                                                   Formats::number(quantity)));
        if (product.minimum && *product.minimum > newStock)
            return passingLimit(QStringLiteral("Caso Confirme esta Saída você estará indo abaixo do estoque mínimo para "
                                               "este produto"),
                                QStringLiteral("mínimo"), *product.minimum,
                                QStringLiteral("Você confirma esta saída de produto mesmo assim?"));
    }
    if (type == QLatin1String("ENTRADA") && delta > 0 && product.maximum && *product.maximum < newStock)
        return passingLimit(QStringLiteral("Caso Confirme esta Entrada você estará ultrapassando o estoque máximo "
                                           "para este produto"),
                            QStringLiteral("máximo"), *product.maximum,
                            QStringLiteral("Você confirma esta entrada de produto mesmo assim?"));
    return true;
}

void TFEntrada::recusar(const QString &message, QWidget *fieldWidget)
{
    Dialogs::instance().information(this, message);
    fieldWidget->setFocus();
}

void TFEntrada::btnSalvarClick()
{
    if (!confirmarProduto() || !storeTypedValues())
        return;
    if (m_saveTarget)
        m_saveTarget->setFocus();

    const QVariant productCode = field("PRODUTO")->value();
    using Register = MovementLookup::Register;
    const struct {
        Register kind;
        QString column;
        QWidget *edit;
    } references[] = {{m_kind == Kind::Entry ? Register::Supplier : Register::Client, m_partnerColumn,
                       m_kind == Kind::Entry ? DBEdit8 : DBEdit10},
                      {Register::CostCentre, QStringLiteral("CENTRO_CUSTO"), DBEdit20}};
    std::optional<ProductFacts> product;
    bool referenceFound[std::size(references)] = {};
    // As committed now, in the connection's standing read transaction: no transaction of their own.
    product = m_posting.product(productCode);
    for (size_t i = 0; i < std::size(references); ++i) {
        const QVariant code = cache()->fieldByName(references[i].column)->value();
        referenceFound[i] = code.isNull() || m_lookup.exists(references[i].kind, code);
    }
    if (!product)
        return recusar(QStringLiteral("Produto não localizado! Por Favor informe um produto!"), DBEdit2);
    mostrarEstoque(product); // the stock as it is now, also for the question below
    const double quantity = field("QUANTIDADE")->asFloat();
    if (quantity == 0)
        return recusar(QStringLiteral("Informe uma quantidade diferente de zero!"), DBEdit5);
    if (field("DATA")->value().isNull())
        return recusar(QStringLiteral("Informe a data da movimentação!"), DBEdit4);
    for (size_t i = 0; i < std::size(references); ++i)
        if (!referenceFound[i])
            return recusar(MovementLookup::notFoundMessage(references[i].kind,
                                                           cache()->fieldByName(references[i].column)->value()),
                           references[i].edit);
    // Stored in cents: a fraction of a cent cannot be paid, and the reports' totals are
    // sums of what is stored.
    field("PRECO_TOTAL")->setValue(Formats::cents(field("PRECO_UNITARIO")->asFloat() * quantity));

    // The rule of the movement's own type, whichever window shows it.
    const QString type = field("TIPO")->asString();
    const MovementEffect after{productCode, quantity, type};
    const MovementEffect before = newRecord() ? MovementEffect{QVariant(), QVariant(), type} : m_before;
    const std::vector<StockChange> changes =
        StockPosting::changes(newRecord() ? std::nullopt : std::optional(before), after);
    for (const StockChange &c : changes)
        if (c.product.toInt() == product->code.toInt() && !confirmarEstoque(*product, type, c.delta, quantity)) {
            // "Não": back to the quantity, everything typed still there.
            DBEdit5->setFocus(Qt::TabFocusReason);
            DBEdit5->selectAll();
            return;
        }

    QVariantMap columns;
    columns.insert(kCodigo, field("CODIGO")->value());
    for (const char *column : kWrittenColumns)
        columns.insert(QString::fromLatin1(column), field(column)->value());
    switch (m_posting.save(columns, before, changes, newRecord())) {
    case StockPosting::Result::Written:
        break;
    case StockPosting::Result::ProductMissing:
        Dialogs::instance().information(this, QStringLiteral("Produto não localizado! Por Favor informe um produto!"));
        DBEdit2->setFocus();
        return;
    case StockPosting::Result::ProductBusy: // nothing written; the typing stays for another try
        Dialogs::instance().information(
            this, QStringLiteral("O produto está sendo alterado em outra estação. Tente novamente."));
        return;
    case StockPosting::Result::MovementChanged:
        cache()->cancel();
        m_cursor.reload();
        navegar();
        posicionarProduto();
        Dialogs::instance().information(
            this, QStringLiteral("Esta movimentação foi alterada ou excluída em outra estação enquanto era editada; "
                                 "nada foi gravado. A movimentação foi lida de novo do banco de dados."));
        return;
    }
    m_lastInvoice.clear();
    for (const QString &column : {QStringLiteral("NOTA_COMPRA"), m_partnerColumn, QStringLiteral("CENTRO_CUSTO"),
                                  QStringLiteral("DATA")})
        m_lastInvoice.insert(column, cache()->fieldByName(column)->value());
    // Only what changed is read again: the movement (still the cursor's) and its products.
    // The fields show the saved row once, not the row as it was before the edit first.
    cache()->tellOnceAfter([this] {
        cache()->cancel();
        m_cursor.reload();
    });
    for (const StockChange &c : changes)
        refreshProduct(c.product);
    navegar();
    posicionarProduto();
}

// The products cache gets the stock the database now holds for this one product.
void TFEntrada::refreshProduct(const QVariant &code)
{
    TableCache *products = DM->TBPRODUTOS;
    if (code.isNull() || !products->isActive() || products->state() != DataSetState::Browse)
        return;
    products->reloadRow({code});
}

// ---------------------------------------------------------------- Delete

void TFEntrada::btnExcluirClick()
{
    if (cache()->recordCount() <= 0)
        return;
    if (!Dialogs::instance().question(this, QStringLiteral("Você realmente deseja excluir o registro?")))
        return;
    const auto effect = currentEffect();
    const QVariant code = field("CODIGO")->value();
    const StockPosting::Result result = m_posting.remove(code, *effect);
    if (result == StockPosting::Result::ProductBusy) {
        Dialogs::instance().information(
            this, QStringLiteral("O produto está sendo alterado em outra estação. Tente novamente."));
        return;
    }
    m_cursor.reload(); // the next movement, else the one before, else none
    if (result == StockPosting::Result::Written)
        refreshProduct(effect->product);
    else
        Dialogs::instance().information(
            this, QStringLiteral("Esta movimentação foi alterada ou excluída em outra estação; nada foi excluído. "
                                 "A movimentação foi lida de novo do banco de dados."));
    updateRowButtons();
    DBNavigator1->updateButtons();
    posicionarProduto();
}

// ---------------------------------------------------------------- other windows

void TFEntrada::btnConsultarClick()
{
    Session::instance().queryType =
        m_kind == Kind::Entry ? Session::QueryType::Entries : Session::QueryType::Exits;
    auto *query = new TFConsultaMovimentacoes(this);
    query->setPositioner([this](const QVariant &code) { return m_cursor.locate(code); });
    Dialogs::instance().showModal(query);
    query->deleteLater();
    navegar();
    posicionarProduto();
}

void TFEntrada::btnProdutoClick()
{
    if (!editing())
        return;
    Session &s = Session::instance();
    s.pickMode = true;
    s.productPick = true;
    bool picked = false;
    if (QWidget *products = PickWindows::create(QStringLiteral("TFProdutos"), this)) {
        Dialogs::instance().showModal(products);
        picked = PickWindows::picked(products);
        products->deleteLater();
    }
    s.productPick = false;
    // Closed without a choice: the field keeps what it had.
    if (picked)
        field("PRODUTO")->setValue(s.pickedProduct);
}

void TFEntrada::btnFornecedorClick()
{
    if (!editing())
        return;
    const bool entry = m_kind == Kind::Entry;
    Session::instance().pickMode = true;
    QWidget *w = PickWindows::create(entry ? QStringLiteral("TFFornecedor") : QStringLiteral("TFCliente"), this);
    if (!w)
        return;
    Dialogs::instance().showModal(w);
    const bool picked = PickWindows::picked(w);
    w->deleteLater();
    TableCache *partners = entry ? DM->TBFORNECEDOR : DM->TBCLIENTE;
    // Closed without a choice: the field keeps what it had, not the row left current.
    if (!picked || !partners->isActive() || partners->recNo() < 0)
        return;
    cache()->fieldByName(m_partnerColumn)->setValue(partners->fieldByName(kCodigo)->value());
    m_supplierKept = true;
}

void TFEntrada::btnCentroCustoClick()
{
    if (!editing())
        return;
    if (QWidget *w = PickWindows::create(QStringLiteral("TFCentroCusto"), this)) {
        Dialogs::instance().showModal(w);
        w->deleteLater();
    }
}

// The invoice's entries are new movements of this type: the window shows the last one.
void TFEntrada::btnImportarNFeClick()
{
    if (editing() || !invoiceImport())
        return;
    if (invoiceImport()(this) <= 0)
        return;
    if (DM->TBPRODUTOS->isActive() && DM->TBPRODUTOS->state() == DataSetState::Browse) {
        DM->TBPRODUTOS->close(); // new products and new stock
        DM->TBPRODUTOS->open();
    }
    m_cursor.last();
    navegar();
    posicionarProduto();
}
