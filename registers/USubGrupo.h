#pragma once
#include "GuardQuery.h"
#include "RegisterWindow.h"

class DBEdit;
class DBLookupComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Cadastro de Subgrupos": the subgroups of the product groups. Each subgroup belongs to a
// group, chosen by code or in the group list; a missing group can be added on the spot
// through the groups window. A subgroup cannot be deleted while products refer to it.
class TFSubGrupo : public RegisterWindow {
    Q_OBJECT
public:
    explicit TFSubGrupo(QWidget *parent = nullptr);

    QLabel *Label1, *Label2, *Label3;
    DBEdit *DBEdit1;                     // CODIGO
    DBEdit *DBEdit2;                     // DESCRICAO
    DBEdit *DBEdit3;                     // GRUPO, the group's code
    DBLookupComboBox *DBLookupComboBox1; // GRUPO, by the group's description
    QPushButton *btnGrupo;
    QLineEdit *Edit2; // focus target of Cancel
    DBGrid *DBGrid2;  // the list

    void FormShow() override;
    void btnGrupoClick();

protected:
    bool deleteAllowed() override;

private:
    GuardQuery QProdutosSubgrupo;
};
