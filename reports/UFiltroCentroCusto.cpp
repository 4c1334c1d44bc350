/*
 * Filter window for the cost-centre movements report. The user picks a cost centre from a list;
 * montar_relatorio resolves its code, builds a new report holder with the movements statement
 * bound to that code, and opens it under a wait cursor. FormShow reloads the tables that the
 * report and the list read before the window is used.
 */
#include "WaitCursor.h"
#include "UFiltroCentroCusto.h"
#include "Command.h"
#include "Dialogs.h"
#include "ReportParts.h"
#include "UDM.h"
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

TFFiltroCentroCusto::TFFiltroCentroCusto(QWidget *owner)
    : ReportFilterWindowOf(owner, "FFiltroCentroCusto", QStringLiteral("Filtro de Relatório de Centro de Custo"),
                           {437, 179})
{
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    QVBoxLayout *col = pagina();
    QWidget *page = col->parentWidget();
    col->addWidget(new QLabel(QStringLiteral("Selecione um Centro de Custo: "), page));
    CBCentro = ReportParts::lista("CBCentro", page, false);
    col->addWidget(CBCentro);
    col->addStretch();
    criarBotoes();
}

TFFiltroCentroCusto::~TFFiltroCentroCusto() = default;

void TFFiltroCentroCusto::FormShow()
{
    // Closing and opening again makes the table read its rows anew.
    DM->TBVERSAO->close();
    DM->TBVERSAO->open();
    // The exit cost reads the purchase prices as they are now.
    DM->TBPRODUTOS->open();
    DM->TBPRODUTOS->refresh();
    // The list offers each cost centre's description; the code is found from it later.
    ReportParts::preencher(CBCentro, DM->TBCENTRO, "DESCRICAO", false);
    CBCentro->setFocus();
}

// Left joins keep movements whose product, supplier or client is missing, with those names null.
QStringList TFFiltroCentroCusto::linhas()
{
    return {
        QStringLiteral("select TMOVIMENTACAO.CODIGO "),
        QStringLiteral(", TMOVIMENTACAO.QUANTIDADE "),
        QStringLiteral(", TMOVIMENTACAO.PRECO_UNITARIO "),
        QStringLiteral(", TMOVIMENTACAO.PRECO_TOTAL "),
        QStringLiteral(", TMOVIMENTACAO.DATA "),
        QStringLiteral(", TMOVIMENTACAO.HORARIO "),
        QStringLiteral(", TMOVIMENTACAO.NOTA_COMPRA "),
        QStringLiteral(", TMOVIMENTACAO.PRODUTO AS CODIGOPRODUTO"),
        QStringLiteral(", TPRODUTO.DESCRICAO as produto "),
        QStringLiteral(", TFORNECEDOR.DESCRICAO as fornecedor "),
        QStringLiteral(", TCLIENTE.NOME as cliente "),
        QStringLiteral(", TMOVIMENTACAO.TIPO "),
        QStringLiteral("from TMOVIMENTACAO "),
        QStringLiteral("left join TPRODUTO on(TMOVIMENTACAO.PRODUTO = TPRODUTO.CODIGO) "),
        QStringLiteral("left join TFORNECEDOR on(TMOVIMENTACAO.FORNECEDOR = TFORNECEDOR.CODIGO) "),
        QStringLiteral("left join TCLIENTE on(TMOVIMENTACAO.CLIENTE = TCLIENTE.CODIGO) "),
        QStringLiteral("where TMOVIMENTACAO.CENTRO_CUSTO = :codigo"),
    };
}

int TFFiltroCentroCusto::codigoDoCentro()
{
    const QString text = CBCentro->currentText();
    TableCache *centros = DM->TBCENTRO;
    // Reopened so a cost centre added since the list was filled is found too.
    centros->close();
    centros->open();
    // Empty text or a description not found both lead to the message and code 0.
    if (!text.isEmpty() && centros->locate(QStringLiteral("DESCRICAO"), text))
        return centros->fieldByName(QStringLiteral("CODIGO"))->value().toInt();
    // No cost centre has the code 0: the report comes out without movements.
    Dialogs::instance().information(this, kNaoEncontrado);
    return 0;
}

bool TFFiltroCentroCusto::montar_relatorio()
{
    // Resolved first, so the not-found message appears before the report is built.
    const int codigo = codigoDoCentro();
    TFRelatorioCentro &relatorio = novoRelatorio();
    relatorio.setTexto(QStringLiteral("Explicacao"),
                       QStringLiteral("Este relatório diz respeito as movimentações do centro de custo: ")
                           + CBCentro->currentText());
    Query &q = *relatorio.QRelatorio;
    q.setSql(linhas());
    q.setParam(QStringLiteral("codigo"), codigo);

    const WaitCursor busy; // the engine runs the statement
    // Runs even for code 0; the function always returns true.
    relatorio.abrir();
    return true;
}
