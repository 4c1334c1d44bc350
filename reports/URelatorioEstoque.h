#pragma once
#include "Report.h"
#include "ReportRows.h"
#include "SpreadsheetExport.h"
#include <QObject>
#include <memory>

class Query;

// The detailed stock report's holder: the layout, the report query and the copy of its
// rows that the report and the export read. The totals are summed while rows print.
class TFRelatorioEstoque : public QObject {
    Q_OBJECT
public:
    explicit TFRelatorioEstoque(QObject *owner = nullptr);
    ~TFRelatorioEstoque() override;

    Report QuickRep1;
    std::unique_ptr<Query> QRelatorio;
    ReportRows TBRelatorio; // the rows of QRelatorio, in the report's order

    void abrir(const std::function<void(int)> &progress = {});
    void setTexto(const QString &item, const QString &text);
    QString texto(const QString &item);

    static SpreadsheetExport::Variant planilha();

private:
    void criarLayout();
    void QRBand4BeforePrint();
    void QRBand2BeforePrint(int row);
    void QRBand1BeforePrint();

    double m_quantidade = 0, m_totalCompra = 0, m_totalVenda = 0;
    bool m_proximaBranca = true;
};
