/*
 * Dialog that opens a new stock-take from a choice of products: all, one group, subgroup or
 * supplier, or a range of shelf positions. The radio-button ids are assigned in the order of
 * opcoes and are read as StockTakeScope kinds. RGSelecaoClick enables the matching inputs and
 * loads the register list. btnAbrirClick checks the choice and calls StockTake::open. On success
 * it stores the new number for numero() and accepts.
 */
#include "UNovoInventario.h"
#include "Dialogs.h"
#include "ReportParts.h"
#include "Session.h"
#include "Transaction.h"
#include "UDM.h"
#include "UpperCase.h"
#include "WidgetTools.h"
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

TFNovoInventario::TFNovoInventario(QWidget *owner) : QDialog(owner)
{
    WidgetTools::frame(this, "FNovoInventario", QStringLiteral("Novo Inventário"));

    auto *col = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("Produtos a contar"), this);
    auto *radios = new QVBoxLayout(box);
    RGSelecao = new QButtonGroup(this);
    const struct { QRadioButton **button; const char *name, *caption; } opcoes[] = {
        {&rbTodos, "rbTodos", "Todos os produtos"},
        {&rbGrupo, "rbGrupo", "Um grupo"},
        {&rbSubgrupo, "rbSubgrupo", "Um subgrupo"},
        {&rbFornecedor, "rbFornecedor", "Um fornecedor"},
        {&rbPosicao, "rbPosicao", "Posições na prateleira"},
    };
    int id = 0;
    for (const auto &o : opcoes) {
        *o.button = new QRadioButton(QString::fromUtf8(o.caption), box);
        (*o.button)->setObjectName(QString::fromLatin1(o.name));
        // Ids 0 to 4 in the order of opcoes. The rest of the code compares them with the
        // StockTakeScope kinds.
        RGSelecao->addButton(*o.button, id++);
        radios->addWidget(*o.button);
    }
    rbTodos->setChecked(true);
    col->addWidget(box);

    auto *form = new QFormLayout;
    CBRegistro = new QComboBox(this);
    CBRegistro->setObjectName(QStringLiteral("CBRegistro"));
    CBRegistro->setMinimumWidth(320);
    form->addRow(QStringLiteral("Grupo, subgrupo ou fornecedor:"), CBRegistro);
    txtPosicaoDe = new QLineEdit(this);
    txtPosicaoDe->setObjectName(QStringLiteral("txtPosicaoDe"));
    txtPosicaoAte = new QLineEdit(this);
    txtPosicaoAte->setObjectName(QStringLiteral("txtPosicaoAte"));
    for (QLineEdit *e : {txtPosicaoDe, txtPosicaoAte}) {
        e->setMaxLength(25);
        // Positions are typed in upper case, the same case the range comparison in btnAbrirClick
        // works on.
        UpperCase::apply(e);
    }
    form->addRow(QStringLiteral("Da posição:"), txtPosicaoDe);
    form->addRow(QStringLiteral("Até a posição:"), txtPosicaoAte);
    col->addLayout(form);

    auto *row = new QHBoxLayout;
    btnAbrir = ReportParts::botao("btnAbrir", QStringLiteral("Abrir Inventário"), "document-new", this);
    btnAbrir->setDefault(true);
    btnCancelar = ReportParts::botao("btnCancelar", QStringLiteral("Cancelar"), "dialog-cancel", this);
    row->addStretch();
    row->addWidget(btnAbrir);
    row->addWidget(btnCancelar);
    col->addLayout(row);

    // Both signals lead here, so a change can run RGSelecaoClick twice. m_listaDe keeps the second
    // call from querying again.
    connect(RGSelecao, &QButtonGroup::idClicked, this, &TFNovoInventario::RGSelecaoClick);
    connect(RGSelecao, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            RGSelecaoClick();
    });
    connect(btnAbrir, &QPushButton::clicked, this, &TFNovoInventario::btnAbrirClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    RGSelecaoClick();
}

void TFNovoInventario::RGSelecaoClick()
{
    const int escolha = RGSelecao->checkedId();
    // Group, subgroup and supplier are the kinds chosen from a register list.
    const bool registro = escolha >= StockTakeScope::Group && escolha <= StockTakeScope::Supplier;
    CBRegistro->setEnabled(registro);
    txtPosicaoDe->setEnabled(escolha == StockTakeScope::Shelf);
    txtPosicaoAte->setEnabled(escolha == StockTakeScope::Shelf);
    // Only the register last loaded is kept. For example, going from group to supplier and back to
    // group reads the groups again.
    if (!registro || m_listaDe == escolha)
        return;
    // The register's rows, read when first chosen.
    static const char *const sql[] = {"", "SELECT CODIGO, DESCRICAO FROM TGRUPO ORDER BY DESCRICAO",
                                      "SELECT CODIGO, DESCRICAO FROM TSUBGRUPO ORDER BY DESCRICAO",
                                      "SELECT CODIGO, DESCRICAO FROM TFORNECEDOR ORDER BY DESCRICAO"};
    // sql is indexed by the choice, so its entries follow the kinds from Group to Supplier.
    CBRegistro->clear();
    Transaction t(DM->SQLConnection1);
    QSqlQuery q = t.exec(QString::fromLatin1(sql[escolha]));
    while (q.next())
        CBRegistro->addItem(q.value(1).toString(), q.value(0));
    t.commit();
    // Nothing is preselected, so the user must pick a row before opening.
    CBRegistro->setCurrentIndex(-1);
    m_listaDe = escolha;
}

void TFNovoInventario::btnAbrirClick()
{
    StockTakeScope scope;
    scope.kind = StockTakeScope::Kind(RGSelecao->checkedId());
    if (scope.kind >= StockTakeScope::Group && scope.kind <= StockTakeScope::Supplier) {
        if (CBRegistro->currentIndex() < 0) {
            static const char *const qual[] = {"", "o grupo", "o subgrupo", "o fornecedor"};
            Dialogs::instance().information(this, QStringLiteral("Escolha %1 cujos produtos serão contados.")
                                                      .arg(QString::fromUtf8(qual[scope.kind])));
            CBRegistro->setFocus();
            return;
        }
        scope.code = CBRegistro->currentData().toInt();
        scope.name = CBRegistro->currentText();
    } else if (scope.kind == StockTakeScope::Shelf) {
        scope.shelfFrom = txtPosicaoDe->text().trimmed();
        scope.shelfTo = txtPosicaoAte->text().trimmed();
        // An empty end leaves that side of the range open. The comparison is by text, so "A10"
        // sorts before "A9".
        if (!scope.shelfFrom.isEmpty() && !scope.shelfTo.isEmpty() && scope.shelfFrom > scope.shelfTo) {
            Dialogs::instance().information(this, QStringLiteral("A posição inicial vem depois da posição final."));
            txtPosicaoAte->setFocus();
            return;
        }
    }
    const StockTake::Opened aberto = StockTake(DM->SQLConnection1).open(scope, Session::instance().currentLogin);
    // No products in the selection: nothing is opened, and the dialog stays up to change the
    // choice.
    if (aberto.products == 0) {
        Dialogs::instance().information(this, QStringLiteral("Nenhum produto cadastrado nesta seleção (%1).")
                                                  .arg(scope.description()));
        return;
    }
    // Some of the selected products are already in the open stock-take busyIn, so this one is
    // refused.
    if (aberto.busy > 0) {
        Dialogs::instance().information(
            this, QStringLiteral("%1 dos %2 produtos desta seleção já estão no inventário %3, ainda aberto.\r"
                                 "Efetive ou exclua aquele inventário antes de abrir outro com eles.")
                      .arg(aberto.busy)
                      .arg(aberto.products)
                      .arg(aberto.busyIn));
        return;
    }
    // Read through numero() by the caller after the modal dialog returns.
    m_numero = aberto.number;
    accept();
}
