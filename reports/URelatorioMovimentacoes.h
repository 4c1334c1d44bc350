#pragma once
#include "ReportHolder.h"
#include "SpreadsheetExport.h"

// The movement report's holder.
class TFRelatorioMovimentacoes : public ReportHolder {
    Q_OBJECT
public:
    explicit TFRelatorioMovimentacoes(QObject *owner = nullptr);
    ~TFRelatorioMovimentacoes() override;

    // Runs QRelatorio into TBRelatorio and sums its value and quantity.
    void abrir(const std::function<void(int)> &progress = {}) override;
    double somaTotal() const { return m_somaTotal; }
    double quantidade() const { return m_quantidade; }

    static SpreadsheetExport::Variant planilha();
    static inline const QString kSite = QStringLiteral("www.tarvelo.com.br"); // as ReportParts::kSite

private:
    void criarLayout();
    void QuickRep1BeforePrint();
    void QRBand4BeforePrint();
    void QRBand2BeforePrint(int row);

    double m_somaTotal = 0, m_quantidade = 0;
    bool m_proximaBranca = true; // the next detail row is white
};
