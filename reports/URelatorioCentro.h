#pragma once
#include "Report.h"
#include "ReportRows.h"
#include "SpreadsheetExport.h"
#include <QHash>
#include <QObject>
#include <memory>

class Query;

// The cost-centre report's holder: the layout, the report query and the copy of its
// rows that the report and the export read. The six totals are summed while the rows
// print; the exit cost takes each product's purchase price from the products cache.
class TFRelatorioCentro : public QObject {
    Q_OBJECT
public:
    explicit TFRelatorioCentro(QObject *owner = nullptr);
    ~TFRelatorioCentro() override;

    Report QuickRep1;
    std::unique_ptr<Query> QRelatorio;
    ReportRows TBRelatorio; // the rows of QRelatorio, in the report's order

    void abrir(const std::function<void(int)> &progress = {});
    void setTexto(const QString &item, const QString &text);
    QString texto(const QString &item);

    static SpreadsheetExport::Variant planilha();
    static inline const QString kValorPattern = QStringLiteral("R$###,###,###,###.00");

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
