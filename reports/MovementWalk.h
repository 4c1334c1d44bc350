#pragma once
#include <QStringList>

// The movement report ordered by a register's text (product description, supplier
// description, client name) without the engine sorting the whole period first: an
// EXECUTE BLOCK walks the register along its (text, code) index and reads each code's
// movements of the period on their (code, date) index, handing rows out as it finds
// them. Rows whose text is empty come first, as the engine places NULLs when it sorts:
// movements without a code, then those whose code has no register row, then the
// register's rows without a text. Within one code the rows come by date.
namespace MovementWalk {

enum class Key { Produto, Fornecedor, Cliente };

// The block for a statement made of the report's select lines, its period and filter
// lines with named placeholders (":datainicial"), and no ORDER BY. The block's
// parameter list takes the same placeholders, so the same values bind it.
QStringList statement(const QStringList &lines, Key key);

// Below this many movements in the period the engine sorts them in well under a second,
// and the plain ORDER BY reads fewer rows than a walk over every register row.
constexpr int kRowsWorthAWalk = 30000;

} // namespace MovementWalk
