#pragma once
#include "CodeDescriptionWindow.h"
#include "GuardQuery.h"

// "Cadastro de Grupos": the groups of the products, the register pattern in its plainest
// form. A group cannot be deleted while subgroups or products refer to it.
class TFGrupo : public CodeDescriptionWindow {
    Q_OBJECT
public:
    explicit TFGrupo(QWidget *parent = nullptr);

protected:
    bool deleteAllowed() override;

private:
    GuardQuery QSubgrupoGrupo;
    GuardQuery QProdutoGrupo;
};
