/*
 * The history window reads its filter controls into a HistoryFilter, keeps the last valid one in
 * m_filtro and loads rows page by page into m_linhas through HistoryQuery::preparePage.
 * mostrarLinhas fills the upper grid from those rows, and the selection drives comparar, which
 * lays the chosen row's fields side by side through HistoryFields. Showing the window checks the
 * login, reloads the user list and runs a first search; preview, print and export each build a
 * separate report over the whole list for m_filtro.
 */
#include "WaitCursor.h"
#include "UHistoricoMovimentacoes.h"
#include "Accounts.h"
#include "Command.h"
#include "DataError.h"
#include "Dialogs.h"
#include "Formats.h"
#include "HistoryFields.h"
#include "MaskEdit.h"
#include "ReportOutput.h"
#include "ReportParts.h"
#include "Session.h"
#include "UDM.h"
#include "URelatorioHistorico.h"
#include "WidgetTools.h"
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Color of an after value that differs from its before value; the printed report uses the same
// color.
const QColor kMudou(0xb0, 0x00, 0x20);

// Shared grid style, limited to one selected row, with the last column taking the remaining width.
QTableWidget *grade(const char *name, const QStringList &titles, QWidget *parent)
{
    QTableWidget *g = ReportParts::grade(name, titles, parent);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

QTableWidgetItem *celula(const QString &text) { return new QTableWidgetItem(text); }

} // namespace

TFHistoricoMovimentacoes::TFHistoricoMovimentacoes(QWidget *owner) : QDialog(owner)
{
    WidgetTools::frame(this, "FHistoricoMovimentacoes", QStringLiteral("Histórico de Movimentações"));
    resize(980, 660);
    criarControles();
}

TFHistoricoMovimentacoes::~TFHistoricoMovimentacoes() = default;

// Builds every control and connection; the other methods rely on each member pointer set here.
void TFHistoricoMovimentacoes::criarControles()
{
    auto *col = new QVBoxLayout(this);

    auto *filtros = new QGroupBox(QStringLiteral("Filtrar"), this);
    auto *linha = new QHBoxLayout(filtros);
    // Date fields take Formats::kDateMask; their text is parsed only when searching, in filtro.
    auto data = [&](const char *name) {
        auto *e = new MaskEdit(filtros);
        e->setObjectName(QString::fromLatin1(name));
        e->setEditMask(Formats::kDateMask);
        e->setFixedWidth(100);
        return e;
    };
    auto rotulo = [&](const QString &text) { linha->addWidget(new QLabel(text, filtros)); };
    rotulo(QStringLiteral("Período:"));
    txtDataInicial = data("txtDataInicial");
    linha->addWidget(txtDataInicial);
    rotulo(QStringLiteral("a"));
    txtDataFinal = data("txtDataFinal");
    linha->addWidget(txtDataFinal);

    rotulo(QStringLiteral("Usuário:"));
    // Editable so any login can be typed, NoInsert so typing adds no entry to the list.
    CBUsuario = new QComboBox(filtros);
    CBUsuario->setObjectName(QStringLiteral("CBUsuario"));
    CBUsuario->setEditable(true);
    CBUsuario->setInsertPolicy(QComboBox::NoInsert);
    CBUsuario->setMinimumWidth(120);
    linha->addWidget(CBUsuario);

    // Code fields accept free text up to 10 characters; codigo checks that it is a number.
    auto codigo = [&](const char *name, const QString &text) {
        rotulo(text);
        auto *e = new QLineEdit(filtros);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(10);
        e->setFixedWidth(80);
        linha->addWidget(e);
        return e;
    };
    txtProduto = codigo("txtProduto", QStringLiteral("Produto (código):"));
    txtMovimentacao = codigo("txtMovimentacao", QStringLiteral("Movimentação:"));

    rotulo(QStringLiteral("Operação:"));
    CBOperacao = new QComboBox(filtros);
    CBOperacao->setObjectName(QStringLiteral("CBOperacao"));
    // The item order must follow HistoryFilter::Operacao, as filtro converts the index straight
    // into it.
    CBOperacao->addItems({QStringLiteral("Todas"), QStringLiteral("Alteração"), QStringLiteral("Exclusão"),
                          QStringLiteral("Correção de estoque")});
    linha->addWidget(CBOperacao);
    linha->addStretch();
    col->addWidget(filtros);

    auto *divisao = new QSplitter(Qt::Vertical, this);
    gridHistorico = grade("gridHistorico",
                          {QStringLiteral("Data/Hora"), QStringLiteral("Usuário"), QStringLiteral("Operação"),
                           QStringLiteral("Movimentação"), QStringLiteral("Produto")},
                          divisao);
    auto *detalhe = new QWidget(divisao);
    auto *detalheCol = new QVBoxLayout(detalhe);
    detalheCol->setContentsMargins(0, 0, 0, 0);
    txtCriacao = new QLabel(detalhe);
    txtCriacao->setObjectName(QStringLiteral("txtCriacao"));
    detalheCol->addWidget(txtCriacao);
    gridComparacao = grade("gridComparacao", {QStringLiteral("Campo"), QStringLiteral("Antes"), QStringLiteral("Depois")},
                           detalhe);
    // The comparison grid is display only and takes no selection.
    gridComparacao->setSelectionMode(QAbstractItemView::NoSelection);
    gridComparacao->setAlternatingRowColors(false);
    detalheCol->addWidget(gridComparacao);
    divisao->addWidget(gridHistorico);
    divisao->addWidget(detalhe);
    // Room for every compared field without scrolling.
    divisao->setSizes({230, 370});
    col->addWidget(divisao, 1);

    txtResumo = new QLabel(this);
    txtResumo->setObjectName(QStringLiteral("txtResumo"));
    col->addWidget(txtResumo);

    auto *botoes = new QHBoxLayout;
    btnPesquisar = ReportParts::botao("btnPesquisar", QStringLiteral("Pesquisar"), "edit-find", this);
    btnMais = ReportParts::botao("btnMais", QStringLiteral("Mais antigos"), "go-down", this);
    btnVisualizar = ReportParts::botao("btnVisualizar", QStringLiteral("Visualizar"), "document-print-preview", this);
    btnImprimir = ReportParts::botao("btnImprimir", QStringLiteral("Imprimir"), "document-print", this);
    btnExcel = ReportParts::botao("btnExcel", QStringLiteral("Gerar em Excel"), "x-office-spreadsheet", this);
    btnSair = ReportParts::botao("btnSair", QStringLiteral("Sair"), "application-exit", this);
    for (QPushButton *b : {btnPesquisar, btnMais, btnVisualizar, btnImprimir, btnExcel, btnSair})
        botoes->addWidget(b);
    col->addLayout(botoes);
    btnPesquisar->setDefault(true);

    connect(btnPesquisar, &QPushButton::clicked, this, &TFHistoricoMovimentacoes::btnPesquisarClick);
    connect(btnMais, &QPushButton::clicked, this, &TFHistoricoMovimentacoes::btnMaisClick);
    connect(btnVisualizar, &QPushButton::clicked, this, &TFHistoricoMovimentacoes::btnVisualizarClick);
    connect(btnImprimir, &QPushButton::clicked, this, &TFHistoricoMovimentacoes::btnImprimirClick);
    connect(btnExcel, &QPushButton::clicked, this, &TFHistoricoMovimentacoes::btnExcelClick);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::close);
    // Each selection change refreshes the comparison; mostrarLinhas selects the first row to
    // trigger it.
    connect(gridHistorico, &QTableWidget::itemSelectionChanged, this, &TFHistoricoMovimentacoes::comparar);

    // The last 30 days until one asks for another period.
    const QDate hoje = QDate::currentDate();
    txtDataInicial->setText(Formats::date(hoje.addDays(-30)));
    txtDataFinal->setText(Formats::date(hoje));
    // Paging and output stay off until a search finds rows; mostrarLinhas turns them on.
    btnMais->setEnabled(false);
    for (QPushButton *b : {btnVisualizar, btnImprimir, btnExcel})
        b->setEnabled(false);
}

void TFHistoricoMovimentacoes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, e.g. restoring from minimized; only a
    // show() by the program runs FormShow again.
    if (!event->spontaneous())
        FormShow();
}

void TFHistoricoMovimentacoes::FormShow()
{
    // The main window lets administrators only in; a window opened some other way checks
    // again, against the database.
    if (!Accounts::isAdministrator(DM->SQLConnection1, Session::instance().currentLogin)) {
        // Queued, so the close runs after the show event has been handled rather than inside it.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // The typed or chosen login survives the reload of the list.
    const QString typed = CBUsuario->currentText();
    CBUsuario->clear();
    // The empty first entry stands for every user.
    CBUsuario->addItem(QString());
    Query logins(DM->SQLConnection1, {QStringLiteral("SELECT LOGIN FROM TUSUARIO ORDER BY LOGIN")});
    QSqlQuery q = logins.execute();
    while (q.next())
        CBUsuario->addItem(q.value(0).toString());
    CBUsuario->setCurrentText(typed);
    // Each program-driven show searches with what the controls hold, e.g. the last 30 days on the
    // first show.
    btnPesquisarClick();
}

// Returns a null int QVariant for an empty field, so HistoryFilter treats it as no filter; clears
// ok only on a bad value and never sets it back, so the caller starts with ok true. Example: " 42
// " gives 42, while "4a" or "-1" shows the message.
QVariant TFHistoricoMovimentacoes::codigo(QLineEdit *edit, const QString &nome, bool &ok)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return QVariant(QMetaType::fromType<int>());
    bool numero = false;
    const int value = text.toInt(&numero);
    if (!numero || value < 0) {
        Dialogs::instance().information(this, QStringLiteral("Informe o código %1 só com algarismos.").arg(nome));
        edit->setFocus();
        ok = false;
        return {};
    }
    return value;
}

std::optional<HistoryFilter> TFHistoricoMovimentacoes::filtro()
{
    HistoryFilter f;
    // Both dates go through the same parse; the first invalid one stops the search with its
    // control focused.
    for (auto [edit, destino] : {std::pair{txtDataInicial, &f.inicio}, std::pair{txtDataFinal, &f.fim}}) {
        *destino = Formats::parseDate(edit->text());
        if (!destino->isValid()) {
            Dialogs::instance().information(this, QStringLiteral("'%1' não é uma data válida.").arg(edit->text()));
            edit->setFocus();
            return std::nullopt;
        }
    }
    // Equal dates are allowed and give that single day.
    if (f.inicio > f.fim) {
        Dialogs::instance().information(this, QStringLiteral("A data inicial é posterior à data final."));
        txtDataInicial->setFocus();
        return std::nullopt;
    }
    f.usuario = CBUsuario->currentText().trimmed();
    bool ok = true;
    f.produto = codigo(txtProduto, QStringLiteral("do produto"), ok);
    if (!ok)
        return std::nullopt;
    f.movimentacao = codigo(txtMovimentacao, QStringLiteral("da movimentação"), ok);
    if (!ok)
        return std::nullopt;
    // currentIndex is -1 when the combo is empty; that clamps to 0, Todas.
    f.operacao = HistoryFilter::Operacao(std::max(0, CBOperacao->currentIndex()));
    return f;
}

void TFHistoricoMovimentacoes::btnPesquisarClick()
{
    const std::optional<HistoryFilter> f = filtro();
    if (!f)
        return;
    // The filter is stored only when valid, so a failed search keeps the shown rows and their
    // filter, and Mais antigos keeps paging with that filter even after the controls change.
    m_filtro = *f;
    carregar(false);
}

void TFHistoricoMovimentacoes::btnMaisClick() { carregar(true); }

void TFHistoricoMovimentacoes::carregar(bool continuar)
{
    std::optional<HistoryQuery::Key> depois;
    // The key is the last fetched row, the oldest, since rows come newest first; with no rows yet
    // there is no key and the query starts from the newest.
    if (continuar && m_linhas.rowCount() > 0) {
        const int ultima = m_linhas.rowCount() - 1;
        depois = HistoryQuery::Key{m_linhas.value(ultima, QStringLiteral("DATAHORA")).toDateTime(),
                                   m_linhas.value(ultima, QStringLiteral("CHAVE")).toLongLong()};
    }
    Query q(DM->SQLConnection1);
    // One more than a page tells whether another page follows.
    HistoryQuery::preparePage(q, m_filtro, depois, kPagina + 1);
    QSqlQuery r = q.execute();
    ReportRows pagina;
    pagina.load(r);
    // New rows start at the end of what is already shown; a new search starts over at 0.
    const int desde = continuar ? m_linhas.rowCount() : 0;
    // A new search rebuilds m_linhas from the page's column names and types, dropping earlier
    // pages; a continuation appends to the rows already held.
    if (!continuar)
        m_linhas = ReportRows(pagina.columnNames(), [&] {
            std::vector<FieldType> types;
            for (int c = 0; c < pagina.columnNames().size(); ++c)
                types.push_back(pagina.type(c));
            return types;
        }());
    // With kPagina 200, a result of 201 rows means another page exists; only the first 200 are
    // kept, and the 201st comes back as the first row of the next page, which starts after the new
    // last key.
    m_haMais = pagina.rowCount() > kPagina;
    const int n = std::min(pagina.rowCount(), kPagina);
    // One buffer for a row's values, reused for every appended row.
    std::vector<QVariant> valores(size_t(pagina.columnNames().size()));
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < int(valores.size()); ++c)
            valores[size_t(c)] = pagina.value(i, c);
        m_linhas.append(valores);
    }
    mostrarLinhas(desde);
}

void TFHistoricoMovimentacoes::mostrarLinhas(int desde)
{
    const ReportRows &rows = m_linhas;
    // The row count covers every page, but only rows from desde are filled; earlier rows keep
    // their items.
    gridHistorico->setRowCount(rows.rowCount());
    for (int i = desde; i < rows.rowCount(); ++i) {
        gridHistorico->setItem(i, 0, celula(HistoryFields::quando(rows, i)));
        gridHistorico->setItem(i, 1, celula(rows.text(i, QStringLiteral("USUARIO"))));
        gridHistorico->setItem(i, 2, celula(HistoryFields::operacao(rows, i)));
        gridHistorico->setItem(i, 3, celula(rows.text(i, QStringLiteral("CODIGO"))));
        gridHistorico->setItem(i, 4, celula(HistoryFields::texto(rows, i, QStringLiteral("PRODUTO"))));
    }
    gridHistorico->resizeColumnsToContents();
    const bool algum = rows.rowCount() > 0;
    txtResumo->setText(!algum ? QStringLiteral("Nenhum registro no histórico para este filtro.")
                       : m_haMais
                           ? QStringLiteral("%1 registros listados, do mais recente; há mais antigos.").arg(rows.rowCount())
                           : QStringLiteral("%1 registros listados, do mais recente.").arg(rows.rowCount()));
    btnMais->setEnabled(m_haMais);
    for (QPushButton *b : {btnVisualizar, btnImprimir, btnExcel})
        b->setEnabled(algum);
    // A new search selects the first row, which fires comparar through the selection signal; with
    // no rows comparar is called directly to clear the comparison. A continuation leaves the
    // selection as it is.
    if (desde == 0 && algum)
        gridHistorico->selectRow(0);
    else if (!algum)
        comparar();
}

// Fills the comparison from the first selected row: one line per field of HistoryFields::campos,
// with the before text, the after text and a highlight when mudou reports a change.
void TFHistoricoMovimentacoes::comparar()
{
    const QList<QTableWidgetItem *> escolhidos = gridHistorico->selectedItems();
    const int row = escolhidos.isEmpty() ? -1 : escolhidos.first()->row();
    // No selection, or a row beyond the fetched ones, clears the comparison and the creation note.
    if (row < 0 || row >= m_linhas.rowCount()) {
        gridComparacao->setRowCount(0);
        txtCriacao->clear();
        return;
    }
    const RowSource &rows = m_linhas;
    const bool exclusao = HistoryFields::exclusao(rows, row);
    const auto &campos = HistoryFields::campos(rows, row);
    gridComparacao->setRowCount(int(campos.size()));
    for (int i = 0; i < int(campos.size()); ++i) {
        const HistoryFields::Campo &c = campos[size_t(i)];
        gridComparacao->setItem(i, 0, celula(c.rotulo));
        gridComparacao->setItem(i, 1, celula(HistoryFields::texto(rows, row, c.antes)));
        // A deletion has no after values, so its after column stays empty and mudou returns false
        // for it.
        auto *depois = celula(exclusao ? QString() : HistoryFields::texto(rows, row, c.depois));
        if (HistoryFields::mudou(rows, row, c)) {
            QFont negrito = depois->font();
            negrito.setBold(true);
            depois->setFont(negrito);
            depois->setForeground(kMudou);
        }
        gridComparacao->setItem(i, 2, depois);
    }
    gridComparacao->resizeColumnsToContents();
    QString criacao;
    if (exclusao)
        criacao = QStringLiteral("Movimentação excluída. ");
    // Rows from the correction branch have a null USUARIO_CRIACAO and are skipped anyway; a
    // movement shows who created it and when, after the deletion note if any.
    if (!HistoryFields::correcaoDeEstoque(rows, row) && !rows.text(row, QStringLiteral("USUARIO_CRIACAO")).isEmpty())
        criacao += QStringLiteral("Movimentação %1 lançada por %2 em %3.")
                       .arg(rows.text(row, QStringLiteral("CODIGO")), rows.text(row, QStringLiteral("USUARIO_CRIACAO")),
                            HistoryFields::quando(rows, row, QStringLiteral("DATAHORA_CRIACAO")));
    txtCriacao->setText(criacao);
}

// The report runs HistoryQuery::prepare, so it holds every row of m_filtro, not only the fetched
// pages; the holder serves one output and is freed when the caller's unique_ptr goes out of scope.
std::unique_ptr<TFRelatorioHistorico> TFHistoricoMovimentacoes::relatorio()
{
    auto r = std::make_unique<TFRelatorioHistorico>();
    r->montar(m_filtro);
    const WaitCursor busy; // the engine runs the statement
    r->abrir();
    return r;
}

void TFHistoricoMovimentacoes::btnVisualizarClick()
{
    const auto r = relatorio();
    // The report and its rows live until this handler returns.
    ReportOutput::preview(r->QuickRep1, this, TFRelatorioHistorico::kTitulo);
}

void TFHistoricoMovimentacoes::btnImprimirClick()
{
    const auto r = relatorio();
    ReportOutput::printOnDefaultPrinter(r->QuickRep1, this, TFRelatorioHistorico::kTitulo);
}

void TFHistoricoMovimentacoes::btnExcelClick()
{
    const auto r = relatorio();
    // The export writes the report's rows with the columns planilha lists.
    SpreadsheetExport::exportRows(r->TBRelatorio, TFRelatorioHistorico::planilha(), this);
}
