#pragma once
#include "SpreadsheetExport.h"
#include <QDialog>
#include <memory>

class QPushButton;
class QVBoxLayout;
class Report;
class RowSource;

// What every report's filter window shares: the frame, the framed page that holds its
// choices, and the button panel. Visualizar, Imprimir and Gerar em Excel each build the
// report anew from the choices and then preview, print or export it; a failed build
// does none of them.
class ReportFilterWindow : public QDialog {
    Q_OBJECT
public:
    ~ReportFilterWindow() override;

    QPushButton *btnImprimir = nullptr, *btnVisualizar = nullptr, *btnExcel = nullptr, *btnSair = nullptr;

    // Builds a new report from the choices; false when it cannot be built (the window
    // has said why).
    virtual bool montar_relatorio() = 0;

public slots:
    // Refreshes the lists each time the window is shown.
    virtual void FormShow() {}
    void btnVisualizarClick();
    void btnImprimirClick();
    void btnExcelClick();
    void btnSairClick() { close(); }

protected:
    ReportFilterWindow(QWidget *owner, const char *name, const QString &caption, QSize size);

    // The column of the framed page where a window puts its choices.
    QVBoxLayout *pagina() const { return m_pagina; }
    // Adds the button panel under the page; called after the choices are made so that
    // Tab reaches the buttons last.
    void criarBotoes();

    void showEvent(QShowEvent *event) override;

    // The last build's layout, rows and spreadsheet variant.
    virtual Report &layoutMontado() = 0;
    virtual const RowSource &linhasMontadas() = 0;
    virtual SpreadsheetExport::Variant planilha() const = 0;

private:
    QVBoxLayout *m_pagina;
};

// A filter window owning the holder of its report (layout `QuickRep1`, rows
// `TBRelatorio` or `TBEstoque`, spreadsheet variant `planilha()`), rebuilt by every build.
template <class Holder>
class ReportFilterWindowOf : public ReportFilterWindow {
public:
    Holder *relatorio() const { return m_relatorio.get(); }

protected:
    using ReportFilterWindow::ReportFilterWindow;

    // Drops the previous build's rows before making the new holder.
    Holder &novoRelatorio()
    {
        m_relatorio.reset();
        m_relatorio = std::make_unique<Holder>();
        return *m_relatorio;
    }

    Report &layoutMontado() override { return m_relatorio->QuickRep1; }
    // The holder's rows: `TBRelatorio`, or `TBEstoque` in the simple stock report.
    const RowSource &linhasMontadas() override
    {
        if constexpr (requires(Holder &h) { h.TBEstoque; })
            return m_relatorio->TBEstoque;
        else
            return m_relatorio->TBRelatorio;
    }
    SpreadsheetExport::Variant planilha() const override { return Holder::planilha(); }

    std::unique_ptr<Holder> m_relatorio;
};
