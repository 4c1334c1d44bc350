/*
 * Builds the SQL for the history list as a UNION ALL of two branches, movement history and stock
 * corrections, with one shared column list from kColunas so both branches line up. Each branch
 * gets its WHERE clauses from the filter, or is dropped when the filter excludes its table. The
 * union is ordered newest first, optionally limited and keyset-paged after a Key, then joined to
 * TPRODUTO for the before and after product descriptions. Parameters are bound by name after the
 * text is set.
 */
#include "HistoryQuery.h"
#include "Command.h"

namespace HistoryQuery {

namespace {

// Column, its type where a branch has no value for it, and the movement history's
// expression and the correction's ("" for none).
struct Coluna {
    const char *name, *type, *movimento, *correcao;
};

// This order is the select order of both branches and of columns(); CHAVE must stay first, as
// paging reads kColunas[0]. Keys never collide across the tables: movement ID 7 gives 14,
// correction ID 7 gives 15.
const Coluna kColunas[] = {
    {"CHAVE", "BIGINT", "H.ID * 2", "A.ID * 2 + 1"},
    {"DATAHORA", "TIMESTAMP", "H.DATAHORA", "A.DATAHORA"},
    {"USUARIO", "VARCHAR(63)", "H.USUARIO", "A.USUARIO"},
    {"OPERACAO", "VARCHAR(10)", "H.OPERACAO", "CAST('CORRECAO' AS VARCHAR(10))"},
    {"CODIGO", "INTEGER", "H.CODIGO", ""},
    {"PRODUTO", "INTEGER", "H.PRODUTO", "A.PRODUTO"},
    {"NOVO_PRODUTO", "INTEGER", "H.NOVO_PRODUTO", "A.PRODUTO"},
    {"TIPO", "VARCHAR(20)", "H.TIPO", ""},
    {"NOVO_TIPO", "VARCHAR(20)", "H.NOVO_TIPO", ""},
    {"QUANTIDADE", "DOUBLE PRECISION", "H.QUANTIDADE", ""},
    {"NOVO_QUANTIDADE", "DOUBLE PRECISION", "H.NOVO_QUANTIDADE", ""},
    {"PRECO_UNITARIO", "DOUBLE PRECISION", "H.PRECO_UNITARIO", ""},
    {"NOVO_PRECO_UNITARIO", "DOUBLE PRECISION", "H.NOVO_PRECO_UNITARIO", ""},
    {"PRECO_TOTAL", "DOUBLE PRECISION", "H.PRECO_TOTAL", ""},
    {"NOVO_PRECO_TOTAL", "DOUBLE PRECISION", "H.NOVO_PRECO_TOTAL", ""},
    {"FORNECEDOR", "INTEGER", "H.FORNECEDOR", ""},
    {"NOVO_FORNECEDOR", "INTEGER", "H.NOVO_FORNECEDOR", ""},
    {"CLIENTE", "INTEGER", "H.CLIENTE", ""},
    {"NOVO_CLIENTE", "INTEGER", "H.NOVO_CLIENTE", ""},
    {"CENTRO_CUSTO", "INTEGER", "H.CENTRO_CUSTO", ""},
    {"NOVO_CENTRO_CUSTO", "INTEGER", "H.NOVO_CENTRO_CUSTO", ""},
    {"NOTA_COMPRA", "VARCHAR(50)", "H.NOTA_COMPRA", ""},
    {"NOVO_NOTA_COMPRA", "VARCHAR(50)", "H.NOVO_NOTA_COMPRA", ""},
    {"DATA", "DATE", "H.DATA", ""},
    {"NOVO_DATA", "DATE", "H.NOVO_DATA", ""},
    {"HORARIO", "TIME", "H.HORARIO", ""},
    {"NOVO_HORARIO", "TIME", "H.NOVO_HORARIO", ""},
    {"ESTOQUE_ANTES", "DOUBLE PRECISION", "", "A.ESTOQUE_ANTES"},
    {"ESTOQUE_DEPOIS", "DOUBLE PRECISION", "", "A.ESTOQUE_DEPOIS"},
    {"USUARIO_CRIACAO", "VARCHAR(63)", "H.USUARIO_CRIACAO", ""},
    {"DATAHORA_CRIACAO", "TIMESTAMP", "H.DATAHORA_CRIACAO", ""},
};

QString selectList(bool movimento)
{
    QStringList out;
    for (const Coluna &c : kColunas) {
        const char *expr = movimento ? c.movimento : c.correcao;
        // An empty expression becomes a typed null, e.g. CODIGO in the correction branch is
        // "CAST(NULL AS INTEGER) AS CODIGO", so both branches have the same columns and types.
        out << (*expr ? QStringLiteral("%1 AS %2").arg(QLatin1String(expr), QLatin1String(c.name))
                      : QStringLiteral("CAST(NULL AS %1) AS %2").arg(QLatin1String(c.type), QLatin1String(c.name)));
    }
    return out.join(QStringLiteral(", "));
}

// The rows of one table that pass the filter (and come after `after`), or nothing when
// the filter rules the whole table out.
QStringList ramo(bool movimento, const HistoryFilter &f, const std::optional<Key> &after)
{
    using Op = HistoryFilter::Operacao;
    // Only movements have the Alteração and Exclusão operations and a movement code, so those
    // filters drop the correction branch; a Correção filter drops the movement branch.
    if (movimento && f.operacao == Op::Correcao)
        return {};
    if (!movimento && (f.operacao == Op::Alteracao || f.operacao == Op::Exclusao || !f.movimentacao.isNull()))
        return {};
    const QString t = movimento ? QStringLiteral("H") : QStringLiteral("A");
    QStringList sql{QStringLiteral("SELECT ") + selectList(movimento),
                    movimento ? QStringLiteral("FROM TMOVIMENTACAO_HIST H") : QStringLiteral("FROM TESTOQUE_AJUSTE A"),
                    QStringLiteral("WHERE %1.DATAHORA >= :inicio AND %1.DATAHORA < :fim").arg(t)};
    if (!f.usuario.trimmed().isEmpty())
        sql << QStringLiteral("AND %1.USUARIO = :usuario").arg(t);
    // In the movement branch a product matches on either side of the change, so a movement moved
    // to another product is listed under both codes.
    if (!f.produto.isNull())
        sql << (movimento ? QStringLiteral("AND (H.PRODUTO = :produto OR H.NOVO_PRODUTO = :produto)")
                          : QStringLiteral("AND A.PRODUTO = :produto"));
    if (movimento && !f.movimentacao.isNull())
        sql << QStringLiteral("AND H.CODIGO = :movimentacao");
    // Todas adds no operation test; Correcao does not get here, as the movement branch is dropped
    // for it.
    if (movimento && f.operacao != Op::Todas)
        sql << QStringLiteral("AND H.OPERACAO = :operacao");
    // Keyset paging for the DATAHORA DESC, CHAVE DESC order: the first clause bounds DATAHORA on
    // its own, the second keeps rows strictly older than the key or of the same moment with a
    // smaller CHAVE, so the key row itself is excluded.
    if (after)
        sql << QStringLiteral("AND %1.DATAHORA <= :apos_datahora").arg(t)
            << QStringLiteral("AND (%1.DATAHORA < :apos_datahora OR %2 < :apos_chave)")
                   .arg(t, QLatin1String(movimento ? kColunas[0].movimento : kColunas[0].correcao));
    return sql;
}

void build(Query &q, const HistoryFilter &f, const std::optional<Key> &after, int rows)
{
    QStringList uniao = ramo(true, f, after);
    const QStringList correcoes = ramo(false, f, after);
    // Both branches are dropped only for a Correção filter together with a movement code; the
    // movement branch is then kept without its operation test and emptied with 1 = 0, so the
    // statement still runs and returns the usual columns.
    if (uniao.isEmpty() && correcoes.isEmpty()) {
        // Corrections of one movement: there are none, but the columns stay the same.
        HistoryFilter todas = f;
        todas.operacao = HistoryFilter::Operacao::Todas;
        uniao = ramo(true, todas, after) << QStringLiteral("AND 1 = 0");
    }
    if (!uniao.isEmpty() && !correcoes.isEmpty())
        uniao << QStringLiteral("UNION ALL");
    uniao += correcoes;

    QStringList sql{QStringLiteral("SELECT X.*, P.DESCRICAO, N.DESCRICAO AS NOVO_DESCRICAO FROM ("),
                    QStringLiteral("SELECT * FROM (")};
    sql += uniao;
    // The limit applies inside, to the union, so a page counts history rows before the product
    // joins; the outer ORDER BY restates the order after the joins.
    sql << QStringLiteral(") U ORDER BY U.DATAHORA DESC, U.CHAVE DESC");
    if (rows > 0)
        sql << QStringLiteral("ROWS %1").arg(rows);
    sql << QStringLiteral(") X")
        << QStringLiteral("LEFT JOIN TPRODUTO P ON P.CODIGO = X.PRODUTO")
        << QStringLiteral("LEFT JOIN TPRODUTO N ON N.CODIGO = X.NOVO_PRODUTO")
        << QStringLiteral("ORDER BY X.DATAHORA DESC, X.CHAVE DESC");
    q.setSql(sql);
    q.clearParams();
    q.setParam(QStringLiteral("inicio"), QDateTime(f.inicio, QTime(0, 0)));
    // The end is exclusive at the midnight after fim, so the whole final day counts.
    q.setParam(QStringLiteral("fim"), QDateTime(f.fim.addDays(1), QTime(0, 0)));
    if (!f.usuario.trimmed().isEmpty())
        q.setParam(QStringLiteral("usuario"), f.usuario.trimmed().toUpper());
    if (!f.produto.isNull())
        q.setParam(QStringLiteral("produto"), f.produto);
    if (!f.movimentacao.isNull())
        q.setParam(QStringLiteral("movimentacao"), f.movimentacao);
    // Only these two bind the operation parameter, matching the test ramo adds; Todas and Correcao
    // bind none.
    if (f.operacao == HistoryFilter::Operacao::Alteracao)
        q.setParam(QStringLiteral("operacao"), kAlteracao);
    else if (f.operacao == HistoryFilter::Operacao::Exclusao)
        q.setParam(QStringLiteral("operacao"), kExclusao);
    if (after) {
        q.setParam(QStringLiteral("apos_datahora"), after->datahora);
        q.setParam(QStringLiteral("apos_chave"), after->chave);
    }
}

} // namespace

// Zero rows and no key: the whole list in one statement.
void prepare(Query &query, const HistoryFilter &filter) { build(query, filter, std::nullopt, 0); }

void preparePage(Query &query, const HistoryFilter &filter, const std::optional<Key> &after, int rows)
{
    build(query, filter, after, rows);
}

QStringList columns()
{
    QStringList out;
    for (const Coluna &c : kColunas)
        out << QString::fromLatin1(c.name);
    // The two descriptions come last, as the outer select adds them after X.*.
    return out << QStringLiteral("DESCRICAO") << QStringLiteral("NOVO_DESCRICAO");
}

QString operacaoTexto(const QString &stored)
{
    if (stored == kAlteracao)
        return QStringLiteral("Alteração");
    if (stored == kExclusao)
        return QStringLiteral("Exclusão");
    if (stored == kCorrecao)
        return QStringLiteral("Correção de estoque");
    // Any other stored text is shown as stored.
    return stored;
}

} // namespace HistoryQuery
