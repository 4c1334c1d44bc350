/*
 * Builds the subgroup register window on the shared register base. The constructor lays out the
 * code, description and group fields, binds both the group code edit and the group list to GRUPO
 * of DSSUBGRUPO, and sets the base's focus, sort and new-code choices. FormShow clears any filter
 * left on TBSUBGRUPO and opens TBGRUPO before the base shows, so the list has groups to offer.
 * deleteAllowed counts the products of the current code through QProdutosSubgrupo and refuses the
 * delete when there are any.
 */
#include "USubGrupo.h"
#include "WidgetTools.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBLookupComboBox.h"
#include "FieldKeys.h"
#include "TableCache.h"
#include "UDM.h"
#include "UGrupo.h"
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

TFSubGrupo::TFSubGrupo(QWidget *parent)
    : RegisterWindow(parent, DM->TBSUBGRUPO, DM->DSSUBGRUPO),
      QProdutosSubgrupo(connection(), QStringLiteral("TBProdutosSubgrupo"), {QStringLiteral("SELECT TPRODUTO.* FROM TPRODUTO"),
                                                               QStringLiteral("WHERE TPRODUTO.SUBGRUPO = :subgrupo")})
{
    setWindowTitle(QStringLiteral("Cadastro de Subgrupos"));

    auto *form = new QGridLayout(fieldsArea());
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(4);
    form->setVerticalSpacing(2);
    Label1 = new QLabel(QStringLiteral("CÓDIGO"), fieldsArea());
    DBEdit1 = newEdit("DBEdit1", QStringLiteral("CODIGO"), 80);
    Label2 = new QLabel(QStringLiteral("DESCRIÇÃO"), fieldsArea());
    DBEdit2 = newEdit("DBEdit2", QStringLiteral("DESCRICAO"));
    Label3 = new QLabel(QStringLiteral("GRUPO"), fieldsArea());
    // The edit and the list below are both bound to GRUPO, so typing a code or picking a
    // description sets the same column.
    DBEdit3 = newEdit("DBEdit3", QStringLiteral("GRUPO"), 50);
    DBLookupComboBox1 = new DBLookupComboBox(fieldsArea());
    DBLookupComboBox1->setObjectName("DBLookupComboBox1");
    DBLookupComboBox1->setDataSource(DM->DSSUBGRUPO, QStringLiteral("GRUPO"));
    // Picking a description stores that group's CODIGO.
    DBLookupComboBox1->setListSource(DM->DSGRUPO, QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"));
    DBLookupComboBox1->setMinimumWidth(120);
    btnGrupo = smallPictureButton(fieldsArea(), QStringLiteral("consultar"), QStringLiteral("Consulta de Grupos"));
    btnGrupo->setObjectName("btnGrupo");

    // Each label spans the three columns; row 5 holds the code edit, the list and the button side
    // by side.
    form->addWidget(Label1, 0, 0, 1, 3);
    form->addWidget(DBEdit1, 1, 0, 1, 3, Qt::AlignLeft);
    form->addWidget(Label2, 2, 0, 1, 3);
    form->addWidget(DBEdit2, 3, 0, 1, 3);
    form->addWidget(Label3, 4, 0, 1, 3);
    form->addWidget(DBEdit3, 5, 0);
    form->addWidget(DBLookupComboBox1, 5, 1);
    form->addWidget(btnGrupo, 5, 2);
    // Only the list's column stretches, so it takes the spare width and the code edit keeps its
    // set width.
    form->setColumnStretch(1, 1);

    // A one-pixel edit that only takes focus; it becomes the Cancel focus target below.
    Edit2 = new QLineEdit(TabSheet1);
    Edit2->setObjectName("Edit2");
    Edit2->setGeometry(1, 0, 1, 1);
    makeFocusTarget(Edit2);

    addCodeField(DBEdit1);
    addField(DBEdit2);
    addField(DBEdit3);
    addField(DBLookupComboBox1, Keys); // Enter moves on; no highlight
    addField(btnGrupo, NoFeatures);
    // DBEdit1 is left out of the chain.
    WidgetTools::setTabChain({DBEdit2, DBEdit3, DBLookupComboBox1, Edit1, Edit2});

    m_firstField = DBEdit2;
    m_cancelTarget = Edit2;
    m_sortField = QStringLiteral("DESCRICAO");
    m_newCode = NewCode::Scan;
    m_listInEditing = ListInEditing::Visible;

    // Not a second grid: DBGrid2 is the base's DBGrid1 under another name, so the columns below
    // and the rename apply to that list.
    DBGrid2 = DBGrid1;
    DBGrid2->setObjectName("DBGrid2");
    addListColumn(QStringLiteral("CODIGO"), QStringLiteral("CÓDIGO"), 70);
    addListColumn(QStringLiteral("DESCRICAO"), QStringLiteral("DESCRIÇÃO"));

    connect(btnGrupo, &QPushButton::clicked, this, [this] { btnGrupoClick(); });
}

void TFSubGrupo::FormShow()
{
    // The products window may have left the subgroups filtered by a group.
    DM->TBSUBGRUPO->setFiltered(false);
    // Opened before the base's FormShow so the group list is filled when the window appears.
    DM->TBGRUPO->open();
    RegisterWindow::FormShow();
}

void TFSubGrupo::btnGrupoClick()
{
    // Both windows share TBGRUPO: a group added there is in the group list already.
    if (editing())
        showOnListTab(new TFGrupo(this));
}

bool TFSubGrupo::deleteAllowed()
{
    const QVariant subgrupo = cache()->fieldByName(QStringLiteral("CODIGO"))->value();
    // Any referring product makes the count positive, and refuseDelete's result is returned as the
    // answer.
    if (QProdutosSubgrupo.count(QStringLiteral("subgrupo"), subgrupo) > 0)
        return refuseDelete(
            QStringLiteral("Não é possível excluir este subgrupo porque ele está associado a cadastros de produtos!"));
    return true;
}
