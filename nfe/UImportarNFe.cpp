/*
 * Shows one import plan for review and lets the user settle each item before posting. setPlan
 * copies the plan and fills the labels and the grid. Each later change, whether a factor typed in
 * the grid, a picked product or a new product, edits one row of m_plan.items and redraws only that
 * row through mostrarItem. m_filling keeps the grid's cellChanged signal from treating those
 * redraws as user edits. btnLancarClick refuses while the supplier or any item is unresolved, then
 * posts the whole plan and records success in m_posted for the caller.
 */
#include "UImportarNFe.h"
#include "DataError.h"
#include "Dialogs.h"
#include "Formats.h"
#include "PickWindows.h"
#include "Session.h"
#include "UDM.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A new product takes precedence over whatever match the item had; the text fills the SITUAÇÃO
// column.
QString situacao(const NfeItemPlan &p)
{
    if (p.newProduct)
        return QStringLiteral("novo produto");
    switch (p.match) {
    case NfeItemPlan::Match::Barcode: return QStringLiteral("código de barras");
    case NfeItemPlan::Match::Link: return QStringLiteral("código do fornecedor");
    case NfeItemPlan::Match::Chosen: return QStringLiteral("vinculado agora");
    case NfeItemPlan::Match::None: break;
    }
    return QStringLiteral("sem correspondência");
}

} // namespace

// The dialog holds its own NfeImport on DM's connection, used for product names and the final
// post.
TFImportarNFe::TFImportarNFe(QWidget *owner) : QDialog(owner), m_import(DM->SQLConnection1)
{
    setWindowTitle(QStringLiteral("Importar NF-e"));
    criarControles();
}

void TFImportarNFe::criarControles()
{
    resize(1180, 600);
    auto *layout = new QVBoxLayout(this);
    txtNota = new QLabel(this);
    txtNota->setObjectName(QStringLiteral("txtNota"));
    txtFornecedor = new QLabel(this);
    txtFornecedor->setObjectName(QStringLiteral("txtFornecedor"));
    txtFornecedor->setTextFormat(Qt::PlainText);
    chkCadastrarFornecedor = new QCheckBox(QStringLiteral("Cadastrar o fornecedor com os dados da NF-e"), this);
    chkCadastrarFornecedor->setObjectName(QStringLiteral("chkCadastrarFornecedor"));
    // The box writes straight into the plan, so btnLancarClick reads m_plan.registerSupplier, not
    // the widget.
    connect(chkCadastrarFornecedor, &QCheckBox::toggled, this, [this](bool on) { m_plan.registerSupplier = on; });

    // Column count and positions come from the Column enum, so the header labels must stay in its
    // order.
    gridItens = new QTableWidget(0, ColumnCount, this);
    gridItens->setObjectName(QStringLiteral("gridItens"));
    gridItens->setHorizontalHeaderLabels({QStringLiteral("ITEM"), QStringLiteral("CÓD. FORNECEDOR"),
                                          QStringLiteral("DESCRIÇÃO NA NOTA"), QStringLiteral("UN"),
                                          QStringLiteral("QTD NOTA"), QStringLiteral("PRODUTO"),
                                          QStringLiteral("FATOR"), QStringLiteral("QTD LANÇADA"),
                                          QStringLiteral("PREÇO UNITÁRIO"), QStringLiteral("TOTAL"),
                                          QStringLiteral("SITUAÇÃO")});
    gridItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridItens->setSelectionMode(QAbstractItemView::SingleSelection);
    gridItens->verticalHeader()->hide();
    gridItens->setWordWrap(false);
    gridItens->horizontalHeader()->setSectionResizeMode(ColDescricao, QHeaderView::Stretch);
    gridItens->horizontalHeader()->setSectionResizeMode(ColProduto, QHeaderView::Stretch);
    // Editing is allowed grid-wide, but mostrarItem removes the editable flag from every cell
    // except FATOR.
    gridItens->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    // Also fires for setItem calls made in code, hence the m_filling guard in gridItensChanged.
    connect(gridItens, &QTableWidget::cellChanged, this, &TFImportarNFe::gridItensChanged);

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // No button becomes the dialog's default, so Enter alone neither posts nor cancels.
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    btnVincular = button("btnVincular", QStringLiteral("Vincular a Produto..."));
    btnNovoProduto = button("btnNovoProduto", QStringLiteral("Cadastrar Novo Produto"));
    btnLancar = button("btnLancar", QStringLiteral("Lançar Entradas"));
    btnCancelar = button("btnCancelar", QStringLiteral("Cancelar"));
    // Linking needs the products register to be available for picking; without it the button stays
    // disabled.
    btnVincular->setEnabled(PickWindows::has(QStringLiteral("TFProdutos")));
    connect(btnVincular, &QPushButton::clicked, this, &TFImportarNFe::btnVincularClick);
    connect(btnNovoProduto, &QPushButton::clicked, this, &TFImportarNFe::btnNovoProdutoClick);
    connect(btnLancar, &QPushButton::clicked, this, &TFImportarNFe::btnLancarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnVincular);
    buttons->addWidget(btnNovoProduto);
    buttons->addStretch(1);
    buttons->addWidget(btnLancar);
    buttons->addWidget(btnCancelar);
    layout->addWidget(txtNota);
    layout->addWidget(txtFornecedor);
    layout->addWidget(chkCadastrarFornecedor);
    layout->addWidget(gridItens, 1);
    layout->addWidget(new QLabel(QStringLiteral("FATOR: quantas unidades do produto vêm em cada unidade da nota "
                                                "(uma caixa com 12: 12). Dê dois cliques para mudar."),
                                 this));
    layout->addLayout(buttons);
}

void TFImportarNFe::setPlan(const NfePlan &plan)
{
    m_plan = plan;
    mostrar();
}

void TFImportarNFe::mostrar()
{
    const NfeDocument &doc = m_plan.document;
    txtNota->setText(QStringLiteral("NF-e %1  série %2  emitida em %3  chave %4")
                         .arg(doc.number, doc.series, Formats::date(doc.issueDate), doc.key));
    const QString cnpj = NfeImport::formattedCnpj(doc.supplier.cnpj);
    // A found supplier hides the checkbox. Otherwise the box shows the plan's current
    // registerSupplier.
    if (!m_plan.supplier.isNull()) {
        txtFornecedor->setText(QStringLiteral("FORNECEDOR: %1 - %2 (CNPJ %3)")
                                   .arg(m_plan.supplier.toString(), m_plan.supplierName, cnpj));
        chkCadastrarFornecedor->hide();
    } else {
        txtFornecedor->setText(QStringLiteral("FORNECEDOR NÃO CADASTRADO: %1 (CNPJ %2)").arg(doc.supplier.name, cnpj));
        // toggled fires only on a change and writes the same value back, so this cannot alter the
        // plan.
        chkCadastrarFornecedor->setChecked(m_plan.registerSupplier);
    }
    // Held true across all rows so that none of the setItem calls reach gridItensChanged as an
    // edit.
    m_filling = true;
    gridItens->setRowCount(int(doc.items.size()));
    for (int row = 0; row < gridItens->rowCount(); ++row)
        mostrarItem(row);
    m_filling = false;
    gridItens->resizeColumnsToContents();
    if (gridItens->rowCount() > 0)
        gridItens->selectRow(0);
}

void TFImportarNFe::mostrarItem(int row)
{
    // The old value is restored at the end, so a call from mostrar leaves the flag set for the
    // remaining rows and a call after an edit clears it again.
    const bool filling = m_filling;
    m_filling = true;
    // Row n shows document item n beside plan item n.
    const NfeItem &item = m_plan.document.items[size_t(row)];
    const NfeItemPlan &p = m_plan.items[size_t(row)];
    auto put = [&](int column, const QString &text, Qt::Alignment align = Qt::AlignLeft) {
        auto *cell = new QTableWidgetItem(text);
        cell->setTextAlignment(align | Qt::AlignVCenter);
        // Only the FATOR cell stays editable.
        if (column != ColFator)
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        // Red marks an item that still blocks posting.
        if (column == ColSituacao && !p.ready())
            cell->setForeground(Qt::red);
        gridItens->setItem(row, column, cell);
    };
    put(ColItem, QString::number(item.number), Qt::AlignRight);
    put(ColCodigo, item.code);
    put(ColDescricao, item.description);
    put(ColUnidade, item.unit);
    put(ColQtdNota, Formats::number(item.quantity), Qt::AlignRight);
    // A new product shows its future name from the invoice description, upper-cased and cut to 50
    // characters. Neither a product nor a new product leaves the cell empty.
    put(ColProduto, p.newProduct ? QStringLiteral("(novo) ") + item.description.toUpper().left(50)
                    : p.product.isNull() ? QString()
                                         : QStringLiteral("%1 - %2").arg(p.product.toString(), p.productName));
    put(ColFator, Formats::number(p.factor), Qt::AlignRight);
    // QTD LANÇADA and the unit price come from the plan and follow the factor; the total is the
    // invoice item's own.
    put(ColQtdLancada, Formats::number(p.quantity(item)), Qt::AlignRight);
    put(ColPreco, Formats::currency(p.unitPrice(item)), Qt::AlignRight);
    put(ColTotal, Formats::currency(Formats::cents(item.total)), Qt::AlignRight);
    put(ColSituacao, situacao(p));
    m_filling = filling;
}

void TFImportarNFe::gridItensChanged(int row, int column)
{
    // Ignores redraws and any column but FATOR.
    if (m_filling || column != ColFator)
        return;
    const Formats::TypedNumber typed = Formats::readNumber(gridItens->item(row, column)->text());
    // A rejected factor is reported and the row is redrawn from the plan, which puts the previous
    // factor back in the cell.
    if (!typed.ok || typed.value <= 0) {
        Dialogs::instance().information(
            this, QStringLiteral("O fator deve ser um número maior que zero (uma caixa com 12 unidades: 12)."));
        mostrarItem(row);
        gridItens->setCurrentCell(row, ColFator);
        return;
    }
    setFator(row, typed.value);
}

void TFImportarNFe::setFator(int row, double factor)
{
    m_plan.items[size_t(row)].factor = factor;
    mostrarItem(row);
}

void TFImportarNFe::vincular(int row, int product)
{
    NfeItemPlan &p = m_plan.items[size_t(row)];
    p.product = product;
    p.productName = m_import.productName(product);
    // Marked Chosen so SITUAÇÃO reads "vinculado agora"; an earlier new-product choice is undone.
    p.match = NfeItemPlan::Match::Chosen;
    p.newProduct = false;
    mostrarItem(row);
}

// The products register, searchable, opened to pick as the entry window opens it.
void TFImportarNFe::btnVincularClick()
{
    const int row = gridItens->currentRow();
    if (row < 0)
        return;
    // The pick goes through shared Session state: pickedProduct is zeroed and the pick flags set,
    // and whatever the products window leaves in pickedProduct after its modal run is the choice.
    Session &s = Session::instance();
    const int before = s.pickedProduct;
    s.pickedProduct = 0;
    s.pickMode = true;
    s.productPick = true;
    if (QWidget *products = PickWindows::create(QStringLiteral("TFProdutos"), this)) {
        Dialogs::instance().showModal(products);
        products->deleteLater();
    }
    s.productPick = false;
    const int picked = s.pickedProduct;
    // 0 means nothing was picked, and the earlier pickedProduct is put back.
    if (picked == 0) {
        s.pickedProduct = before;
        return;
    }
    vincular(row, picked);
}

void TFImportarNFe::btnNovoProdutoClick()
{
    const int row = gridItens->currentRow();
    if (row < 0)
        return;
    NfeItemPlan &p = m_plan.items[size_t(row)];
    // The linked product is cleared, so the row shows the item as a new product built from its
    // invoice description.
    p.newProduct = true;
    p.product = QVariant();
    p.productName.clear();
    mostrarItem(row);
}

void TFImportarNFe::btnLancarClick()
{
    // A missing supplier is allowed only when it is to be registered from the invoice.
    if (m_plan.supplier.isNull() && !m_plan.registerSupplier) {
        Dialogs::instance().information(this, QStringLiteral("O fornecedor da NF-e não está cadastrado: marque "
                                                             "\"Cadastrar o fornecedor com os dados da NF-e\" para "
                                                             "lançar as entradas."));
        chkCadastrarFornecedor->setFocus();
        return;
    }
    // The first unresolved item stops posting and gets the cursor on its PRODUTO cell.
    for (size_t i = 0; i < m_plan.items.size(); ++i)
        if (!m_plan.items[i].ready()) {
            const NfeItem &item = m_plan.document.items[i];
            Dialogs::instance().information(
                this, QStringLiteral("O item %1 (\"%2\") está sem correspondência: vincule-o a um produto ou "
                                     "cadastre um novo produto.")
                          .arg(item.number)
                          .arg(item.description));
            gridItens->setCurrentCell(int(i), ColProduto);
            gridItens->setFocus();
            return;
        }
    try {
        // post takes the whole plan and the session login; the count reported is the number of
        // codes it returns.
        const std::vector<int> codes = m_import.post(m_plan, Session::instance().currentLogin);
        // Set before the message and accept, so the caller sees posted() true once the dialog
        // closes.
        m_posted = true;
        Dialogs::instance().information(this, QStringLiteral("NF-e %1 lançada: %2 entradas de produtos gravadas.")
                                                  .arg(m_plan.document.number)
                                                  .arg(codes.size()));
        accept();
    } catch (const NfeAlreadyPosted &e) {
        Dialogs::instance().information(this, e.text);
        reject();
    } catch (const DataError &e) {
        // A DataError keeps the dialog open with the plan intact, so the user can try again.
        Dialogs::instance().error(this, QStringLiteral("Nada foi gravado.\n%1").arg(e.message()));
    }
}
