#include "UProdutos.h"
#include "CacheView.h"
#include "Command.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBImage.h"
#include "DBLookupComboBox.h"
#include "DBMemo.h"
#include "DBNavigator.h"
#include "Dialogs.h"
#include "FieldKeys.h"
#include "FilterExpression.h"
#include "Formats.h"
#include "Session.h"
#include "TableCache.h"
#include "UDM.h"
#include "UFornecedor.h"
#include "UGrupo.h"
#include "USubGrupo.h"
#include "UpperCase.h"
#include "WidgetTools.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>

namespace {

const QString kCodigo = QStringLiteral("CODIGO");

} // namespace

TFProdutos::TFProdutos(QWidget *parent)
    : RegisterWindow(parent, DM->TBPRODUTOS, DM->DSPRODUTOS),
      QMovimentacao(QStringLiteral("TBMovimentacao"), {QStringLiteral("SELECT TMOVIMENTACAO.CODIGO FROM TMOVIMENTACAO"),
                                                       QStringLiteral("WHERE TMOVIMENTACAO.PRODUTO = :produto")}),
      m_subgroups(new CacheView(DM->TBSUBGRUPO, this))
{
    m_subgroups->setOrder(QStringLiteral("DESCRICAO"));
    setWindowTitle(QStringLiteral("Cadastro de Produtos"));
    setWindowSize(690, 600, 12);
    moveLegendToPanel();

    buildFields();
    buildList();

    m_firstField = DBEdit2;
    m_saveTarget = Edit1;
    m_sortField = QStringLiteral("DESCRICAO");
    m_readByPages = true;
    m_newCode = NewCode::Query;
    m_codeQuery = {QStringLiteral("select max(codigo) from TPRODUTO")};
    m_listInEditing = ListInEditing::OneTabAtATime;
    m_listFocus = txtDescricao;
    m_gridEnterChooses = true;

    Fornecedor1 =
        addButtonShortcut("Fornecedor1", QStringLiteral("Fornecedor"), QKeySequence(Qt::Key_F3), btnFornecedor);
    Grupo1 = addButtonShortcut("Grupo1", QStringLiteral("Grupo"), QKeySequence(Qt::Key_F6), btnGrupo);
    Subgrupo1 = addButtonShortcut("Subgrupo1", QStringLiteral("Subgrupo"), QKeySequence(Qt::Key_F7), btnSubgrupo);
    // F9 acts like a click on the photo, as its label announces.
    Foto1 = addShortcutItem("Foto1", QStringLiteral("Foto"), QKeySequence(Qt::Key_F9), [this] { DBImage1Click(); });

    connect(btnFornecedor, &QPushButton::clicked, this, [this] { btnFornecedorClick(); });
    connect(btnGrupo, &QPushButton::clicked, this, [this] { btnGrupoClick(); });
    connect(btnSubgrupo, &QPushButton::clicked, this, [this] { btnSubgrupoClick(); });
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this] { DBLookupComboBox1Click(); });
    connect(DBImage1, &DBImage::clicked, this, [this] { DBImage1Click(); });
    connect(DBNavigator1, &DBNavigator::clicked, this, [this] { atualizar_totais(); });
}

TFProdutos::~TFProdutos() = default;

// ---------------------------------------------------------------- building

QPushButton *TFProdutos::keyButton(const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, fieldsArea());
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setFixedSize(30, 24);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(hint);
    return b;
}

// A code field, the list showing the same column by description, and its button.
QWidget *TFProdutos::lookupRow(DBEdit *code, DBLookupComboBox *list, QPushButton *button)
{
    auto *row = new QWidget(fieldsArea());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    code->setParent(row);
    list->setParent(row);
    button->setParent(row);
    code->setFixedWidth(50);
    layout->addWidget(code);
    layout->addWidget(list, 1);
    layout->addWidget(button);
    return row;
}

void TFProdutos::buildFields()
{
    QGridLayout *form = fourColumnGrid();

    DBEdit1 = newEdit("DBEdit1", kCodigo, 80);
    DBEdit2 = newEdit("DBEdit2", QStringLiteral("CODIGOBARRAS"));
    DBEdit3 = newEdit("DBEdit3", QStringLiteral("DESCRICAO"));
    DBEdit11 = newEdit("DBEdit11", QStringLiteral("UNIDADE"));
    DBEdit4 = newEdit("DBEdit4", QStringLiteral("REFERENCIA"));
    DBEdit10 = newEdit("DBEdit10", QStringLiteral("ESTOQUEATUAL"));
    DBEdit6 = newEdit("DBEdit6", QStringLiteral("ESTOQUE_MINIMO"));
    DBEdit7 = newEdit("DBEdit7", QStringLiteral("ESTOQUE_MAXIMO"));
    DBEdit8 = newEdit("DBEdit8", QStringLiteral("PRECO_COMPRA"));
    DBEdit9 = newEdit("DBEdit9", QStringLiteral("PRECO_VENDA"));
    DBEdit12 = newEdit("DBEdit12", QStringLiteral("FORNECEDOR"));
    DBEdit14 = newEdit("DBEdit14", QStringLiteral("POS_PRATELEIRA"));
    DBEdit13 = newEdit("DBEdit13", QStringLiteral("GRUPO"));
    DBEdit5 = newEdit("DBEdit5", QStringLiteral("SUBGRUPO"));

    auto lookup = [this](const char *name, const QString &column, DataSource *list) {
        auto *l = new DBLookupComboBox(fieldsArea());
        l->setObjectName(QString::fromLatin1(name));
        l->setDataSource(DM->DSPRODUTOS, column);
        if (list)
            l->setListSource(list, kCodigo, QStringLiteral("DESCRICAO"));
        return l;
    };
    DBLookupComboBox2 = lookup("DBLookupComboBox2", QStringLiteral("FORNECEDOR"), DM->DSFORNECEDOR);
    DBLookupComboBox1 = lookup("DBLookupComboBox1", QStringLiteral("GRUPO"), DM->DSGRUPO);
    DBLookupComboBox3 = lookup("DBLookupComboBox3", QStringLiteral("SUBGRUPO"), nullptr);
    DBLookupComboBox3->setListView(m_subgroups, kCodigo, QStringLiteral("DESCRICAO"));
    btnFornecedor = keyButton("btnFornecedor", QStringLiteral("F3"), QStringLiteral("Consulta de Fornecedores"));
    btnGrupo = keyButton("btnGrupo", QStringLiteral("F6"), QStringLiteral("Consulta de Grupos"));
    btnSubgrupo = keyButton("btnSubgrupo", QStringLiteral("F7"), QStringLiteral("Consulta de Subgrupos"));

    DBMemo1 = new DBMemo(fieldsArea());
    DBMemo1->setObjectName("DBMemo1");
    DBMemo1->setDataSource(DM->DSPRODUTOS, QStringLiteral("OBS"));
    DBMemo1->setFixedHeight(60);
    DBImage1 = new DBImage(fieldsArea());
    DBImage1->setObjectName("DBImage1");
    DBImage1->setDataSource(m_photo.source(), QStringLiteral("FOTO"));
    DBImage1->setFixedSize(150, 150);
    DBImage1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // the layout keeps all of it
    DBImage1->setCursor(Qt::PointingHandCursor);
    auto total = [this](const char *name) {
        auto *e = new QLineEdit(fieldsArea());
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setEnabled(false);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    txtTotalEstoqueCompra = total("txtTotalEstoqueCompra");
    txtTotalEstoqueVenda = total("txtTotalEstoqueVenda");

    // Four columns; the photo takes the lower right corner.
    addLabelled(form, QStringLiteral("CODIGO"), DBEdit1, 0, 0);
    addLabelled(form, QStringLiteral("CODIGO DE BARRAS"), DBEdit2, 0, 1, 3);
    addLabelled(form, QStringLiteral("DESCRIÇÃO"), DBEdit3, 2, 0, 3);
    addLabelled(form, QStringLiteral("UNIDADE"), DBEdit11, 2, 3);
    addLabelled(form, QStringLiteral("REFERÊNCIA"), DBEdit4, 4, 0, 3);
    addLabelled(form, QStringLiteral("ESTOQUE ATUAL"), DBEdit10, 4, 3);
    addLabelled(form, QStringLiteral("ESTOQUE MÍNIMO"), DBEdit6, 6, 0);
    addLabelled(form, QStringLiteral("ESTOQUE MÁXIMO"), DBEdit7, 6, 1);
    addLabelled(form, QStringLiteral("PREÇO DE COMPRA"), DBEdit8, 6, 2);
    addLabelled(form, QStringLiteral("PREÇO DE VENDA"), DBEdit9, 6, 3);
    addLabelled(form, QStringLiteral("FORNECEDOR"), lookupRow(DBEdit12, DBLookupComboBox2, btnFornecedor), 8, 0, 3);
    addLabelled(form, QStringLiteral("POSIÇÃO NA PRATELEIRA"), DBEdit14, 8, 3);
    addLabelled(form, QStringLiteral("GRUPO"), lookupRow(DBEdit13, DBLookupComboBox1, btnGrupo), 10, 0, 2);
    addLabelled(form, QStringLiteral("SUBGRUPO"), lookupRow(DBEdit5, DBLookupComboBox3, btnSubgrupo), 10, 2, 2);
    addLabelled(form, QStringLiteral("OBSERVAÇÃO"), DBMemo1, 12, 0, 2);
    addLabelled(form, QStringLiteral("TOTAL ESTOQUE(COMPRA)"), txtTotalEstoqueCompra, 14, 0, 2);
    addLabelled(form, QStringLiteral("TOTAL ESTOQUE(VENDA)"), txtTotalEstoqueVenda, 16, 0, 2);
    form->addWidget(new QLabel(QStringLiteral("FOTO ( F9 )"), fieldsArea()), 12, 2, 1, 2);
    form->addWidget(DBImage1, 13, 2, 5, 2, Qt::AlignLeft | Qt::AlignTop);

    addCodeField(DBEdit1);
    for (DBEdit *e : {DBEdit2, DBEdit3, DBEdit11, DBEdit4, DBEdit10, DBEdit6, DBEdit7, DBEdit8, DBEdit9, DBEdit12})
        addField(e);
    addField(DBLookupComboBox2, Highlight);
    addField(DBEdit14);
    addField(DBEdit13);
    addField(DBLookupComboBox1, Highlight);
    addField(DBEdit5);
    addField(DBLookupComboBox3, Highlight);
    addField(DBMemo1, Highlight);
    // In the lists Enter moves on and Backspace back.
    for (DBLookupComboBox *l : {DBLookupComboBox2, DBLookupComboBox1, DBLookupComboBox3})
        FieldKeys::install(l, FieldKeys::BackspaceMovesBack);
    WidgetTools::setTabChain({DBEdit2, DBEdit3, DBEdit11, DBEdit4, DBEdit10, DBEdit6, DBEdit7, DBEdit8, DBEdit9,
                              DBEdit12, DBLookupComboBox2, DBEdit14, DBEdit13, DBLookupComboBox1, DBEdit5,
                              DBLookupComboBox3, DBMemo1, Edit1});
}

void TFProdutos::buildList()
{
    txtDescricao = addListSearchBox(QStringLiteral("DESCRIÇÃO: "), "txtDescricao", QStringLiteral("DESCRICAO"));
    UpperCase::apply(txtDescricao, true);
    txtDescricao->installEventFilter(this);
    connect(txtDescricao, &QLineEdit::textChanged, this, [this] { txtDescricaoChange(); });

    addListColumn(kCodigo, QStringLiteral("CÓD"), 45);
    addListColumn(QStringLiteral("DESCRICAO"), QStringLiteral("DESCRIÇÃO"), 205);
    addListColumn(QStringLiteral("ESTOQUEATUAL"), QStringLiteral("ESTOQ. ATUAL"), 85);
    addListColumn(QStringLiteral("ESTOQUE_MINIMO"), QStringLiteral("ESTOQ. MÍN."), 80);
    addListColumn(QStringLiteral("ESTOQUE_MAXIMO"), QStringLiteral("ESTOQ. MÁX."), 80);
    addListColumn(QStringLiteral("PRECO_COMPRA"), QStringLiteral("PR. COMPRA"), 80);
    addListColumn(QStringLiteral("PRECO_VENDA"), QStringLiteral("PR. VENDA"));
}

// In the search box Enter or Down goes to the list.
bool TFProdutos::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtDescricao && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
            DBGrid1->setFocus();
            return true;
        }
    }
    return RegisterWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- states

QVariant TFProdutos::currentCode() const
{
    TableCache *c = cache();
    return c->isActive() && (c->recNo() >= 0 || c->state() != DataSetState::Browse)
               ? c->fieldByName(kCodigo)->value()
               : QVariant();
}

void TFProdutos::reloadPhoto()
{
    m_photo.reload(currentCode());
}

void TFProdutos::FormShow()
{
    for (TableCache *list : {DM->TBGRUPO, DM->TBSUBGRUPO, DM->TBFORNECEDOR}) {
        list->open();
        DM->OrdenarDataSet(list, QStringLiteral("DESCRICAO"));
    }
    // Products: opened and sorted, browsing state (with the totals), the list alone when
    // the opener chose it.
    RegisterWindow::FormShow();
}

void TFProdutos::navegar()
{
    RegisterWindow::navegar(); // the record tab alone
    WidgetTools::setEnabled({btnGrupo, btnSubgrupo, btnFornecedor}, false);
    atualizar_totais(); // and the photo
}

void TFProdutos::editar()
{
    RegisterWindow::editar(); // the record tab alone, focus on the barcode
    // The stock is typed once, for a new product; afterwards only movements change it.
    DBEdit10->setEnabled(newRecord());
    WidgetTools::setEnabled({btnGrupo, btnSubgrupo, btnFornecedor}, true);
    reloadPhoto();
}

void TFProdutos::btnNovoClick()
{
    m_photo.dropHeld();
    cache()->setFiltered(false);
    RegisterWindow::btnNovoClick();
}

void TFProdutos::btnAlterarClick()
{
    filterOffKeepingRow(); // the product chosen in the list is the one changed
    RegisterWindow::btnAlterarClick();
}

// ---------------------------------------------------------------- save, cancel, delete

bool TFProdutos::beforeSave()
{
    if (!codigoDeBarrasLivre())
        return false;
    filterOffKeepingRow();
    // The opening stock is the stock typed for the new product, kept for checking the
    // current stock against the movements later.
    if (newRecord())
        cache()->fieldByName(QStringLiteral("ESTOQUEINICIAL"))
            ->setValue(cache()->fieldByName(QStringLiteral("ESTOQUEATUAL"))->value());
    return true;
}

// A barcode names one product: the movement windows take a scanned barcode for its
// product. One already given to another product is refused, naming that product.
bool TFProdutos::codigoDeBarrasLivre()
{
    const QString barcode = cache()->fieldByName(QStringLiteral("CODIGOBARRAS"))->asString().trimmed();
    if (barcode.isEmpty())
        return true;
    Query other(connection(), {QStringLiteral("SELECT FIRST 1 CODIGO, DESCRICAO FROM TPRODUTO"),
                               QStringLiteral("WHERE CODIGOBARRAS = :barras AND CODIGO <> :codigo ORDER BY CODIGO")});
    other.setParam(QStringLiteral("barras"), barcode);
    other.setParam(QStringLiteral("codigo"), currentCode());
    QSqlQuery r = other.exec();
    if (!r.next())
        return true;
    Dialogs::instance().information(
        this, QStringLiteral("O código de barras %1 já está cadastrado no produto %2 (%3)!")
                  .arg(barcode, r.value(0).toString(), r.value(1).toString()));
    DBEdit2->setFocus();
    DBEdit2->selectAll(); // a scan of the right barcode replaces it
    return false;
}

// A new product and the photo chosen for it are stored together or not at all.
void TFProdutos::writeRow()
{
    if (!newRecord() || !m_photo.holding()) {
        RegisterWindow::writeRow();
        return;
    }
    cache()->post();
    try {
        applyChanges([this](Transaction &t) { m_photo.writeHeld(t); });
    } catch (...) {
        m_photo.dropHeld(); // the product was not stored: its photo goes with it
        reloadPhoto();
        throw;
    }
    m_photo.dropHeld();
}

void TFProdutos::afterCancel()
{
    m_photo.dropHeld();
}

bool TFProdutos::deleteAllowed()
{
    if (QMovimentacao.exists(QStringLiteral("produto"), currentCode()))
        return refuseDelete(
            QStringLiteral("Este produto está ligado a movimentações de entrada e/ou saídas no estoque!"));
    return true;
}

void TFProdutos::btnExcluirClick()
{
    RegisterWindow::btnExcluirClick();
    updateRowButtons(); // also after No or a refusal
    atualizar_totais();
}

void TFProdutos::FormClose()
{
    RegisterWindow::FormClose();
    filterOffKeepingRow();
}

// ---------------------------------------------------------------- totals and photo

void TFProdutos::atualizar_totais()
{
    TableCache *p = cache();
    const bool any = p->isActive() && (p->recNo() >= 0 || p->state() != DataSetState::Browse);
    const double stock = any ? p->fieldByName(QStringLiteral("ESTOQUEATUAL"))->asFloat() : 0;
    const double purchase = any ? p->fieldByName(QStringLiteral("PRECO_COMPRA"))->asFloat() : 0;
    const double sale = any ? p->fieldByName(QStringLiteral("PRECO_VENDA"))->asFloat() : 0;
    txtTotalEstoqueCompra->setText(Formats::currency(stock * purchase));
    txtTotalEstoqueVenda->setText(Formats::currency(stock * sale));
    reloadPhoto();
}

void TFProdutos::DBImage1Click()
{
    if (btnNovo->isEnabled())
        return; // only while a product is being edited
    const std::optional<QByteArray> bytes = choosePictureFile();
    if (!bytes)
        return;
    if (!Dialogs::instance().question(this,
                                      QStringLiteral("Você realmente deseja salvar esta imagem em seu banco de dados?")))
        return;
    const QVariant code = currentCode();
    if (newRecord()) {
        m_photo.hold(code, *bytes); // stored with the product by Save
        return;
    }
    if (!m_photo.store(code, *bytes))
        Dialogs::instance().information(
            this, QStringLiteral("O produto não está mais gravado no banco de dados; a foto não foi gravada."));
}

// ---------------------------------------------------------------- list and search

bool TFProdutos::IsNumeric(const QString &text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Filters the products by one expression and tells whether any is left. The expression
// replaces the one in force directly: listing every product in between would only cost.
bool TFProdutos::filterFinds(const QString &expression)
{
    TableCache *p = cache();
    p->setFilter(expression);
    p->setFiltered(true);
    return p->recordCount() > 0;
}

// Description anywhere, then barcode, then reference anywhere, then code; the first that
// finds a product stays. An emptied box leaves the list as it was.
void TFProdutos::txtDescricaoChange()
{
    const QString text = txtDescricao->text();
    if (text.isEmpty() || !cache()->isActive())
        return;
    const QString anywhere = FilterExpression::quoted(u'%' + text + u'%');
    const QString exactly = FilterExpression::quoted(text);
    QStringList steps = {QStringLiteral("DESCRICAO LIKE (%1)").arg(anywhere),
                         QStringLiteral("CODIGOBARRAS = (%1)").arg(exactly),
                         QStringLiteral("REFERENCIA LIKE (%1)").arg(anywhere)};
    const bool numeric = IsNumeric(text);
    if (numeric)
        steps << QStringLiteral("CODIGO = (%1)").arg(exactly);
    // Which step finds something is decided in one pass over the products; the list is
    // filtered once, by that step.
    const int found = cache()->firstMatchingFilter(steps);
    if (found >= 0 || !numeric) {
        filterFinds(steps[found >= 0 ? found : 2]); // else the reference filter stays: the list is empty
        return;
    }
    cache()->setFiltered(false); // no match of any kind: every product
    cache()->setFilter(steps.last());
}

void TFProdutos::TabSheet1Exit()
{
    txtDescricao->clear();
}

void TFProdutos::TabSheet1Show()
{
    filterOffKeepingRow();
    reloadPhoto();
}

void TFProdutos::chooseFromList()
{
    const QVariant code = currentCode();
    if (Session::instance().productPick) {
        Session::instance().pickedProduct = code.toInt();
        closePicked();
        return;
    }
    showRecordTab();
    filterOffKeepingRow();
    cache()->locate(kCodigo, code);
    atualizar_totais(); // and the photo
}

// ---------------------------------------------------------------- quick-add windows

void TFProdutos::btnFornecedorClick()
{
    if (!editing())
        return;
    Session::instance().pickMode = true;
    auto *suppliers = new TFFornecedor(this);
    showOnListTab(suppliers);
    // A supplier picked there becomes the product's supplier, as the entry window does.
    if (suppliers->picked() && DM->TBFORNECEDOR->recNo() >= 0)
        cache()->fieldByName(QStringLiteral("FORNECEDOR"))
            ->setValue(DM->TBFORNECEDOR->fieldByName(kCodigo)->value());
}

void TFProdutos::btnGrupoClick()
{
    if (editing())
        showOnListTab(new TFGrupo(this));
}

void TFProdutos::btnSubgrupoClick()
{
    if (editing())
        showOnListTab(new TFSubGrupo(this));
}

// A group chosen in the list: the subgroup list offers only that group's subgroups. The
// restriction is the list's own, so the subgroups window and every other list of
// TBSUBGRUPO keep all their rows.
void TFProdutos::DBLookupComboBox1Click()
{
    const QVariant group = cache()->fieldByName(QStringLiteral("GRUPO"))->value();
    m_subgroups->setFilter(group.isNull() ? QStringLiteral("GRUPO IS NULL")
                                          : QStringLiteral("GRUPO = %1").arg(FilterExpression::quoted(group.toString())));
    m_subgroups->setFiltered(true);
}
