/*
 * Just before the field writes to the record, turns the edited text into the code of the product
 * it names, or refuses it with a DataError carrying the lookup's message.
 */
#include "ProductCodeEdit.h"
#include "DataError.h"
#include "MovementLookup.h"

ProductCodeEdit::ProductCodeEdit(const MovementLookup &lookup, QWidget *parent) : DBEdit(parent), m_lookup(lookup) {}

void ProductCodeEdit::updateRecord()
{
    // An unedited field skips both the lookup and the base write.
    if (!isDirty())
        return;
    const MovementLookup::ProductMatch match = m_lookup.product(text());
    if (match.kind == MovementLookup::ProductMatch::Found) {
        const QString code = match.code.toString();
        // A barcode, or " 42 " with spaces, becomes the bare code, e.g. "42".
        if (text() != code)
            setText(code);
    } else if (match.kind != MovementLookup::ProductMatch::Empty) {
        // Throwing before the base write leaves the record unchanged; empty text is written as it
        // is.
        throw DataError(match.message());
    }
    DBEdit::updateRecord();
}
