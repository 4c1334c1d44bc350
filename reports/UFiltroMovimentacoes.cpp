/*
 * Builds the movement report's filter window and, from its choices, the report's statement.
 * criarControles lays out the kind, filter and order choices, the period and the five lookup
 * lists, and FormShow fills the lists and sets the default period. montar_relatorio binds the
 * dates and kind, appends one condition set per filter with its code found through localizar, then
 * appends the order through ordenarContando. ordenarContando counts the movements with
 * movimentosAte first, so that ordenar can choose between an ORDER BY and a MovementWalk
 * statement. m_lookupFailed carries a failed lookup from the lambdas back to montar_relatorio.
 */
#include "WaitCursor.h"
#include "UFiltroMovimentacoes.h"
#include "Command.h"
#include "DataError.h"
#include "Dialogs.h"
#include "FieldKeys.h"
#include "Formats.h"
#include "MaskEdit.h"
#include "MovementWalk.h"
#include "RadioGroup.h"
#include "ReportParts.h"
#include "UDM.h"
#include "URelatorioMovimentacoes.h"
#include "UpperCase.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

TFFiltroMovimentacoes::TFFiltroMovimentacoes(QWidget *owner)
    : ReportFilterWindowOf(owner, "FFiltroMovimentacoes", QStringLiteral("Filtro de Relatório de Movimentações"),
                           {511, 486})
{
    // The controls are built once, in the constructor; FormShow only refills the lists and the
    // period each time the window is shown.
    criarControles();
}

TFFiltroMovimentacoes::~TFFiltroMovimentacoes() = default;

void TFFiltroMovimentacoes::criarControles()
{
    QVBoxLayout *col = pagina();
    QWidget *page = col->parentWidget();

    RGRelatorio = new RadioGroup(QStringLiteral("RGRelatorio"), QStringLiteral("Relatório de: "),
                                 {QStringLiteral("Entradas"), QStringLiteral("Saídas"), QStringLiteral("Entradas e Saídas")},
                                 3, 2, page);
    RGFiltro = new RadioGroup(QStringLiteral("RGFiltro"), QStringLiteral("Filtrar por: "),
                              {QStringLiteral("Produto"), QStringLiteral("Grupo"), QStringLiteral("Subgrupo"),
                               QStringLiteral("Fornecedor"), QStringLiteral("Cliente"),
                               QStringLiteral("Fornecedor e Produto"), QStringLiteral("Cliente e Produto"),
                               QStringLiteral("Selecionar tudo")},
                              3, 7, page);
    RGOrdenar = new RadioGroup(QStringLiteral("RGOrdenar"), QStringLiteral("Ordenar por: "),
                               {QStringLiteral("Produto"), QStringLiteral("Fornecedor"), QStringLiteral("Cliente"),
                                QStringLiteral("Data"), QStringLiteral("Valor")},
                               5, 0, page);
    col->addWidget(RGRelatorio);
    col->addWidget(RGFiltro);
    col->addWidget(RGOrdenar);

    auto *periodo = new QHBoxLayout;
    txtDataInicial = new MaskEdit(page);
    txtDataInicial->setObjectName(QStringLiteral("txtDataInicial"));
    txtDataFinal = new MaskEdit(page);
    txtDataFinal->setObjectName(QStringLiteral("txtDataFinal"));
    // Both period fields get the same date mask and width, so lerData later parses whatever text
    // the mask admits.
    for (MaskEdit *e : {txtDataInicial, txtDataFinal}) {
        e->setEditMask(Formats::kDateMask);
        e->setFixedWidth(90);
    }
    periodo->addWidget(new QLabel(QStringLiteral("Período de: "), page));
    periodo->addWidget(txtDataInicial);
    periodo->addWidget(new QLabel(QStringLiteral(" à "), page));
    periodo->addWidget(txtDataFinal);
    periodo->addStretch();
    col->addLayout(periodo);

    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(3);
    CBCliente = ReportParts::lista("CBCliente", page, true);
    CBProduto = ReportParts::lista("CBProduto", page, true);
    CBFornecedor = ReportParts::lista("CBFornecedor", page, true);
    CBGrupo = ReportParts::lista("CBGrupo", page, true);
    CBSubgrupo = ReportParts::lista("CBSubgrupo", page, true);
    const std::pair<const char *, QComboBox *> lists[] = {
        {"Cliente", CBCliente}, {"Produto", CBProduto}, {"Fornecedor", CBFornecedor},
        {"Grupo", CBGrupo},     {"Subgrupo", CBSubgrupo},
    };
    int row = 0;
    for (const auto &[caption, cb] : lists) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), page), row, 0);
        grid->addWidget(cb, row++, 1);
        // Each list sends its keys through eventFilter, so Enter in a list previews the report
        // instead of acting on the combo box.
        cb->installEventFilter(this);
    }
    grid->setColumnStretch(1, 1);
    col->addLayout(grid);
    col->addStretch();

    // The window's buttons come after the page's controls, so they sit below the stretch that
    // closes the column.
    criarBotoes();

    FieldKeys::install({txtDataInicial, txtDataFinal});
}

bool TFFiltroMovimentacoes::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are examined; every other event, and every other key, goes on to
    // QDialog::eventFilter.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return and Enter both preview, and returning true consumes the key so the combo box
            // never sees it.
            btnVisualizarClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::pair<QString, QString> TFFiltroMovimentacoes::periodoPadrao(const QDate &today)
{
    // The whole month, its last day taken from the calendar (29 February included).
    const int m = today.month(), y = today.year(), d = QDate(y, m, 1).daysInMonth();
    // The month is padded to two digits by hand: month 7 gives "07", and month 11 stays "11". The
    // day needs no padding, because the first day is always "01" and daysInMonth never returns
    // less than 28.
    const QString mes = m >= 10 ? QString::number(m) : QStringLiteral("0") + QString::number(m);
    return {QStringLiteral("01/%1/%2").arg(mes).arg(y), QStringLiteral("%1/%2/%3").arg(d).arg(mes).arg(y)};
}

void TFFiltroMovimentacoes::FormShow()
{
    // The five lists are refilled from their caches on every show, so a register edited elsewhere
    // appears the next time the window opens.
    ReportParts::preencher(CBProduto, DM->TBPRODUTOS, "DESCRICAO", true);
    ReportParts::preencher(CBGrupo, DM->TBGRUPO, "DESCRICAO", true);
    ReportParts::preencher(CBSubgrupo, DM->TBSUBGRUPO, "DESCRICAO", true);
    ReportParts::preencher(CBFornecedor, DM->TBFORNECEDOR, "DESCRICAO", true);
    ReportParts::preencher(CBCliente, DM->TBCLIENTE, "NOME", true);
    // The default period is recomputed from the current date on each show, which replaces any
    // period typed during an earlier showing.
    const auto [inicio, fim] = periodoPadrao(QDate::currentDate());
    txtDataInicial->setText(inicio);
    txtDataFinal->setText(fim);
}

QDate TFFiltroMovimentacoes::lerData(MaskEdit *edit) const
{
    // Any text that Formats::parseDate rejects, including a mask that is only partly filled,
    // becomes a DataError. That error leaves montar_relatorio before any lookup or SQL runs.
    const QDate d = Formats::parseDate(edit->text());
    if (!d.isValid())
        throw DataError(QStringLiteral("'%1' não é uma data válida.").arg(edit->text()));
    return d;
}

bool TFFiltroMovimentacoes::localizar(TableCache *cache, const char *column, QComboBox *list, const QString &message)
{
    const QString text = list->currentText();
    // The cache is opened before every search. An empty list text fails without a search, and so
    // does text that matches no row of `column`.
    cache->open();
    if (text.isEmpty() || !cache->locate(QString::fromLatin1(column), text)) {
        Dialogs::instance().information(this, message);
        // Only the flag is set here; montar_relatorio checks it once, after every lookup of the
        // chosen filter has run. Because of that, with two lookups both messages can be shown.
        m_lookupFailed = true;
        return false;
    }
    return true;
}

QStringList TFFiltroMovimentacoes::linhasBase()
{
    // The lines end at the period condition. Every later condition begins with " and", and
    // movimentosAte finds the start of the conditions by this exact where line, so its text must
    // stay the same.
    return {
        QStringLiteral("select TMOVIMENTACAO.CODIGO "),
        QStringLiteral(", TMOVIMENTACAO.QUANTIDADE "),
        QStringLiteral(", TMOVIMENTACAO.PRECO_UNITARIO "),
        QStringLiteral(", TMOVIMENTACAO.PRECO_TOTAL "),
        QStringLiteral(", TMOVIMENTACAO.DATA "),
        QStringLiteral(", TMOVIMENTACAO.HORARIO "),
        QStringLiteral(", TMOVIMENTACAO.NOTA_COMPRA "),
        QStringLiteral(", TPRODUTO.DESCRICAO as produto "),
        QStringLiteral(", TFORNECEDOR.DESCRICAO as fornecedor "),
        QStringLiteral(", TCLIENTE.NOME as cliente "),
        QStringLiteral(", TMOVIMENTACAO.TIPO "),
        QStringLiteral("from TMOVIMENTACAO "),
        QStringLiteral("left join TPRODUTO on(TMOVIMENTACAO.PRODUTO = TPRODUTO.CODIGO) "),
        QStringLiteral("left join TFORNECEDOR on(TMOVIMENTACAO.FORNECEDOR = TFORNECEDOR.CODIGO) "),
        QStringLiteral("left join TCLIENTE on(TMOVIMENTACAO.CLIENTE = TCLIENTE.CODIGO) "),
        QStringLiteral(" where TMOVIMENTACAO.DATA >= :datainicial "),
        QStringLiteral(" and TMOVIMENTACAO.DATA <= :datafinal "),
    };
}

QStringList TFFiltroMovimentacoes::ordenar(QStringList sql, int ordem, int movimentos)
{
    // By a register's text over many movements the engine would sort them all before
    // handing out the first: walk the register instead.
    static const MovementWalk::Key keys[] = {MovementWalk::Key::Produto, MovementWalk::Key::Fornecedor,
                                             MovementWalk::Key::Cliente};
    // A walk is chosen only for the three register-text orders (0 product, 1 supplier, 2
    // customer), and only when at least kRowsWorthAWalk movements were counted. The default
    // `movimentos` of 0 therefore always gives an ORDER BY.
    if (ordem >= 0 && ordem <= 2 && movimentos >= MovementWalk::kRowsWorthAWalk)
        return MovementWalk::statement(sql, keys[ordem], MovementWalk::shapeFor(movimentos), MovementWalk::kStretch);
    static const char *const orders[] = {" ORDER BY TPRODUTO.DESCRICAO", " ORDER BY TFORNECEDOR.DESCRICAO",
                                         " ORDER BY TCLIENTE.NOME", " ORDER BY TMOVIMENTACAO.DATA",
                                         " ORDER BY TMOVIMENTACAO.PRECO_TOTAL"};
    // The index is clamped, so a negative index orders by product and anything above 4 orders by
    // value. For example, ordem 3 appends " ORDER BY TMOVIMENTACAO.DATA".
    sql << QString::fromLatin1(orders[std::clamp(ordem, 0, 4)]);
    return sql;
}

QStringList TFFiltroMovimentacoes::ordenarContando(const Query &relatorio, const QStringList &sql, int ordem)
{
    const bool porTexto = ordem >= 0 && ordem <= 2; // only these can be walked
    // The count is capped at kRowsWorthAWholeWalk, so the extra query stops early on large tables.
    // Date and value orders skip the count and pass 0, which always leads to an ORDER BY.
    return ordenar(sql, ordem, porTexto ? movimentosAte(relatorio, sql, MovementWalk::kRowsWorthAWholeWalk) : 0);
}

int TFFiltroMovimentacoes::movimentosAte(const Query &relatorio, const QStringList &sql, int limite)
{
    // The conditions on the movement's own columns bound the rows from above and are
    // answered on its indexes; those on the product (group, subgroup) would need the join.
    QStringList where;
    // Every line from the period condition onward is kept except those naming TPRODUTO. This drops
    // the product join and the group and subgroup conditions, while the product, supplier,
    // customer and kind conditions on TMOVIMENTACAO remain.
    for (const QString &line : sql.mid(sql.indexOf(QStringLiteral(" where TMOVIMENTACAO.DATA >= :datainicial "))))
        if (!line.contains(QLatin1String("TPRODUTO")))
            where << line;
    // The inner select reads at most `limite` codes, so the count returned is the smaller of the
    // matching rows and `limite`.
    Query count(relatorio.connection(),
                QStringList{QStringLiteral("select count(*) from (select first %1 TMOVIMENTACAO.CODIGO from TMOVIMENTACAO").arg(limite)}
                    << where << QStringLiteral(")"));
    static const QRegularExpression placeholder(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    // Only the placeholders left in the count's text are bound, each with the value already set on
    // the report's query. This is why the dropped group and subgroup parameters are never needed
    // here.
    auto it = placeholder.globalMatch(count.sql());
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        count.setParam(name, relatorio.param(name));
    }
    return count.scalar().toInt();
}

bool TFFiltroMovimentacoes::montar_relatorio()
{
    // Each call starts a new report holder, and its query receives both the parameters and the
    // statement built below.
    Query &q = *novoRelatorio().QRelatorio;
    QStringList sql = linhasBase();
    q.setParam(QStringLiteral("datainicial"), lerData(txtDataInicial));
    q.setParam(QStringLiteral("datafinal"), lerData(txtDataFinal));

    // Index 2 (entries and exits) adds no kind condition, so both kinds are read.
    const int tipo = RGRelatorio->itemIndex();
    if (tipo == 0 || tipo == 1) {
        sql << QStringLiteral("and TMOVIMENTACAO.TIPO = :tipo ");
        q.setParam(QStringLiteral("tipo"), tipo == 0 ? QStringLiteral("ENTRADA") : QStringLiteral("SAIDA"));
    }
    // With both kinds the group and join lines carry no trailing blank.
    const QString blank = tipo == 2 ? QString() : QStringLiteral(" ");
    const QString joinLine = QStringLiteral(" and TMOVIMENTACAO.PRODUTO = TPRODUTO.CODIGO");
    const QString groupLine = QStringLiteral(" and TPRODUTO.GRUPO = :grupo");

    m_lookupFailed = false;
    // Each lambda appends its condition before the lookup, so the line is in the statement even
    // when the lookup fails and its parameter stays unbound.
    auto produto = [&] {
        sql << QStringLiteral(" and TMOVIMENTACAO.PRODUTO = :produto ");
        if (localizar(DM->TBPRODUTOS, "DESCRICAO", CBProduto, QStringLiteral("Produto não encontrado!")))
            q.setParam(QStringLiteral("produto"), DM->TBPRODUTOS->fieldByName(QStringLiteral("CODIGO"))->value());
    };
    auto fornecedor = [&] {
        sql << QStringLiteral(" and TMOVIMENTACAO.FORNECEDOR = :fornecedor ");
        if (localizar(DM->TBFORNECEDOR, "DESCRICAO", CBFornecedor, QStringLiteral("Fornecedor não encontrado!")))
            q.setParam(QStringLiteral("fornecedor"), DM->TBFORNECEDOR->fieldByName(QStringLiteral("CODIGO"))->value());
    };
    auto cliente = [&] {
        sql << QStringLiteral(" and TMOVIMENTACAO.CLIENTE = :cliente ");
        if (localizar(DM->TBCLIENTE, "NOME", CBCliente, QStringLiteral("Cliente não encontrado!")))
            q.setParam(QStringLiteral("cliente"), DM->TBCLIENTE->fieldByName(QStringLiteral("CODIGO"))->value());
    };
    // Cases 5 and 6 run two lookups in turn; the default case (select all) adds no condition, so
    // only the period and kind restrict the rows.
    switch (RGFiltro->itemIndex()) {
    case 0: produto(); break;
    case 1:
        sql << QStringLiteral(" and TMOVIMENTACAO.PRODUTO = TPRODUTO.CODIGO ") << groupLine + blank;
        if (localizar(DM->TBGRUPO, "DESCRICAO", CBGrupo, QStringLiteral("Grupo não encontrado!")))
            q.setParam(QStringLiteral("grupo"), DM->TBGRUPO->fieldByName(QStringLiteral("CODIGO"))->value());
        break;
    case 2:
        sql << joinLine + blank << groupLine + blank << QStringLiteral(" and TPRODUTO.SUBGRUPO = :subgrupo ");
        if (localizar(DM->TBSUBGRUPO, "DESCRICAO", CBSubgrupo, QStringLiteral("Grupo não encontrado!"))) {
            // A subgroup binds its own group too, taken from the subgroup row, so the group and
            // subgroup conditions agree.
            q.setParam(QStringLiteral("grupo"), DM->TBSUBGRUPO->fieldByName(QStringLiteral("GRUPO"))->value());
            q.setParam(QStringLiteral("subgrupo"), DM->TBSUBGRUPO->fieldByName(QStringLiteral("CODIGO"))->value());
        }
        break;
    case 3: fornecedor(); break;
    case 4: cliente(); break;
    case 5: produto(); fornecedor(); break;
    case 6: produto(); cliente(); break;
    default: break;
    }
    // On a failed lookup the statement is still set, with a plain ORDER BY, and no count is run.
    // The window then closes without opening the report.
    if (m_lookupFailed) {
        q.setSql(ordenar(sql, RGOrdenar->itemIndex()));
        close();
        return false;
    }
    // The report's parameters are already bound at this point, because movimentosAte copies them
    // into its count query.
    q.setSql(ordenarContando(q, sql, RGOrdenar->itemIndex()));

    {
        const WaitCursor busy; // the engine runs the statement
        m_relatorio->abrir();
    }
    TFRelatorioMovimentacoes &r = *m_relatorio;
    // The sums section is turned on only for entries and exits together.
    r.mostrarSomas(RGRelatorio->itemIndex() == 2);

    static const char *const sobre = "Este relatório diz respeito as movimentações de estoque do ";
    const QString base = QString::fromUtf8(sobre);
    QString explicacao;
    // The explanation follows the same filter index as the conditions, naming whatever text each
    // list shows at this moment.
    switch (RGFiltro->itemIndex()) {
    case 0: explicacao = base + QStringLiteral("produto ") + CBProduto->currentText(); break;
    case 1: explicacao = base + QStringLiteral("grupo ") + CBGrupo->currentText(); break;
    case 2: explicacao = base + QStringLiteral("subgrupo ") + CBSubgrupo->currentText(); break;
    case 3: explicacao = base + QStringLiteral("fornecedor ") + CBFornecedor->currentText(); break;
    case 4: explicacao = base + QStringLiteral("cliente ") + CBCliente->currentText(); break;
    case 5:
        explicacao = base + QStringLiteral("fornecedor ") + CBFornecedor->currentText() + QStringLiteral(" e do produto ")
                     + CBProduto->currentText();
        break;
    case 6:
        explicacao = base + QStringLiteral("cliente ") + CBCliente->currentText() + QStringLiteral(" e do produto ")
                     + CBProduto->currentText();
        break;
    default:
        explicacao = QStringLiteral("Este relatório diz respeito a todas as movimentações de estoque registradas no sistema.");
    }
    r.setTexto(QStringLiteral("Explicacao"), explicacao);
    r.setTexto(QStringLiteral("Explicacao2"),
               QStringLiteral("no período de ") + txtDataInicial->text() + QStringLiteral(" à ") + txtDataFinal->text());
    static const char *const titulos[] = {"Relatório de Entradas", "Relatório de Saídas",
                                          "Relatório de Movimentações do Estoque"};
    // The kind index is clamped into the three titles, so 2 or more gives the whole-stock title.
    r.setTexto(QStringLiteral("Titulo"), QString::fromUtf8(titulos[std::clamp(tipo, 0, 2)]));
    return true;
}

namespace Relatorios {

void abrirFiltroMovimentacoes(QWidget *owner)
{
    // The window is created without the attribute that deletes it on close, so it is deleted here
    // once showModal returns.
    auto *w = new TFFiltroMovimentacoes(owner);
    w->setWindowTitle(QStringLiteral("Relatório de Movimentações no Estoque"));
    Dialogs::instance().showModal(w);
    delete w;
}

} // namespace Relatorios
