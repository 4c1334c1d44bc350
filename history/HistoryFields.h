#pragma once
#include <QString>
#include <vector>

class RowSource;

// The values a history row compares, before and after, as the window, the printed
// report and their texts show them.
namespace HistoryFields {

struct Campo {
    QString rotulo;
    QString antes, depois; // column names
};

// The fields of a movement change or deletion, or of a stock correction.
const std::vector<Campo> &movimento();
const std::vector<Campo> &correcao();
const std::vector<Campo> &campos(const RowSource &rows, int row);

// A value as shown: money, numbers, dates and times in the user's format, a product as
// "code - description".
QString texto(const RowSource &rows, int row, const QString &column);
// Whether the field changed; a deletion changes nothing, it takes the whole row away.
bool mudou(const RowSource &rows, int row, const Campo &campo);
bool exclusao(const RowSource &rows, int row);
bool correcaoDeEstoque(const RowSource &rows, int row);

// "Alteração", "Exclusão", "Correção de estoque".
QString operacao(const RowSource &rows, int row);
// "dd/MM/yyyy HH:mm:ss".
QString quando(const RowSource &rows, int row, const QString &column = QStringLiteral("DATAHORA"));

} // namespace HistoryFields
