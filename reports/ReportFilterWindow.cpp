/*
 * Holds the behaviour shared by report filter dialogs. The constructor frames the window and its
 * page through ReportParts, and criarBotoes adds and wires the button panel under that page. Each
 * output button first calls the subclass's montar_relatorio and only then hands the built layout
 * or rows to preview, printing or spreadsheet export.
 */
#include "ReportFilterWindow.h"
#include "ReportOutput.h"
#include "ReportParts.h"
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

ReportFilterWindow::ReportFilterWindow(QWidget *owner, const char *name, const QString &caption, QSize size)
    : QDialog(owner)
{
    ReportParts::janelaFiltro(this, name, caption, size);
    // The page's column is kept for subclasses; the window's own outer layout is the one
    // paginaFiltro installed.
    m_pagina = ReportParts::paginaFiltro(this);
}

ReportFilterWindow::~ReportFilterWindow() = default;

void ReportFilterWindow::criarBotoes()
{
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto *buttons = new QHBoxLayout(panel);
    btnImprimir = ReportParts::botao("btnImprimir", QStringLiteral("Imprimir"), "document-print", panel);
    btnVisualizar = ReportParts::botao("btnVisualizar", QStringLiteral("Visualizar"), "document-print-preview", panel);
    btnExcel = ReportParts::botao("btnExcel", QStringLiteral("Gerar em Excel"), "x-office-spreadsheet", panel);
    btnSair = ReportParts::botao("btnSair", QStringLiteral("Sair"), "application-exit", panel);
    for (QPushButton *b : {btnImprimir, btnVisualizar, btnExcel, btnSair})
        buttons->addWidget(b);
    // layout() is the outer QVBoxLayout made by paginaFiltro in the constructor, hence the cast;
    // the panel goes below the stretched page.
    static_cast<QVBoxLayout *>(layout())->addWidget(panel);

    connect(btnImprimir, &QPushButton::clicked, this, &ReportFilterWindow::btnImprimirClick);
    connect(btnVisualizar, &QPushButton::clicked, this, &ReportFilterWindow::btnVisualizarClick);
    connect(btnExcel, &QPushButton::clicked, this, &ReportFilterWindow::btnExcelClick);
    connect(btnSair, &QPushButton::clicked, this, &ReportFilterWindow::btnSairClick);
}

void ReportFilterWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // only shows made by the program refresh the lists.
    if (!event->spontaneous())
        FormShow();
}

void ReportFilterWindow::btnVisualizarClick()
{
    if (montar_relatorio())
        ReportOutput::preview(layoutMontado(), this, windowTitle());
}

void ReportFilterWindow::btnImprimirClick()
{
    if (montar_relatorio())
        ReportOutput::printOnDefaultPrinter(layoutMontado(), this, windowTitle());
}

void ReportFilterWindow::btnExcelClick()
{
    if (!montar_relatorio())
        return;
    // The rows and the spreadsheet variant both come from the subclass's last build.
    SpreadsheetExport::exportRows(linhasMontadas(), planilha(), this);
}
