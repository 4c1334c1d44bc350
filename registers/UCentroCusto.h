#pragma once
#include "CodeDescriptionWindow.h"

// "Cadastro de Centro de Custo": the cost centres stock movements can be charged to.
// Plain fields without highlight or field keys; the list is hidden while editing.
class TFCentroCusto : public CodeDescriptionWindow {
    Q_OBJECT
public:
    explicit TFCentroCusto(QWidget *parent = nullptr);
};
