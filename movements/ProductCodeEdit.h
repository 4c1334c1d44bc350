#pragma once
#include "DBEdit.h"

class MovementLookup;

// The product field of the movement windows. It takes a product's code or its barcode (a
// scanner types the digits and Enter): a barcode goes into the field as its product's
// code; a text that names no product is refused with "Produto não encontrado" (as any
// invalid value is: the text stays for correction).
class ProductCodeEdit : public DBEdit {
    Q_OBJECT
public:
    explicit ProductCodeEdit(const MovementLookup &lookup, QWidget *parent = nullptr);
    void updateRecord() override;

private:
    const MovementLookup &m_lookup;
};
