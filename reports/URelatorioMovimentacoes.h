#pragma once
#include "Report.h"
#include "ReportRows.h"
#include "SpreadsheetExport.h"
#include <QObject>
#include <memory>

class Query;

// The movement report's holder: the layout, the report query and the copy of its rows
// that the report and the export read. Never shown as a window.
class TFRelatorioMovimentacoes : public QObject {
    Q_OBJECT
public:
    explicit TFRelatorioMovimentacoes(QObject *owner = nullptr);
    ~TFRelatorioMovimentacoes() override;

    Report QuickRep1;
    std::unique_ptr<Query> QRelatorio;
    ReportRows TBRelatorio; // the rows of QRelatorio, in the report's order

    // Runs QRelatorio into TBRelatorio and sums its value and quantity.
    void abrir(const std::function<void(int)> &progress = {});
    double somaTotal() const { return m_somaTotal; }
    double quantidade() const { return m_quantidade; }

    // Run-time texts of the layout.
    void setTexto(const QString &item, const QString &text);
    QString texto(const QString &item);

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
