/*
 * Builds the group register on DM->TBGRUPO using the code-and-description window. Deletion is
 * guarded by two parameterised counts on the group code, one over TSUBGRUPO and one over TPRODUTO.
 */
#include "UGrupo.h"
#include "TableCache.h"
#include "UDM.h"

TFGrupo::TFGrupo(QWidget *parent)
    : CodeDescriptionWindow(parent, DM->TBGRUPO, DM->DSGRUPO, Highlight), // no field keys in this window
      QSubgrupoGrupo(connection(), QStringLiteral("TBSubgrupoGrupo"), {QStringLiteral("SELECT TSUBGRUPO.* FROM TSUBGRUPO"),
                                                         QStringLiteral("WHERE TSUBGRUPO.GRUPO = :grupo")}),
      QProdutoGrupo(connection(), QStringLiteral("TBProdutoGrupo"),
                    {QStringLiteral("SELECT TPRODUTO.CODIGO, TPRODUTO.GRUPO FROM TPRODUTO"),
                     QStringLiteral("WHERE TPRODUTO.GRUPO = :grupo")})
{
    setWindowTitle(QStringLiteral("Cadastro de Grupos"));
    m_newCode = NewCode::Scan;
    m_listInEditing = ListInEditing::Visible;

    addListColumn(QStringLiteral("CODIGO"), QStringLiteral("CÓDIGO"), 70);
    addListColumn(QStringLiteral("DESCRICAO"), QStringLiteral("DESCRIÇÃO"));
}

bool TFGrupo::deleteAllowed()
{
    // The same code from the cached row is bound to :grupo in both queries.
    const QVariant grupo = cache()->fieldByName(QStringLiteral("CODIGO"))->value();
    // Subgroups are checked first, so a group used by both gets the subgroup message. The product
    // query then does not run.
    if (QSubgrupoGrupo.count(QStringLiteral("grupo"), grupo) > 0)
        return refuseDelete(
            QStringLiteral("Não é possível excluir este grupo porque ele está associado a subgrupos cadastrados!"));
    if (QProdutoGrupo.count(QStringLiteral("grupo"), grupo) > 0)
        return refuseDelete(
            QStringLiteral("Não é possível excluir este grupo porque ele está associado a produtos cadastrados!"));
    return true;
}
