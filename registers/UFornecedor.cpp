/*
 * Builds the supplier register window over DM->TBFORNECEDOR. The constructor creates the
 * data-bound fields, lays them out on a four-column grid, registers them with the base window, and
 * sets the base window's behaviour members and list columns. Saving a new row first passes
 * beforeSave, which runs a parameterised query for a stored supplier with the same CNPJ.
 * Session::instance().pickMode decides what a choice in the list does: while it is set,
 * closePicked ends the window. btnConsultarClick clears the flag.
 */
#include "UFornecedor.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "DBMemo.h"
#include "Dialogs.h"
#include "Session.h"
#include "TableCache.h"
#include "UDM.h"
#include "WidgetTools.h"
#include <QGridLayout>
#include <QLineEdit>

// Joined, the two strings form one statement with the parameter :cnpj, which beforeSave binds by
// that name.
TFFornecedor::TFFornecedor(QWidget *parent)
    : RegisterWindow(parent, DM->TBFORNECEDOR, DM->DSFORNECEDOR),
      QVerificadorRepeticao(QStringLiteral("TBVerificadorRepeticao"),
                            {QStringLiteral("SELECT TFORNECEDOR.* FROM TFORNECEDOR"),
                             QStringLiteral("WHERE TFORNECEDOR.CNPJ = :cnpj")})
{
    setWindowTitle(QStringLiteral("Cadastro de Fornecedores"));
    setWindowSize(702, 585, 12);
    moveLegendToPanel();

    QGridLayout *form = fourColumnGrid();
    DBEdit1 = newEdit("DBEdit1", QStringLiteral("CODIGO"), 80);
    DBEdit3 = newEdit("DBEdit3", QStringLiteral("CNPJ"));
    DBEdit17 = newEdit("DBEdit17", QStringLiteral("INSCRICAO_ESTADUAL"));
    DBEdit2 = newEdit("DBEdit2", QStringLiteral("DESCRICAO"));
    DBEdit4 = newEdit("DBEdit4", QStringLiteral("RAZAO_SOCIAL"));
    DBEdit5 = newEdit("DBEdit5", QStringLiteral("NOME_CONTATO"));
    DBEdit6 = newEdit("DBEdit6", QStringLiteral("TELEFONE1"));
    DBEdit7 = newEdit("DBEdit7", QStringLiteral("TELEFONE2"));
    DBEdit8 = newEdit("DBEdit8", QStringLiteral("CELULAR"));
    DBEdit18 = newEdit("DBEdit18", QStringLiteral("FAX"));
    DBEdit10 = newEdit("DBEdit10", QStringLiteral("ENDERECO"));
    DBEdit9 = newEdit("DBEdit9", QStringLiteral("EMAIL"));
    DBEdit11 = newEdit("DBEdit11", QStringLiteral("BAIRRO"));
    DBEdit12 = newEdit("DBEdit12", QStringLiteral("CIDADE"));
    // UF is a DBComboBox made by newUfBox, even though its name follows the edits.
    DBEdit16 = newUfBox("DBEdit16");
    DBEdit13 = newEdit("DBEdit13", QStringLiteral("PAIS_NACAO"));
    DBEdit15 = newEdit("DBEdit15", QStringLiteral("CEP"));
    DBEdit14 = newEdit("DBEdit14", QStringLiteral("SITE"));
    // Only these two edits have upper case switched off here; every other edit keeps whatever
    // newEdit gives it.
    DBEdit9->setUpperCase(false);
    DBEdit14->setUpperCase(false);
    DBMemo1 = new DBMemo(fieldsArea());
    DBMemo1->setObjectName("DBMemo1");
    DBMemo1->setDataSource(DM->DSFORNECEDOR, QStringLiteral("OBSERVACAO"));
    DBMemo1->setFixedHeight(64);

    // Four columns; wide fields span them.
    addLabelled(form, QStringLiteral("CODIGO"), DBEdit1, 0, 0);
    // The trailing numbers are row, column and, where given, column span. For example, CNPJ at row
    // 0, column 1, span 2 fills columns 1–2, leaving column 3 for INSCRICAO ESTADUAL.
    addLabelled(form, QStringLiteral("CNPJ"), DBEdit3, 0, 1, 2);
    addLabelled(form, QStringLiteral("INSCRICÃO ESTADUAL"), DBEdit17, 0, 3);
    addLabelled(form, QStringLiteral("DESCRICAO"), DBEdit2, 2, 0, 4);
    addLabelled(form, QStringLiteral("RAZÃO SOCIAL"), DBEdit4, 4, 0, 4);
    addLabelled(form, QStringLiteral("NOME DO CONTATO"), DBEdit5, 6, 0, 4);
    addLabelled(form, QStringLiteral("TELEFONE1"), DBEdit6, 8, 0);
    addLabelled(form, QStringLiteral("TELEFONE2"), DBEdit7, 8, 1);
    addLabelled(form, QStringLiteral("CELULAR"), DBEdit8, 8, 2);
    addLabelled(form, QStringLiteral("FAX"), DBEdit18, 8, 3);
    addLabelled(form, QStringLiteral("ENDERECO"), DBEdit10, 10, 0, 4);
    addLabelled(form, QStringLiteral("EMAIL"), DBEdit9, 12, 0, 2);
    addLabelled(form, QStringLiteral("BAIRRO"), DBEdit11, 12, 2, 2);
    addLabelled(form, QStringLiteral("CIDADE"), DBEdit12, 14, 0, 2);
    addLabelled(form, QStringLiteral("UF"), DBEdit16, 14, 2);
    addLabelled(form, QStringLiteral("PAÍS"), DBEdit13, 14, 3);
    addLabelled(form, QStringLiteral("CEP"), DBEdit15, 16, 0);
    addLabelled(form, QStringLiteral("SITE"), DBEdit14, 16, 1, 3);
    addLabelled(form, QStringLiteral("OBSERVACAO"), DBMemo1, 18, 0, 4);

    // The code field is registered on its own and is not in the tab chain. The other edits are
    // added in the same order as the chain below.
    addCodeField(DBEdit1);
    for (QWidget *e : std::initializer_list<QWidget *>{DBEdit3, DBEdit17, DBEdit2, DBEdit4, DBEdit5, DBEdit6, DBEdit7,
                                                        DBEdit8, DBEdit18, DBEdit10, DBEdit9, DBEdit11, DBEdit12,
                                                        DBEdit16, DBEdit13, DBEdit15, DBEdit14})
        addField(e);
    addField(DBMemo1, Highlight);
    // The chain ends at Edit1, the same widget that m_saveTarget names.
    WidgetTools::setTabChain({DBEdit3, DBEdit17, DBEdit2, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit8, DBEdit18,
                              DBEdit10, DBEdit9, DBEdit11, DBEdit12, DBEdit16, DBEdit13, DBEdit15, DBEdit14, DBMemo1,
                              Edit1});

    // CNPJ is the first field after the code, and beforeSave returns focus to it when it refuses a
    // repeat.
    m_firstField = DBEdit3;
    m_saveTarget = Edit1;
    m_sortField = QStringLiteral("DESCRICAO");
    m_readByPages = true;
    m_newCode = NewCode::ScanOpenOnly;
    m_listInEditing = ListInEditing::Hidden;
    m_listFocus = nullptr;      // no handler for showing the list
    m_gridEnterChooses = false; // only a double-click chooses

    addListColumn(QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), 60);
    addListColumn(QStringLiteral("DESCRICAO"), QStringLiteral("DESCRIÇÃO"), 170);
    addListColumn(QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), 120);
    addListColumn(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("RAZÃO SOCIAL"), 170);
    addListColumn(QStringLiteral("NOME_CONTATO"), QStringLiteral("NOME DO CONTATO"));
}

// A new supplier must not repeat a stored CNPJ. A supplier without a CNPJ repeats nothing,
// and changing an existing supplier is not checked.
bool TFFornecedor::beforeSave()
{
    if (!newRecord())
        return true;
    // The value comes from the cached row, not the widget text, and is not trimmed. A CNPJ of only
    // spaces is therefore not empty and is looked up.
    const QString cnpj = cache()->fieldByName(QStringLiteral("CNPJ"))->asString();
    // Short-circuit: an empty CNPJ never runs the query.
    if (cnpj.isEmpty() || !QVerificadorRepeticao.exists(QStringLiteral("cnpj"), cnpj))
        return true;
    // Returning false stops the save and leaves the row in editing, so the user can correct the
    // CNPJ.
    Dialogs::instance().information(this, QStringLiteral("Fornecedor já cadastrado!"));
    DBEdit3->setFocus();
    return false;
}

void TFFornecedor::btnConsultarClick()
{
    RegisterWindow::btnConsultarClick();
    // The flag is cleared after the base handler, so that handler still runs with it as it was.
    Session::instance().pickMode = false; // from now on the list only shows a supplier
}

void TFFornecedor::chooseFromList()
{
    // The products window sets this flag before opening the window. Once the window is closed and
    // picked, it reads the current TBFORNECEDOR row as the product's supplier.
    if (Session::instance().pickMode) {
        closePicked(); // the chosen supplier stays current for the opener
        return;
    }
    RegisterWindow::chooseFromList();
}

void TFFornecedor::FormClose()
{
    RegisterWindow::FormClose();
    // TBFORNECEDOR belongs to DM and also feeds the products window's supplier list. The filter is
    // dropped after the base close, while the current row stays current.
    filterOffKeepingRow();
}
