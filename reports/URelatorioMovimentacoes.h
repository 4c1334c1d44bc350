#pragma once
#include "ReportHolder.h"
#include "SpreadsheetExport.h"

// The movement report's holder.
class TFRelatorioMovimentacoes : public ReportHolder {
    Q_OBJECT
public:
    explicit TFRelatorioMovimentacoes(QObject *owner = nullptr);
    ~TFRelatorioMovimentacoes() override;

    // The sums of the value (all, entries, exits) and of the quantity of the rows, added
    // up as the rows print, so the last run's are those of all its rows.
    double somaTotal() const { return m_somaTotal; }
    double somaEntradas() const { return m_somaEntradas; }
    double somaSaidas() const { return m_somaSaidas; }
    double quantidade() const { return m_quantidade; }
    // The summary's sums: one "Soma Total" for one kind of movement, the entries' and the
    // exits' sums apart when both are listed (purchases plus sales add up to nothing).
    void mostrarSomas(bool separadas) { m_separadas = separadas; }

    static SpreadsheetExport::Variant planilha();
    static inline const QString kSite = QStringLiteral("www.tarvelo.com.br"); // as ReportParts::kSite

private:
    void criarLayout();
    void QuickRep1BeforePrint();
    void QRBand4BeforePrint();
    void QRBand2BeforePrint(int row);
    void QRBand1BeforePrint();

    bool m_separadas = false;
    ReportItem *m_txtFornecedor = nullptr, *m_txtTipo = nullptr;
    double m_somaTotal = 0, m_somaEntradas = 0, m_somaSaidas = 0, m_quantidade = 0;
    bool m_proximaBranca = true; // the next detail row is white
};
