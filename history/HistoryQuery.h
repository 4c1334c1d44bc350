#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Query;

// What the history window asks for. Every part is optional except the period.
struct HistoryFilter {
    enum class Operacao { Todas, Alteracao, Exclusao, Correcao };
    QDate inicio, fim;     // both days included
    QString usuario;       // a login; empty: everyone (compared upper-cased)
    QVariant produto;      // TPRODUTO.CODIGO, before or after the change; null: every product
    QVariant movimentacao; // TMOVIMENTACAO.CODIGO; null: every movement (corrections have none)
    Operacao operacao = Operacao::Todas;
};

// The history as one list, newest first: changes and deletions of movements
// (TMOVIMENTACAO_HIST) and stock corrections (TESTOQUE_AJUSTE). Each row holds the values
// before a change beside the values after it (the NOVO_ columns; none for a deletion),
// and for a correction the stock before and after. The database filters, orders and
// pages; CHAVE tells the rows of both tables apart and orders rows of the same moment.
namespace HistoryQuery {

// The last row of a page: the next page starts after it.
struct Key {
    QDateTime datahora;
    qint64 chave = 0;
};

// The whole list for a filter (report and export).
void prepare(Query &query, const HistoryFilter &filter);
// At most `rows` rows, after `after` when given.
void preparePage(Query &query, const HistoryFilter &filter, const std::optional<Key> &after, int rows);

// The columns of every row, in order.
QStringList columns();

// Stored operation texts and what the window shows for them.
inline const QString kAlteracao = QStringLiteral("ALTERACAO");
inline const QString kExclusao = QStringLiteral("EXCLUSAO");
inline const QString kCorrecao = QStringLiteral("CORRECAO");
QString operacaoTexto(const QString &stored);

} // namespace HistoryQuery
