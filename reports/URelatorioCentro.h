#pragma once
#include "ReportHolder.h"
#include "SpreadsheetExport.h"
#include <QHash>

// The cost-centre report's holder. The six totals are summed while the rows print; the
// exit cost takes each product's purchase price from the products cache.
class TFRelatorioCentro : public ReportHolder {
    Q_OBJECT
public:
    explicit TFRelatorioCentro(QObject *owner = nullptr);
    ~TFRelatorioCentro() override;

    static SpreadsheetExport::Variant planilha();

private:
    void criarLayout();
    void QuickRep1BeforePrint();
    void QRBand4BeforePrint();
    void QRBand2BeforePrint(int row);
    void caberNaColuna(int row);
    void QRBand1BeforePrint();
    void QRBand3BeforePrint();

    double m_quantidade = 0, m_valorSaida = 0, m_custoSaida = 0, m_valorEntrada = 0, m_qtdEntrada = 0,
           m_qtdSaida = 0;
    bool m_proximaBranca = true; // the next detail row is white
    QHash<int, double> m_precoCompra; // product code -> purchase price, as the products cache holds them
};
