/*
 * Filter window for the simple stock report: an optional range of product descriptions and one of
 * four orders. gerar_relatorio, which montar_relatorio calls, appends the range condition and the
 * ORDER BY to the base statement, binds the typed ends and opens the report under a wait cursor.
 * Enter or Down in the end field starts the preview.
 */
#include "WaitCursor.h"
#include "UFiltroEstoqueSimples.h"
#include "Command.h"
#include "FieldKeys.h"
#include "RadioGroup.h"
#include "UpperCase.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFFiltroEstoqueSimples::TFFiltroEstoqueSimples(QWidget *owner)
    : ReportFilterWindowOf(owner, "FFiltroEstoqueSimples", QStringLiteral("Filtro de Relatório de Estoque"), {464, 295})
{
    criarControles();
}

TFFiltroEstoqueSimples::~TFFiltroEstoqueSimples() = default;

void TFFiltroEstoqueSimples::criarControles()
{
    QVBoxLayout *col = pagina();
    QWidget *page = col->parentWidget();

    auto *faixa = new QHBoxLayout;
    // The defaults span descriptions in capitals from A to Z; both fields are forced to upper case
    // below.
    txtInicio = new QLineEdit(QStringLiteral("AAAAAAAAAA"), page);
    txtInicio->setObjectName(QStringLiteral("txtInicio"));
    txtFim = new QLineEdit(QStringLiteral("ZZZZZZZZZZ"), page);
    txtFim->setObjectName(QStringLiteral("txtFim"));
    for (QLineEdit *e : {txtInicio, txtFim}) {
        UpperCase::apply(e);
        e->setMaxLength(50); // as long as a description
    }
    faixa->addWidget(new QLabel(QStringLiteral("PRODUTOS DE: "), page));
    faixa->addWidget(txtInicio, 1);
    faixa->addWidget(new QLabel(QStringLiteral(" À "), page));
    faixa->addWidget(txtFim, 1);
    col->addLayout(faixa);

    RGFiltrarPor = new RadioGroup(QStringLiteral("RGFiltrarPor"), QStringLiteral(" Filtrar por "),
                                  {QStringLiteral("PERÍODO DE NOMES"), QStringLiteral("SELECIONAR TODOS OS PRODUTOS")}, 1,
                                  1, page);
    RGOrdenar = new RadioGroup(QStringLiteral("RGOrdenar"), QStringLiteral(" Ordenar por "),
                               {QStringLiteral("CÓDIGO CRESCENTE"), QStringLiteral("CÓDIGO DECRESCENTE"),
                                QStringLiteral("DESCRIÇÃO CRESCENTE"), QStringLiteral("DESCRIÇÃO DECRESCENTE")},
                               2, 2, page);
    col->addWidget(RGFiltrarPor);
    col->addWidget(RGOrdenar);
    col->addStretch();

    criarBotoes();

    // The start field gets the shared key handling; the end field is watched by this window's
    // eventFilter instead.
    FieldKeys::install(txtInicio);
    txtFim->installEventFilter(this);
}

void TFFiltroEstoqueSimples::FormShow() { txtInicio->setFocus(); }

bool TFFiltroEstoqueSimples::eventFilter(QObject *watched, QEvent *event)
{
    // Return, Enter and Down preview the report and Up returns to the previous field; these keys
    // are consumed, and any other key goes to the base class.
    if (watched == txtFim && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down: btnVisualizarClick(); return true;
        case Qt::Key_Up: FieldKeys::focusPrevious(txtFim); return true;
        default: break;
        }
    }
    return ReportFilterWindowOf::eventFilter(watched, event);
}

QStringList TFFiltroEstoqueSimples::linhasBase()
{
    return {QStringLiteral("SELECT TPRODUTO.CODIGO, TPRODUTO.DESCRICAO, TPRODUTO.UNIDADE, TPRODUTO.ESTOQUEATUAL "),
            QStringLiteral("FROM TPRODUTO ")};
}

bool TFFiltroEstoqueSimples::gerar_relatorio()
{
    Query &q = *novoRelatorio().QEstoque;
    QStringList sql = linhasBase();
    if (RGFiltrarPor->itemIndex() == kPeriodoDeNomes) {
        // Both ends included; the typed texts reach the statement only as parameters.
        sql << QStringLiteral("WHERE TPRODUTO.DESCRICAO >= :nomeinicio")
            << QStringLiteral("AND TPRODUTO.DESCRICAO <= :nomefim");
        // Both ends are included: from "A" to "C" lists "BOLA" and "C" but not "CANETA", which
        // sorts after "C".
        q.setParam(QStringLiteral("nomeinicio"), txtInicio->text());
        q.setParam(QStringLiteral("nomefim"), txtFim->text());
    }
    static const char *const orders[] = {"ORDER BY TPRODUTO.CODIGO", "ORDER BY TPRODUTO.CODIGO DESC",
                                         "ORDER BY TPRODUTO.DESCRICAO", "ORDER BY TPRODUTO.DESCRICAO DESC"};
    // Order indexes 0 to 3 give code or description, ascending or descending; any other index is
    // clamped into that range.
    sql << QString::fromLatin1(orders[std::clamp(RGOrdenar->itemIndex(), 0, 3)]);
    q.setSql(sql);

    const WaitCursor busy; // the engine runs the statement
    m_relatorio->abrir();
    return true;
}
