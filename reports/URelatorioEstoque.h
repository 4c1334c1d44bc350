#pragma once
#include "ReportHolder.h"
#include "SpreadsheetExport.h"

// The detailed stock report's holder. The totals are summed while rows print.
class TFRelatorioEstoque : public ReportHolder {
    Q_OBJECT
public:
    explicit TFRelatorioEstoque(QObject *owner = nullptr);
    ~TFRelatorioEstoque() override;

    static SpreadsheetExport::Variant planilha();

private:
    void criarLayout();
    void QRBand4BeforePrint();
    void QRBand2BeforePrint(int row);
    void QRBand1BeforePrint();

    double m_quantidade = 0, m_totalCompra = 0, m_totalVenda = 0;
    bool m_proximaBranca = true;
};
