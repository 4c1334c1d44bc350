/*
 * Runs the stock check in a dialog and lets the user correct chosen products. btnVerificarClick
 * clears the shown result, runs StockCheck on the shared connection and keeps the result and its
 * time in m_resultado and m_quando. mostrar redraws both grids, the summary and the buttons'
 * enabled state from those members alone. The check runs when the dialog is first shown, and
 * Corrigir checks again after correcting, so the lists always come from the database. Imprimir and
 * Gerar em Excel build a StockCheckReport from the last result.
 */
#include "WaitCursor.h"
#include "UVerificarEstoque.h"
#include "Dialogs.h"
#include "Formats.h"
#include "ReportOutput.h"
#include "ReportParts.h"
#include "StockCheckReport.h"
#include "StockCorrection.h"
#include "UDM.h"
#include "WidgetTools.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidget *grade(const char *name, const QStringList &titles, QWidget *parent)
{
    QTableWidget *g = ReportParts::grade(name, titles, parent);
    // Column 1 is the description in both grids and takes the spare width.
    g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return g;
}

QTableWidgetItem *celula(const QString &text, bool numero)
{
    auto *i = new QTableWidgetItem(text);
    if (numero)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

QString texto(double v) { return Formats::general(v); }

QString lista(const std::vector<int> &codigos)
{
    QStringList s;
    for (int c : codigos)
        s << QString::number(c);
    return s.join(QStringLiteral(", "));
}

} // namespace

TFVerificarEstoque::TFVerificarEstoque(QWidget *owner) : QDialog(owner)
{
    WidgetTools::frame(this, "FVerificarEstoque", QStringLiteral("Verificar Estoque"));
    resize(940, 620);
    criarControles();
}

void TFVerificarEstoque::criarControles()
{
    auto *col = new QVBoxLayout(this);
    txtResumo = new QLabel(this);
    txtResumo->setObjectName(QStringLiteral("txtResumo"));
    txtResumo->setWordWrap(true);
    col->addWidget(txtResumo);

    col->addWidget(new QLabel(QStringLiteral("Produtos com diferença (marque os que deseja corrigir):"), this));
    gridDiferencas = grade("gridDiferencas",
                           {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Est. Inicial"),
                            QStringLiteral("Entradas"), QStringLiteral("Saídas"), QStringLiteral("Esperado"),
                            QStringLiteral("Atual"), QStringLiteral("Diferença")},
                           this);
    col->addWidget(gridDiferencas, 3);

    col->addWidget(new QLabel(QStringLiteral("Produtos com estoque inicial desconhecido (cadastrados antes de ele "
                                             "ser registrado):"),
                              this));
    gridDesconhecidos = grade("gridDesconhecidos",
                              {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Entradas"),
                               QStringLiteral("Saídas"), QStringLiteral("Atual")},
                              this);
    col->addWidget(gridDesconhecidos, 2);

    auto *row = new QHBoxLayout;
    btnVerificar = ReportParts::botao("btnVerificar", QStringLiteral("Verificar"), "view-refresh", this);
    btnCorrigir = ReportParts::botao("btnCorrigir", QStringLiteral("Corrigir"), "document-save", this);
    btnImprimir = ReportParts::botao("btnImprimir", QStringLiteral("Imprimir"), "document-print", this);
    btnExcel = ReportParts::botao("btnExcel", QStringLiteral("Gerar em Excel"), "x-office-spreadsheet", this);
    btnSair = ReportParts::botao("btnSair", QStringLiteral("Sair"), "application-exit", this);
    for (QPushButton *b : {btnVerificar, btnCorrigir, btnImprimir, btnExcel, btnSair})
        row->addWidget(b);
    col->addLayout(row);

    connect(btnVerificar, &QPushButton::clicked, this, &TFVerificarEstoque::btnVerificarClick);
    connect(btnCorrigir, &QPushButton::clicked, this, &TFVerificarEstoque::btnCorrigirClick);
    connect(btnImprimir, &QPushButton::clicked, this, &TFVerificarEstoque::btnImprimirClick);
    connect(btnExcel, &QPushButton::clicked, this, &TFVerificarEstoque::btnExcelClick);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::close);
    // Draws the empty state at once, so Corrigir, Imprimir and Gerar em Excel start disabled until
    // a check succeeds.
    mostrar();
}

void TFVerificarEstoque::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows the program asks for run the check; a show sent by the window system, such as
    // restoring a minimized window, keeps the current result.
    if (!event->spontaneous())
        FormShow();
}

void TFVerificarEstoque::FormShow() { btnVerificarClick(); }

void TFVerificarEstoque::btnVerificarClick()
{
    // Clears the previous result first, so if the check throws, the dialog shows nothing checked
    // and the buttons stay disabled instead of acting on the old result.
    m_verificado = false;
    m_resultado = {};
    mostrar();
    txtResumo->setText(QStringLiteral("Verificando o estoque..."));
    try {
        const WaitCursor wait;
        // The time is taken just before the run and is shown with its result in the summary and in
        // the report.
        m_quando = QDateTime::currentDateTime();
        m_resultado = StockCheck(DM->SQLConnection1).run();
        m_verificado = true;
    } catch (...) {
        // Redraws the cleared state before the exception leaves.
        mostrar();
        throw; // the general error box tells why
    }
    mostrar();
}

void TFVerificarEstoque::mostrar()
{
    const StockCheckResult &r = m_resultado;
    gridDiferencas->setRowCount(int(r.differing.size()));
    for (int i = 0; i < int(r.differing.size()); ++i) {
        const CheckedProduct &p = r.differing[size_t(i)];
        auto *codigo = celula(QString::number(p.code), false);
        // The code column carries the checkbox and, in UserRole, the product code that escolher
        // matches.
        codigo->setFlags(codigo->flags() | Qt::ItemIsUserCheckable);
        codigo->setCheckState(Qt::Unchecked);
        codigo->setData(Qt::UserRole, p.code);
        gridDiferencas->setItem(i, 0, codigo);
        gridDiferencas->setItem(i, 1, celula(p.description, false));
        // Six numeric columns, 2 to 7, in the header's order; column 7 is the difference, drawn in
        // red.
        const double valores[] = {p.opening.toDouble(), p.entries, p.exits, p.expected(), p.current, p.difference()};
        for (int c = 0; c < 6; ++c)
            gridDiferencas->setItem(i, c + 2, celula(texto(valores[c]), true));
        gridDiferencas->item(i, 7)->setForeground(QColor(0xb0, 0x00, 0x20));
    }
    gridDesconhecidos->setRowCount(int(r.unknownOpening.size()));
    for (int i = 0; i < int(r.unknownOpening.size()); ++i) {
        const CheckedProduct &p = r.unknownOpening[size_t(i)];
        gridDesconhecidos->setItem(i, 0, celula(QString::number(p.code), false));
        gridDesconhecidos->setItem(i, 1, celula(p.description, false));
        gridDesconhecidos->setItem(i, 2, celula(texto(p.entries), true));
        gridDesconhecidos->setItem(i, 3, celula(texto(p.exits), true));
        gridDesconhecidos->setItem(i, 4, celula(texto(p.current), true));
    }
    for (QTableWidget *g : {gridDiferencas, gridDesconhecidos})
        g->resizeColumnToContents(0);

    // After a check of 500 products with 3 differing and 2 unknown, the text reads "500 produtos
    // verificados em …: 495 com o estoque correto, 3 com diferença, 2 com estoque inicial
    // desconhecido."
    if (!m_verificado)
        txtResumo->setText(QString());
    else
        txtResumo->setText(QStringLiteral("%1 produtos verificados em %2: %3 com o estoque correto, %4 com diferença, "
                                          "%5 com estoque inicial desconhecido.")
                               .arg(r.productCount)
                               .arg(m_quando.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
                               .arg(r.foundRight())
                               .arg(r.differing.size())
                               .arg(r.unknownOpening.size()));
    // Corrigir needs at least one differing product; printing and export need only a finished
    // check, even when nothing differs.
    btnCorrigir->setEnabled(m_verificado && !r.differing.empty());
    btnImprimir->setEnabled(m_verificado);
    btnExcel->setEnabled(m_verificado);
}

void TFVerificarEstoque::escolher(int codigo, bool escolhido)
{
    // Matches the stored code rather than the row position; a code not in the list changes
    // nothing.
    for (int i = 0; i < gridDiferencas->rowCount(); ++i)
        if (QTableWidgetItem *item = gridDiferencas->item(i, 0); item && item->data(Qt::UserRole).toInt() == codigo)
            item->setCheckState(escolhido ? Qt::Checked : Qt::Unchecked);
}

std::vector<CheckedProduct> TFVerificarEstoque::escolhidos() const
{
    std::vector<CheckedProduct> out;
    // Row i of the grid is differing[i] because mostrar fills both in the same order; the bound on
    // both sizes keeps the index in range.
    for (int i = 0; i < gridDiferencas->rowCount() && i < int(m_resultado.differing.size()); ++i)
        if (gridDiferencas->item(i, 0)->checkState() == Qt::Checked)
            out.push_back(m_resultado.differing[size_t(i)]);
    return out;
}

void TFVerificarEstoque::btnCorrigirClick()
{
    const std::vector<CheckedProduct> chosen = escolhidos();
    // Nothing ticked: a hint only, with no database work.
    if (chosen.empty()) {
        Dialogs::instance().information(this, QStringLiteral("Marque na lista os produtos cujo estoque deseja corrigir."));
        return;
    }
    const QString quantos = chosen.size() == 1 ? QStringLiteral("do produto marcado")
                                               : QStringLiteral("dos %1 produtos marcados").arg(chosen.size());
    // With 3 ticked, the question reads "O estoque atual dos 3 produtos marcados passará a ser…";
    // declining leaves everything as it was.
    if (!Dialogs::instance().question(
            this, QStringLiteral("O estoque atual %1 passará a ser o estoque esperado pelas movimentações.\r"
                                 "Você confirma a correção?")
                      .arg(quantos)))
        return;

    // Products that changed since the check come back in changed rather than as an error, and both
    // lists go into one message.
    const StockCorrection::Outcome feito = StockCorrection(DM->SQLConnection1).apply(chosen);
    QStringList mensagem;
    if (!feito.corrected.empty())
        mensagem << (feito.corrected.size() == 1
                         ? QStringLiteral("Estoque corrigido para 1 produto (código %1).").arg(lista(feito.corrected))
                         : QStringLiteral("Estoque corrigido para %1 produtos (códigos %2).")
                               .arg(feito.corrected.size())
                               .arg(lista(feito.corrected)));
    if (!feito.changed.empty())
        mensagem << QStringLiteral("Não foram corrigidos, porque o estoque ou as movimentações mudaram depois da "
                                   "verificação (códigos %1). Confira-os na nova verificação.")
                        .arg(lista(feito.changed));
    // What the list shows next comes from the database again.
    btnVerificarClick();
    // Shown after the recheck, so the message sits over lists that already reflect the correction.
    Dialogs::instance().information(this, mensagem.join(QStringLiteral("\n\n")));
}

void TFVerificarEstoque::btnImprimirClick()
{
    // Built from the last result and its time, so the printout matches the grids and not the
    // database as it is now.
    StockCheckReport relatorio(m_resultado, m_quando);
    ReportOutput::printOnDefaultPrinter(relatorio.report, this, StockCheckReport::kTitulo);
}

void TFVerificarEstoque::btnExcelClick()
{
    StockCheckReport relatorio(m_resultado, m_quando);
    // The same rows as the printout, under the columns planilha names.
    SpreadsheetExport::exportRows(relatorio.rows, StockCheckReport::planilha(), this);
}
