#pragma once
#include "GuardQuery.h"
#include "RegisterWindow.h"

class DBComboBox;
class DBEdit;
class DBMemo;
class DBRadioGroup;
class QLabel;
class QLineEdit;

// "Cadastro de Clientes": the clients stock exits are issued to. A new client starts as
// a natural person ("FÍSICA"); the list is searched by name; a client that movements
// refer to cannot be deleted. Opened by the exit window in pick mode, a double-click in
// the list closes it with the chosen client current in TBCLIENTE.
class TFCliente : public RegisterWindow {
    Q_OBJECT
public:
    explicit TFCliente(QWidget *parent = nullptr);

    DBEdit *DBEdit1;         // CODIGO
    DBEdit *DBEdit2;         // NOME
    DBEdit *DBEdit3;         // ENDERECO
    DBEdit *DBEdit6;         // BAIRRO
    DBEdit *DBEdit4;         // CIDADE
    DBComboBox *DBEdit5;     // UF
    DBEdit *DBEdit14;        // CEP
    DBEdit *DBEdit7;         // CPF
    DBEdit *DBEdit8;         // RG
    DBEdit *DBEdit15;        // CNPJ
    DBEdit *DBEdit9;         // EMAIL
    DBEdit *DBEdit16;        // EMAILCOMUNICADOR
    DBEdit *DBEdit10;        // TELEFONE1
    DBEdit *DBEdit11;        // TELEFONE2
    DBEdit *DBEdit12;        // CELULAR
    DBEdit *DBEdit13;        // DATANASC
    DBMemo *DBMemo1;         // OBSERVACAO
    DBRadioGroup *DBRadioGroup1; // TIPO_PESSOA
    QLineEdit *txtNome;      // name search on the list tab

    void FormClose() override;
    void btnNovoClick() override;
    void btnAlterarClick() override;
    void txtNomeChange();
    void TabSheet1Show() override;
    void TabSheet2Exit() override;

protected:
    void fillPlaceholder() override;
    bool deleteAllowed() override;
    void chooseFromList() override;

private:
    void buildFields();
    void buildList();

    GuardQuery QMovimentacao;
    QVariant m_chosen; // the client chosen in the list, found again among all clients
};
