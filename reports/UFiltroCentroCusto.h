#pragma once
#include "ReportFilterWindow.h"
#include "URelatorioCentro.h"

class QComboBox;

// The cost-centre report's filter window: the cost centre to report on, and the buttons
// that build the report and preview, print or export it.
class TFFiltroCentroCusto : public ReportFilterWindowOf<TFRelatorioCentro> {
    Q_OBJECT
public:
    explicit TFFiltroCentroCusto(QWidget *owner = nullptr);
    ~TFFiltroCentroCusto() override;

    QComboBox *CBCentro;

    // Builds a new report holder for the cost centre typed or chosen. One that is not
    // found is said so and the report is built for the code 0 (no movements).
    bool montar_relatorio() override;

    static QStringList linhas();
    static inline const QString kNaoEncontrado = QStringLiteral("Centro de Custo não encontrado!");

    void FormShow() override;

private:
    int codigoDoCentro();
};
