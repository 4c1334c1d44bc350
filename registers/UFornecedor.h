#pragma once
#include "GuardQuery.h"
#include "RegisterWindow.h"

class DBComboBox;
class DBEdit;
class DBMemo;

// "Cadastro de Fornecedores": the suppliers goods come in from. A new supplier whose CNPJ
// is already stored is refused. Opened in pick mode (by the entry and products windows), a
// double-click in the list closes it with the chosen supplier current in TBFORNECEDOR;
// Consultar ends pick mode.
class TFFornecedor : public RegisterWindow {
    Q_OBJECT
public:
    explicit TFFornecedor(QWidget *parent = nullptr);

    DBEdit *DBEdit1;     // CODIGO
    DBEdit *DBEdit3;     // CNPJ
    DBEdit *DBEdit17;    // INSCRICAO_ESTADUAL
    DBEdit *DBEdit2;     // DESCRICAO
    DBEdit *DBEdit4;     // RAZAO_SOCIAL
    DBEdit *DBEdit5;     // NOME_CONTATO
    DBEdit *DBEdit6;     // TELEFONE1
    DBEdit *DBEdit7;     // TELEFONE2
    DBEdit *DBEdit8;     // CELULAR
    DBEdit *DBEdit18;    // FAX
    DBEdit *DBEdit10;    // ENDERECO
    DBEdit *DBEdit9;     // EMAIL
    DBEdit *DBEdit11;    // BAIRRO
    DBEdit *DBEdit12;    // CIDADE
    DBComboBox *DBEdit16; // UF
    DBEdit *DBEdit13;    // PAIS_NACAO
    DBEdit *DBEdit15;    // CEP
    DBEdit *DBEdit14;    // SITE
    DBMemo *DBMemo1;     // OBSERVACAO

    void FormClose() override;
    void btnConsultarClick() override;

protected:
    bool beforeSave() override;
    void chooseFromList() override;

private:
    GuardQuery QVerificadorRepeticao;
};
