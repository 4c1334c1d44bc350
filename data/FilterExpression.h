#pragma once
#include "RowLayout.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// A cache filter such as "TIPO = 'ENTRADA'" or "UPPER(NOME) LIKE UPPER('%ana%')",
// parsed once into a predicate that is then run for every row. Texts are single-quoted
// literals with inner quotes doubled, so what a user typed can never change the
// structure of the expression. Supported: comparisons (= <> != < > <= >=), LIKE with %
// and _, IS [NOT] NULL, UPPER()/LOWER()/TRIM(), AND, OR, NOT and parentheses.
class FilterExpression {
public:
    using Predicate = std::function<bool(const uint8_t *row)>;

    // Throws DataError with a Portuguese message when the text cannot be parsed or names
    // a column the cache does not have.
    static Predicate compile(const QString &text, const QStringList &columnNames, const RowLayout &layout);

    // Quotes a text for use inside an expression: 'O''BRIEN'.
    static QString quoted(const QString &text);
};

// SQL LIKE over UTF-16 text: % any run, _ one character.
bool sqlLike(QStringView text, QStringView pattern);
