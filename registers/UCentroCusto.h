#pragma once
#include "RegisterWindow.h"

class DBEdit;
class QLabel;

// "Cadastro de Centro de Custo": the cost centres stock movements can be charged to.
// Plain fields without highlight or field keys; the list is hidden while editing.
class TFCentroCusto : public RegisterWindow {
    Q_OBJECT
public:
    explicit TFCentroCusto(QWidget *parent = nullptr);

    QLabel *Label1, *Label2;
    DBEdit *DBEdit1; // CODIGO
    DBEdit *DBEdit2; // DESCRICAO
};
