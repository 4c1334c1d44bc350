#pragma once
#include "ReportFilterWindow.h"
#include "URelatorioEstoqueSimples.h"

class QLineEdit;
class RadioGroup;

// The simple stock report's filter window: a range of descriptions, whether to use it,
// the order, and the buttons that build the report and preview, print or export it.
class TFFiltroEstoqueSimples : public ReportFilterWindowOf<TFRelatorioEstoqueSimples> {
    Q_OBJECT
public:
    explicit TFFiltroEstoqueSimples(QWidget *owner = nullptr);
    ~TFFiltroEstoqueSimples() override;

    QLineEdit *txtInicio, *txtFim;
    RadioGroup *RGFiltrarPor, *RGOrdenar;

    static constexpr int kPeriodoDeNomes = 0;

    // Builds a new report holder from the choices (the range only when "PERÍODO DE
    // NOMES" is chosen). A failing query throws: the general error box shows it and
    // nothing is previewed, printed or exported.
    bool gerar_relatorio();
    bool montar_relatorio() override { return gerar_relatorio(); }

    static QStringList linhasBase();

    void FormShow() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void criarControles();
};
