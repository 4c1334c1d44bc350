#include "UGrupo.h"
#include "DBEdit.h"
#include "Dialogs.h"
#include "TableCache.h"
#include "UDM.h"
#include <QLabel>
#include <QVBoxLayout>

TFGrupo::TFGrupo(QWidget *parent)
    : RegisterWindow(parent, DM->TBGRUPO, DM->DSGRUPO),
      QSubgrupoGrupo(connection(), QStringLiteral("TBSubgrupoGrupo"), {QStringLiteral("SELECT TSUBGRUPO.* FROM TSUBGRUPO"),
                                                         QStringLiteral("WHERE TSUBGRUPO.GRUPO = :grupo")}),
      QProdutoGrupo(connection(), QStringLiteral("TBProdutoGrupo"),
                    {QStringLiteral("SELECT TPRODUTO.CODIGO, TPRODUTO.GRUPO FROM TPRODUTO"),
                     QStringLiteral("WHERE TPRODUTO.GRUPO = :grupo")})
{
    setWindowTitle(QStringLiteral("Cadastro de Grupos"));

    auto *form = new QVBoxLayout(fieldsArea());
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(2);
    Label1 = new QLabel(QStringLiteral("CÓDIGO"), fieldsArea());
    DBEdit1 = newEdit("DBEdit1", QStringLiteral("CODIGO"), 80);
    Label2 = new QLabel(QStringLiteral("DESCRIÇÃO"), fieldsArea());
    DBEdit2 = newEdit("DBEdit2", QStringLiteral("DESCRICAO"));
    form->addWidget(Label1);
    form->addWidget(DBEdit1);
    form->addSpacing(6);
    form->addWidget(Label2);
    form->addWidget(DBEdit2);

    addCodeField(DBEdit1);
    addField(DBEdit2, Highlight); // no field keys in this window
    m_firstField = DBEdit2;
    m_sortField = QStringLiteral("DESCRICAO");
    m_newCode = NewCode::Scan;
    m_listInEditing = ListInEditing::Visible;

    addListColumn(QStringLiteral("CODIGO"), QStringLiteral("CÓDIGO"), 70);
    addListColumn(QStringLiteral("DESCRICAO"), QStringLiteral("DESCRIÇÃO"));
}

bool TFGrupo::deleteAllowed()
{
    const QVariant grupo = cache()->fieldByName(QStringLiteral("CODIGO"))->value();
    if (QSubgrupoGrupo.count(QStringLiteral("grupo"), grupo) > 0) {
        Dialogs::instance().information(
            this,
            QStringLiteral("Não é possível excluir este grupo porque ele está associado a subgrupos cadastrados!"));
        return false;
    }
    if (QProdutoGrupo.count(QStringLiteral("grupo"), grupo) > 0) {
        Dialogs::instance().information(
            this,
            QStringLiteral("Não é possível excluir este grupo porque ele está associado a produtos cadastrados!"));
        return false;
    }
    return true;
}
