/*
 * The client register: four-column fields on the record tab, and a name search box over the list
 * grid of the shared client cache. Typing in the search box filters that cache. Leaving the list
 * tab remembers the current client's code. Returning to the record tab clears the search, drops
 * the filter and finds that client again. Novo and Alterar always move to the record tab first. In
 * pick mode, choosing a row closes the window. A delete is refused while movements refer to the
 * client.
 */
#include "UCliente.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "DBRadioGroup.h"
#include "FilterExpression.h"
#include "Formats.h"
#include "Session.h"
#include "TableCache.h"
#include "UDM.h"
#include "WidgetTools.h"
#include <QGridLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const QString kCodigo = QStringLiteral("CODIGO");
}

TFCliente::TFCliente(QWidget *parent)
    : RegisterWindow(parent, DM->TBCLIENTE, DM->DSCLIENTE),
      QMovimentacao(QStringLiteral("TBMovimentacao"), {QStringLiteral("SELECT TMOVIMENTACAO.* FROM TMOVIMENTACAO"),
                                                       QStringLiteral("WHERE TMOVIMENTACAO.CLIENTE = :cliente")})
{
    setWindowTitle(QStringLiteral("Cadastro de Clientes"));
    setWindowSize(653, 592, 12);
    setButtonHeight(48);
    moveLegendToPanel();
    // The mask is set on the shared TBCLIENTE cache, so it holds for DATANASC wherever that cache
    // is shown.
    DM->TBCLIENTE->setColumnMask(QStringLiteral("DATANASC"), Formats::kDateMask);

    buildFields();
    // The list is built after the fields because txtNome, given to m_listFocus below, only exists
    // once buildList has run.
    buildList();

    m_firstField = DBEdit2;
    m_sortField = QStringLiteral("NOME");
    // Clients can grow many, so the list reads them by pages in NOME then CODIGO order.
    m_readByPages = true;
    m_newCode = NewCode::Query;
    m_codeQuery = {QStringLiteral("select max(codigo)"), QStringLiteral("from TCLIENTE")};
    m_listInEditing = ListInEditing::Hidden;
    m_listFocus = txtNome;
    m_gridEnterChooses = false; // only a double-click chooses
}

void TFCliente::buildFields()
{
    QGridLayout *form = fourColumnGrid();

    DBEdit1 = newEdit("DBEdit1", kCodigo, 80);
    DBEdit2 = newEdit("DBEdit2", QStringLiteral("NOME"));
    DBEdit3 = newEdit("DBEdit3", QStringLiteral("ENDERECO"));
    DBEdit6 = newEdit("DBEdit6", QStringLiteral("BAIRRO"));
    DBEdit4 = newEdit("DBEdit4", QStringLiteral("CIDADE"));
    DBEdit5 = newUfBox("DBEdit5");
    DBEdit14 = newEdit("DBEdit14", QStringLiteral("CEP"));
    DBEdit7 = newEdit("DBEdit7", QStringLiteral("CPF"));
    DBEdit8 = newEdit("DBEdit8", QStringLiteral("RG"));
    DBEdit15 = newEdit("DBEdit15", QStringLiteral("CNPJ"));
    DBEdit9 = newEdit("DBEdit9", QStringLiteral("EMAIL"));
    DBEdit16 = newEdit("DBEdit16", QStringLiteral("EMAILCOMUNICADOR"));
    DBEdit9->setUpperCase(false);
    DBEdit16->setUpperCase(false);
    DBEdit10 = newEdit("DBEdit10", QStringLiteral("TELEFONE1"));
    DBEdit11 = newEdit("DBEdit11", QStringLiteral("TELEFONE2"));
    DBEdit12 = newEdit("DBEdit12", QStringLiteral("CELULAR"));
    DBEdit13 = newEdit("DBEdit13", QStringLiteral("DATANASC"));
    DBMemo1 = new DBMemo(fieldsArea());
    DBMemo1->setObjectName("DBMemo1");
    DBMemo1->setDataSource(DM->DSCLIENTE, QStringLiteral("OBSERVACAO"));
    DBMemo1->setFixedHeight(64);
    DBRadioGroup1 = new DBRadioGroup(QStringLiteral("TIPO DE PESSOA"), fieldsArea());
    DBRadioGroup1->setObjectName("DBRadioGroup1");
    DBRadioGroup1->setItems({QStringLiteral("FÍSICA"), QStringLiteral("JURÍDICA")});
    DBRadioGroup1->setColumns(2);
    DBRadioGroup1->setDataSource(DM->DSCLIENTE, QStringLiteral("TIPO_PESSOA"));

    // Four columns; wide fields span them.
    addLabelled(form, QStringLiteral("CODIGO"), DBEdit1, 0, 0);
    // Rows go up by two, each field with its caption above it; NOME and ENDEREÇO span all four
    // columns.
    addLabelled(form, QStringLiteral("NOME"), DBEdit2, 2, 0, 4);
    addLabelled(form, QStringLiteral("ENDEREÇO"), DBEdit3, 4, 0, 4);
    addLabelled(form, QStringLiteral("BAIRRO"), DBEdit6, 6, 0, 2);
    addLabelled(form, QStringLiteral("CIDADE"), DBEdit4, 6, 2);
    addLabelled(form, QStringLiteral("UF"), DBEdit5, 6, 3);
    addLabelled(form, QStringLiteral("CEP"), DBEdit14, 8, 0);
    addLabelled(form, QStringLiteral("CPF"), DBEdit7, 8, 1);
    addLabelled(form, QStringLiteral("RG"), DBEdit8, 8, 2);
    addLabelled(form, QStringLiteral("CNPJ"), DBEdit15, 8, 3);
    addLabelled(form, QStringLiteral("EMAIL 1"), DBEdit9, 10, 0, 2);
    addLabelled(form, QStringLiteral("EMAIL 2"), DBEdit16, 10, 2, 2);
    addLabelled(form, QStringLiteral("TELEFONE 1"), DBEdit10, 12, 0);
    addLabelled(form, QStringLiteral("TELEFONE 2"), DBEdit11, 12, 1);
    addLabelled(form, QStringLiteral("CELULAR"), DBEdit12, 12, 2);
    addLabelled(form, QStringLiteral("DATA NASCIMENTO"), DBEdit13, 12, 3);
    addLabelled(form, QStringLiteral("OBSERVAÇÃO"), DBMemo1, 14, 0, 4);
    // The radio group carries its own title, so it is placed without a caption over two columns.
    form->addWidget(DBRadioGroup1, 16, 0, 1, 2);

    // CODIGO stays disabled and is left out of the tab chain below, which ends on the Edit1 focus
    // target.
    addCodeField(DBEdit1);
    for (QWidget *e : std::initializer_list<QWidget *>{DBEdit2, DBEdit3, DBEdit6, DBEdit4, DBEdit5, DBEdit14, DBEdit7,
                                                        DBEdit8, DBEdit15, DBEdit9, DBEdit16, DBEdit10, DBEdit11,
                                                        DBEdit12, DBEdit13})
        addField(e);
    // The memo gets only the highlight, not the field keys the single-line edits get.
    addField(DBMemo1, Highlight);
    // Neither highlight nor field keys are set for the radio group.
    addField(DBRadioGroup1, NoFeatures);
    WidgetTools::setTabChain({DBEdit2, DBEdit3, DBEdit6, DBEdit4, DBEdit5, DBEdit14, DBEdit7, DBEdit8, DBEdit15,
                              DBEdit9, DBEdit16, DBEdit10, DBEdit11, DBEdit12, DBEdit13, DBMemo1, DBRadioGroup1,
                              Edit1});
}

void TFCliente::buildList()
{
    txtNome = addListSearchBox(QStringLiteral("NOME: "), "txtNome", QStringLiteral("NOME"));
    // Every edit of the box refilters at once, including the clear done by TabSheet1Show.
    connect(txtNome, &QLineEdit::textChanged, this, [this] { txtNomeChange(); });

    addListColumn(kCodigo, QStringLiteral("CÓD"), 50);
    addListColumn(QStringLiteral("NOME"), QStringLiteral("NOME"), 200);
    addListColumn(QStringLiteral("EMAIL"), QStringLiteral("EMAIL"), 160);
    addListColumn(QStringLiteral("TELEFONE1"), QStringLiteral("TELEFONE1"), 100);
    addListColumn(QStringLiteral("CELULAR"), QStringLiteral("CELULAR"));
}

void TFCliente::fillPlaceholder()
{
    // FÍSICA is one of the radio group's two items, so a new client shows as a natural person.
    cache()->fieldByName(QStringLiteral("TIPO_PESSOA"))->setValue(QStringLiteral("FÍSICA"));
}

// Every change, also to an empty box: an empty text lists every client that has a name.
void TFCliente::txtNomeChange()
{
    TableCache *clientes = cache();
    // With the cache closed there is nothing to filter, and the filter is left as it was.
    if (!clientes->isActive())
        return;
    clientes->setFiltered(false);
    // The text is wrapped in % on both sides and compared in upper case, so typing sil matches
    // SILVA and Brasil alike.
    clientes->setFilter(QStringLiteral("UPPER(NOME) LIKE UPPER(%1)")
                            .arg(FilterExpression::quoted(u'%' + txtNome->text() + u'%')));
    clientes->setFiltered(true);
}

void TFCliente::TabSheet2Exit()
{
    // recNo() below zero means no current row, for example when the search matched nobody; the
    // code is then null and TabSheet1Show looks nothing up.
    const bool any = cache()->isActive() && cache()->recNo() >= 0;
    m_chosen = any ? cache()->fieldByName(kCodigo)->value() : QVariant();
}

// Back on the record tab the client chosen in the list is shown among all clients.
void TFCliente::TabSheet1Show()
{
    // Clearing the box fires txtNomeChange, which filters on an empty pattern and switches
    // filtering on, so the filter must be switched off after the clear, not before.
    txtNome->clear();
    cache()->setFiltered(false);
    // Without a remembered code the current row is whatever it was once the filter went off.
    if (!m_chosen.isNull())
        cache()->locate(kCodigo, m_chosen);
}

// A row is started or changed on the record tab, among all clients: the new row must not
// be hidden by the list's filter.
void TFCliente::btnNovoClick()
{
    // Moving to the record tab first lets TabSheet1Show drop the name filter before the base
    // handler starts or changes the row.
    showRecordTab();
    RegisterWindow::btnNovoClick();
}

void TFCliente::btnAlterarClick()
{
    showRecordTab();
    RegisterWindow::btnAlterarClick();
}

void TFCliente::chooseFromList()
{
    // Pick mode comes from the session; only the double-click reaches here, since Enter in the
    // grid does not choose for this window.
    if (Session::instance().pickMode) {
        closePicked(); // the chosen client stays current for the opener
        return;
    }
    // Outside pick mode the base handler shows the chosen row on the record tab.
    RegisterWindow::chooseFromList();
}

bool TFCliente::deleteAllowed()
{
    // refuseDelete shows the reason and returns false, which stops the delete.
    if (QMovimentacao.exists(QStringLiteral("cliente"), cache()->fieldByName(kCodigo)->value()))
        return refuseDelete(QStringLiteral("Este cliente não pode ser excluído pois está ligado a "
                                           "movimentações de entrada e/ou saídas no estoque!"));
    return true;
}

void TFCliente::FormClose()
{
    RegisterWindow::FormClose();
    // The base close runs first; then the name filter is switched off so the shared client cache
    // is not left filtered, with the same client still current.
    filterOffKeepingRow();
}
