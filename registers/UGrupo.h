#pragma once
#include "GuardQuery.h"
#include "RegisterWindow.h"

class DBEdit;
class QLabel;

// "Cadastro de Grupos": the groups of the products, the register pattern in its plainest
// form. A group cannot be deleted while subgroups or products refer to it.
class TFGrupo : public RegisterWindow {
    Q_OBJECT
public:
    explicit TFGrupo(QWidget *parent = nullptr);

    QLabel *Label1, *Label2;
    DBEdit *DBEdit1; // CODIGO
    DBEdit *DBEdit2; // DESCRICAO

protected:
    bool deleteAllowed() override;

private:
    GuardQuery QSubgrupoGrupo;
    GuardQuery QProdutoGrupo;
};
