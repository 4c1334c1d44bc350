#pragma once
#include "RegisterWindow.h"

class DBEdit;
class DBImage;
class QLabel;

// "Cadastro de Empresa": the user's own company, with the logo the reports print. The
// logo is read from a bitmap file into the row being edited and reaches the database
// only with Save.
class TFEmpresa : public RegisterWindow {
    Q_OBJECT
public:
    explicit TFEmpresa(QWidget *parent = nullptr);

    DBEdit *DBEdit1;   // CODIGO
    DBEdit *DBEdit2;   // RAZAO_SOCIAL
    DBEdit *DBEdit3;   // NOME_FANTASIA
    DBEdit *DBEdit4;   // CNPJ
    DBEdit *DBEdit5;   // ENDERECO
    DBEdit *DBEdit6;   // CIDADE
    DBEdit *DBEdit12;  // UF
    DBEdit *DBEdit8;   // TELEFONE1
    DBEdit *DBEdit9;   // TELEFONE2
    DBEdit *DBEdit10;  // EMAIL
    DBEdit *DBEdit11;  // SITE
    DBImage *DBImage1; // LOGO
    QLabel *LabelLogo;
    QAction *Foto1; // F9: load a logo

    void DBImage1Click();
    void Foto1Click();
};
