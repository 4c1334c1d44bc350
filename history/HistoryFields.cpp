/*
 * Turns one history row, read through RowSource by row index and column name, into what the window
 * and the printed report show: which before/after column pairs to compare, each value's display
 * text and whether a field changed. The OPERACAO column picks the field list and marks deletions
 * and corrections, using the stored texts HistoryQuery defines.
 */
#include "HistoryFields.h"
#include "Formats.h"
#include "HistoryQuery.h"
#include "RowSource.h"

namespace HistoryFields {

namespace {

// The after column is the before column with the prefix NOVO_, e.g. QUANTIDADE and
// NOVO_QUANTIDADE.
Campo campo(const char *rotulo, const char *coluna)
{
    const QString c = QString::fromLatin1(coluna);
    return {QString::fromUtf8(rotulo), c, QStringLiteral("NOVO_") + c};
}

// Matches both sides of a price, as PRECO_TOTAL and NOVO_PRECO_TOTAL both contain the text.
bool dinheiro(const QString &column) { return column.contains(QLatin1String("PRECO_")); }

} // namespace

const std::vector<Campo> &movimento()
{
    static const std::vector<Campo> c = {
        campo("Produto", "PRODUTO"),
        campo("Tipo", "TIPO"),
        campo("Quantidade", "QUANTIDADE"),
        campo("Preço Unitário", "PRECO_UNITARIO"),
        campo("Preço Total", "PRECO_TOTAL"),
        campo("Fornecedor", "FORNECEDOR"),
        campo("Cliente", "CLIENTE"),
        campo("Centro de Custo", "CENTRO_CUSTO"),
        campo("Número da Nota", "NOTA_COMPRA"),
        campo("Data", "DATA"),
        campo("Horário", "HORARIO"),
    };
    return c;
}

// A correction compares the product with itself, since the query fills NOVO_PRODUTO from the same
// column, and the stock before and after.
const std::vector<Campo> &correcao()
{
    static const std::vector<Campo> c = {
        {QStringLiteral("Produto"), QStringLiteral("PRODUTO"), QStringLiteral("NOVO_PRODUTO")},
        {QStringLiteral("Estoque Atual"), QStringLiteral("ESTOQUE_ANTES"), QStringLiteral("ESTOQUE_DEPOIS")},
    };
    return c;
}

const std::vector<Campo> &campos(const RowSource &rows, int row)
{
    return correcaoDeEstoque(rows, row) ? correcao() : movimento();
}

bool exclusao(const RowSource &rows, int row)
{
    return rows.value(row, QStringLiteral("OPERACAO")).toString() == HistoryQuery::kExclusao;
}

bool correcaoDeEstoque(const RowSource &rows, int row)
{
    return rows.value(row, QStringLiteral("OPERACAO")).toString() == HistoryQuery::kCorrecao;
}

QString texto(const RowSource &rows, int row, const QString &column)
{
    const QVariant v = rows.value(row, column);
    // A null or missing value shows as empty text, before any column-specific format.
    if (v.isNull() || !v.isValid())
        return {};
    // Each product column reads its own description, PRODUTO with DESCRICAO and NOVO_PRODUTO with
    // NOVO_DESCRICAO; with no description only the code shows.
    if (column == QLatin1String("PRODUTO") || column == QLatin1String("NOVO_PRODUTO")) {
        const QString descricao =
            rows.value(row, column == QLatin1String("PRODUTO") ? QStringLiteral("DESCRICAO")
                                                               : QStringLiteral("NOVO_DESCRICAO"))
                .toString();
        return descricao.isEmpty() ? v.toString() : v.toString() + QStringLiteral(" - ") + descricao;
    }
    if (dinheiro(column))
        return Formats::currency(v.toDouble());
    // Chosen by stored type, so a DATE value falls through to the general text format.
    if (v.typeId() == QMetaType::QTime)
        return Formats::shortTime(v.toTime());
    if (v.typeId() == QMetaType::QDateTime)
        return Formats::date(v.toDateTime().date()) + QLatin1Char(' ') + Formats::time(v.toDateTime().time());
    return Formats::text(v);
}

bool mudou(const RowSource &rows, int row, const Campo &campo)
{
    if (exclusao(rows, row))
        return false;
    const QVariant a = rows.value(row, campo.antes), d = rows.value(row, campo.depois);
    // One side null and the other not counts as a change; both null does not.
    if (a.isNull() != d.isNull())
        return true;
    return !a.isNull() && a != d;
}

QString operacao(const RowSource &rows, int row)
{
    return HistoryQuery::operacaoTexto(rows.value(row, QStringLiteral("OPERACAO")).toString());
}

QString quando(const RowSource &rows, int row, const QString &column) { return texto(rows, row, column); }

} // namespace HistoryFields
