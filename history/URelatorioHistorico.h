#pragma once
#include "HistoryQuery.h"
#include "ReportHolder.h"
#include "SpreadsheetExport.h"

// The printed history: for each change, deletion or stock correction a heading line
// (when, who, what, which movement, who created it) and the values before and after it
// on two lines, column under column, the changed values in red. The rows are those of
// the window's filter, all of them, read by the database in the window's order.
class TFRelatorioHistorico : public ReportHolder {
    Q_OBJECT
public:
    explicit TFRelatorioHistorico(QObject *owner = nullptr);

    // Sets the query for a filter and the filter's description in the title.
    void montar(const HistoryFilter &filter);

    static SpreadsheetExport::Variant planilha();
    static inline const QString kTitulo = QStringLiteral("Histórico de Movimentações");
    // The filter as the title says it: "Período: 01/12/2026 a 17/12/2026; Usuário: ANA".
    static QString descricao(const HistoryFilter &filter);

private:
    void criarLayout();
    void detalhe(int row);
    bool m_proximaBranca = true;
};
