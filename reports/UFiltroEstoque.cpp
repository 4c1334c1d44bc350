/*
 * Filter window for the detailed stock report. criarControles builds a filter group, an order
 * group and four lists; FormShow fills the lists from their tables. montar_relatorio appends to
 * the base statement a WHERE clause chosen by the filter index and an ORDER BY chosen by the order
 * index, binds the chosen codes or text, and opens the report only when every lookup succeeded.
 * localizar reopens a table, finds the typed description and leaves the table on that row, from
 * which the code is read.
 */
#include "WaitCursor.h"
#include "UFiltroEstoque.h"
#include "Command.h"
#include "Dialogs.h"
#include "RadioGroup.h"
#include "ReportParts.h"
#include "UDM.h"
#include "URelatorioEstoque.h"
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

TFFiltroEstoque::TFFiltroEstoque(QWidget *owner)
    : ReportFilterWindowOf(owner, "FFiltroEstoque", QStringLiteral("Filtro de Relatório de Estoque"), {544, 482})
{
    criarControles();
}

TFFiltroEstoque::~TFFiltroEstoque() = default;

void TFFiltroEstoque::criarControles()
{
    QVBoxLayout *col = pagina();
    QWidget *page = col->parentWidget();

    RGFiltro = new RadioGroup(QStringLiteral("RGFiltro"), QStringLiteral("Filtrar por: "),
                              {QStringLiteral("Produto"), QStringLiteral("Grupo"), QStringLiteral("Subgrupo"),
                               QStringLiteral("Fornecedor"), QStringLiteral("Grupo e Fornecedor"),
                               QStringLiteral("Selecionar Todos"), QStringLiteral("Produtos abaixo do Estoque Mínimo"),
                               QStringLiteral("Produtos acima do Estoque Máximo")},
                              2, 5, page);
    RGOrdenar = new RadioGroup(QStringLiteral("RGOrdenar"), QStringLiteral("Ordenar por: "),
                               {QStringLiteral("Produto"), QStringLiteral("Estoque Atual"), QStringLiteral("Grupo"),
                                QStringLiteral("Subgrupo")},
                               2, 0, page);
    col->addWidget(RGFiltro);
    col->addWidget(RGOrdenar);

    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(3);
    CBProduto = ReportParts::lista("CBProduto", page, false);
    CBFornecedor = ReportParts::lista("CBFornecedor", page, false);
    CBGrupo = ReportParts::lista("CBGrupo", page, false);
    CBSubgrupo = ReportParts::lista("CBSubgrupo", page, false);
    // Each caption goes in column 0 and its list in column 1, rows 0 to 3 in this order; column 1
    // takes the spare width.
    const std::pair<const char *, QComboBox *> lists[] = {
        {"Produto", CBProduto}, {"Fornecedor", CBFornecedor}, {"Grupo", CBGrupo}, {"Subgrupo", CBSubgrupo}};
    int row = 0;
    for (const auto &[caption, cb] : lists) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), page), row, 0);
        grid->addWidget(cb, row++, 1);
    }
    grid->setColumnStretch(1, 1);
    col->addLayout(grid);
    col->addStretch();

    criarBotoes();
}

// Index 6 is the seventh caption of RGFiltro, "Produtos abaixo do Estoque Mínimo".
void TFFiltroEstoque::selecionarAbaixoDoMinimo() { RGFiltro->setItemIndex(kAbaixoDoMinimo); }

void TFFiltroEstoque::FormShow()
{
    // Refilled on each showing, so the lists reflect the tables as they are then.
    ReportParts::preencher(CBProduto, DM->TBPRODUTOS, "DESCRICAO", false);
    ReportParts::preencher(CBGrupo, DM->TBGRUPO, "DESCRICAO", false);
    ReportParts::preencher(CBSubgrupo, DM->TBSUBGRUPO, "DESCRICAO", false);
    ReportParts::preencher(CBFornecedor, DM->TBFORNECEDOR, "DESCRICAO", false);
}

bool TFFiltroEstoque::localizar(TableCache *cache, QComboBox *list, const QString &message)
{
    // A lookup that finds nothing must not bind the code of whatever row the cache
    // stands on: that would print another group's products under the user's choice.
    const QString text = list->currentText();
    // Reopened so rows added since the list was filled can be found.
    cache->close();
    cache->open();
    if (text.isEmpty() || !cache->locate(QStringLiteral("DESCRICAO"), text)) {
        Dialogs::instance().information(this, message);
        return false;
    }
    // On success the cache stands on the found row, which the caller's codigo lambda reads.
    return true;
}

QStringList TFFiltroEstoque::linhasBase()
{
    // TOTAL is the stock valued at purchase price: 12 units at 2.50 give 30.00. There is no WHERE
    // here; montar_relatorio appends it.
    return {
        QStringLiteral("select TPRODUTO.DESCRICAO, TPRODUTO.CODIGOBARRAS, TPRODUTO.UNIDADE, "
                       "(TPRODUTO.ESTOQUEATUAL*TPRODUTO.PRECO_COMPRA) AS TOTAL "),
        QStringLiteral("     , TPRODUTO.REFERENCIA"),
        QStringLiteral("     , TPRODUTO.CODIGO"),
        QStringLiteral("     , TPRODUTO.ESTOQUE_MINIMO"),
        QStringLiteral("     , TPRODUTO.ESTOQUE_MAXIMO"),
        QStringLiteral("     , TPRODUTO.PRECO_COMPRA"),
        QStringLiteral("     , TPRODUTO.PRECO_VENDA"),
        QStringLiteral("     , TPRODUTO.ESTOQUEATUAL"),
        QStringLiteral("     , TGRUPO.DESCRICAO"),
        QStringLiteral("     , TSUBGRUPO.DESCRICAO"),
        QStringLiteral("     , TFORNECEDOR.DESCRICAO as fornecedor "),
        QStringLiteral("from TPRODUTO "),
        QStringLiteral("left join TFORNECEDOR on(TPRODUTO.FORNECEDOR = TFORNECEDOR.CODIGO)"),
        QStringLiteral("left join TGRUPO on(TPRODUTO.GRUPO = TGRUPO.CODIGO)"),
        QStringLiteral("left join TSUBGRUPO on(TPRODUTO.SUBGRUPO = TSUBGRUPO.CODIGO)"),
    };
}

bool TFFiltroEstoque::montar_relatorio()
{
    Query &q = *novoRelatorio().QRelatorio;
    QStringList sql = linhasBase();
    const int filtro = RGFiltro->itemIndex();
    if (filtro != 5)
        sql << QStringLiteral(" where ");

    auto codigo = [](TableCache *cache) { return cache->fieldByName(QStringLiteral("CODIGO"))->value(); };
    const QString grupoNaoEncontrado = QStringLiteral("Grupo não encontrado!");
    const QString fornecedorNaoEncontrado = QStringLiteral("Fornecedor não encontrado!");
    bool ok = true;
    switch (filtro) {
    case 0:
        // The product is matched by the typed description as a parameter, with no lookup: a name
        // that matches nothing gives an empty report, not a message.
        sql << QStringLiteral("TPRODUTO.DESCRICAO = :descricao ");
        q.setParam(QStringLiteral("descricao"), CBProduto->currentText());
        break;
    case 1:
        sql << QStringLiteral("TPRODUTO.GRUPO = :grupo ");
        if ((ok = localizar(DM->TBGRUPO, CBGrupo, grupoNaoEncontrado)))
            q.setParam(QStringLiteral("grupo"), codigo(DM->TBGRUPO));
        break;
    case 2:
        sql << QStringLiteral("TPRODUTO.SUBGRUPO = :subgrupo ");
        if ((ok = localizar(DM->TBSUBGRUPO, CBSubgrupo, QStringLiteral("Subgrupo não encontrado!"))))
            q.setParam(QStringLiteral("subgrupo"), codigo(DM->TBSUBGRUPO));
        break;
    case 3:
        sql << QStringLiteral("TPRODUTO.FORNECEDOR = :fornecedor ");
        if ((ok = localizar(DM->TBFORNECEDOR, CBFornecedor, fornecedorNaoEncontrado)))
            q.setParam(QStringLiteral("fornecedor"), codigo(DM->TBFORNECEDOR));
        break;
    case 4:
        // Both lookups run even when the first fails, so the user may see both messages; either
        // failure makes ok false.
        sql << QStringLiteral("TPRODUTO.FORNECEDOR = :fornecedor AND TPRODUTO.GRUPO = :grupo ");
        if ((ok = localizar(DM->TBFORNECEDOR, CBFornecedor, fornecedorNaoEncontrado)))
            q.setParam(QStringLiteral("fornecedor"), codigo(DM->TBFORNECEDOR));
        if (localizar(DM->TBGRUPO, CBGrupo, grupoNaoEncontrado))
            q.setParam(QStringLiteral("grupo"), codigo(DM->TBGRUPO));
        else
            ok = false;
        break;
    // These compare two columns of the same row, so no parameter is bound.
    case 6: sql << QStringLiteral("TPRODUTO.ESTOQUEATUAL < TPRODUTO.ESTOQUE_MINIMO"); break;
    case 7: sql << QStringLiteral("TPRODUTO.ESTOQUEATUAL > TPRODUTO.ESTOQUE_MAXIMO"); break;
    default: break;
    }
    // An order index outside 0 to 3 is clamped, so -1 falls to 0 and orders by description.
    static const char *const orders[] = {"ORDER BY TPRODUTO.DESCRICAO", "ORDER BY TPRODUTO.ESTOQUEATUAL",
                                         "ORDER BY TGRUPO.DESCRICAO", "ORDER BY TSUBGRUPO.DESCRICAO"};
    sql << QString::fromLatin1(orders[std::clamp(RGOrdenar->itemIndex(), 0, 3)]);
    // The statement is set even when a lookup failed; returning false then leaves the new holder
    // unopened.
    q.setSql(sql);
    if (!ok)
        return false;

    const WaitCursor busy; // the engine runs the statement
    m_relatorio->abrir();
    return true;
}

namespace Relatorios {

void abrirEstoqueAbaixoDoMinimo(QWidget *owner)
{
    auto *w = new TFFiltroEstoque(owner);
    // Preset before showModal so the window opens with that filter chosen.
    w->selecionarAbaixoDoMinimo();
    Dialogs::instance().showModal(w);
    // Deleted here once showModal returns.
    delete w;
}

} // namespace Relatorios
