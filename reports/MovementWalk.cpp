#include "MovementWalk.h"
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace MovementWalk {

namespace {

struct Register {
    const char *table, *text, *column; // the register, its text, the movement's code column
};

Register registerOf(Key key)
{
    switch (key) {
    case Key::Produto: return {"TPRODUTO", "DESCRICAO", "TMOVIMENTACAO.PRODUTO"};
    case Key::Fornecedor: return {"TFORNECEDOR", "DESCRICAO", "TMOVIMENTACAO.FORNECEDOR"};
    case Key::Cliente: return {"TCLIENTE", "NOME", "TMOVIMENTACAO.CLIENTE"};
    }
    throw std::logic_error("chave de ordem desconhecida");
}

// The type of each value the report's filter binds.
const char *typeOf(const QString &name)
{
    static const std::pair<const char *, const char *> types[] = {
        {"datainicial", "TMOVIMENTACAO.DATA"},  {"datafinal", "TMOVIMENTACAO.DATA"},
        {"tipo", "TMOVIMENTACAO.TIPO"},         {"produto", "TMOVIMENTACAO.PRODUTO"},
        {"fornecedor", "TMOVIMENTACAO.FORNECEDOR"}, {"cliente", "TMOVIMENTACAO.CLIENTE"},
        {"grupo", "TPRODUTO.GRUPO"},            {"subgrupo", "TPRODUTO.SUBGRUPO"},
    };
    for (const auto &[n, column] : types)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return column;
    throw std::logic_error("parâmetro sem tipo no relatório de movimentações");
}

const QRegularExpression &placeholder()
{
    static const QRegularExpression p(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    return p;
}

} // namespace

QStringList statement(const QStringList &lines, Key key, Shape shape, int stretch)
{
    const Register r = registerOf(key);
    const QString code = QString::fromLatin1(r.column);

    // The body names the block's own variables: ":datainicial" becomes ":P_DATAINICIAL".
    QStringList names;
    QStringList body;
    for (const QString &line : lines) {
        auto it = placeholder().globalMatch(line);
        while (it.hasNext()) {
            const QString name = it.next().captured(1).toLower();
            if (!names.contains(name))
                names << name;
        }
        QString renamed = line;
        renamed.replace(placeholder(), QStringLiteral(":P_\\1"));
        body << renamed;
    }
    QStringList parameters;
    for (const QString &name : names)
        parameters << QStringLiteral("P_%1 TYPE OF COLUMN %2 = :%3")
                          .arg(name.toUpper(), QString::fromLatin1(typeOf(name)), name);

    const QString select = body.join('\n');
    const QString into = QStringLiteral(
        "INTO :CODIGO, :QUANTIDADE, :PRECO_UNITARIO, :PRECO_TOTAL, :DATA, :HORARIO, :NOTA_COMPRA, "
        ":PRODUTO, :FORNECEDOR, :CLIENTE, :TIPO DO SUSPEND;");
    // Rows of one code by date, along the (code, date) index: no sort.
    const QString byDate = QStringLiteral(" ORDER BY %1, TMOVIMENTACAO.DATA ").arg(code);
    auto rows = [&](const QString &condition) {
        return QStringLiteral("FOR %1\n and %2\n%3\n%4").arg(select, condition, byDate, into);
    };

    QStringList sql;
    sql << (parameters.isEmpty() ? QStringLiteral("EXECUTE BLOCK")
                                 : QStringLiteral("EXECUTE BLOCK (%1)").arg(parameters.join(QStringLiteral(", "))))
        << QStringLiteral("RETURNS (CODIGO TYPE OF COLUMN TMOVIMENTACAO.CODIGO, "
                          "QUANTIDADE TYPE OF COLUMN TMOVIMENTACAO.QUANTIDADE, "
                          "PRECO_UNITARIO TYPE OF COLUMN TMOVIMENTACAO.PRECO_UNITARIO, "
                          "PRECO_TOTAL TYPE OF COLUMN TMOVIMENTACAO.PRECO_TOTAL, "
                          "DATA TYPE OF COLUMN TMOVIMENTACAO.DATA, HORARIO TYPE OF COLUMN TMOVIMENTACAO.HORARIO, "
                          "NOTA_COMPRA TYPE OF COLUMN TMOVIMENTACAO.NOTA_COMPRA, "
                          "PRODUTO TYPE OF COLUMN TPRODUTO.DESCRICAO, FORNECEDOR TYPE OF COLUMN TFORNECEDOR.DESCRICAO, "
                          "CLIENTE TYPE OF COLUMN TCLIENTE.NOME, TIPO TYPE OF COLUMN TMOVIMENTACAO.TIPO)")
        << QStringLiteral("AS")
        << QStringLiteral("DECLARE K INTEGER;")
        << QStringLiteral("DECLARE DESDE BIGINT = -2147483648;")
        // Where the first stretch ended: below every code, with no text, until it walks.
        << QStringLiteral("DECLARE ULTIMO BIGINT = -2147483649;")
        << QStringLiteral("DECLARE T TYPE OF COLUMN %1.%2;").arg(QString::fromLatin1(r.table), QString::fromLatin1(r.text))
        << QStringLiteral("BEGIN")
        // Movements without a code.
        << rows(code + QStringLiteral(" IS NULL"))
        // Codes with no register row: the gaps between the register's codes.
        << QStringLiteral("FOR SELECT CODIGO FROM %1 ORDER BY CODIGO INTO :K DO BEGIN").arg(QString::fromLatin1(r.table))
        << QStringLiteral("IF (K > DESDE) THEN")
        << rows(QStringLiteral("%1 >= :DESDE and %1 < :K").arg(code))
        << QStringLiteral("DESDE = K + 1;")
        << QStringLiteral("END")
        << rows(QStringLiteral("%1 >= :DESDE").arg(code));
    const QString table = QString::fromLatin1(r.table), text = QString::fromLatin1(r.text);
    if (shape == Shape::WholeRegister) {
        // The register in the order of its text (NULL texts first), each code's movements.
        sql << QStringLiteral("FOR SELECT CODIGO FROM %1 ORDER BY %2, CODIGO INTO :K DO").arg(table, text)
            << rows(QStringLiteral("%1 = :K").arg(code));
    } else {
        // The first stretch of the register one by one, remembering where it ended...
        sql << QStringLiteral("FOR SELECT FIRST %1 CODIGO, %2 FROM %3 ORDER BY %2, CODIGO INTO :K, :T DO BEGIN")
                   .arg(std::max(stretch, 0))
                   .arg(text, table)
            << rows(QStringLiteral("%1 = :K").arg(code)) << QStringLiteral("ULTIMO = K;") << QStringLiteral("END");
        // ...then the register rows after it, sorted by the engine: NULL texts first, then
        // by text and code, a code's rows by date.
        const QString rowText = table + u'.' + text, rowCode = table + QStringLiteral(".CODIGO");
        sql << QStringLiteral("FOR %1\n and (%2 > :T or (%2 = :T and %3 > :ULTIMO)"
                              " or (:T IS NULL and (%2 IS NOT NULL or %3 > :ULTIMO)))\n"
                              "ORDER BY %2, %3, TMOVIMENTACAO.DATA\n%4")
                   .arg(select, rowText, rowCode, into);
    }
    sql << QStringLiteral("END");
    return sql;
}

} // namespace MovementWalk
