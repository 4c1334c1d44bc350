#pragma once
#include "UEntrada.h"

// "Saída de Produtos": records goods issued and lowers the product's stock. The entry
// window with a client instead of a supplier, the sale price as default unit price, and
// the minimum stock checked instead of the maximum.
class TFSaida : public TFEntrada {
    Q_OBJECT
public:
    explicit TFSaida(QWidget *parent = nullptr) : TFEntrada(parent, Kind::Exit) {}
};
