#pragma once
#include <QStringList>

// The movement report ordered by a register's text (product description, supplier
// description, client name) without the engine sorting the whole period first: an
// EXECUTE BLOCK walks the register along its (text, code) index and reads each code's
// movements of the period on their (code, date) index, handing rows out as it finds
// them. Rows whose text is empty come first, as the engine places NULLs when it sorts:
// movements without a code, then those whose code has no register row, then the
// register's rows without a text. Within one code the rows come by date.
//
// A walk visits every register row, which costs about as much as reading a movement:
// over a month of a large register that is twice the sort it replaces. There the block
// walks only a first stretch of the register (the first pages, at once) and hands the
// rest to one sorted statement, whose sort then runs while the user reads page 1.
namespace MovementWalk {

enum class Key { Produto, Fornecedor, Cliente };

enum class Shape {
    WholeRegister,         // every register row, one by one
    FirstStretchThenSort,  // `stretch` register rows one by one, then the rest sorted
};

// The block for a statement made of the report's select lines, its period and filter
// lines with named placeholders (":datainicial"), and no ORDER BY. The block's
// parameter list takes the same placeholders, so the same values bind it.
QStringList statement(const QStringList &lines, Key key, Shape shape = Shape::WholeRegister, int stretch = 0);

// Below this many movements in the period the engine sorts them in well under a second,
// and the plain ORDER BY reads fewer rows than a walk over every register row.
constexpr int kRowsWorthAWalk = 30000;
// From this many on the sort after the first stretch would hold the window for seconds
// while it lays out page 2: the whole register is walked, its rows coming steadily.
constexpr int kRowsWorthAWholeWalk = 80000;
// Register rows walked before the sort: at a month's density, some twenty pages.
constexpr int kStretch = 2000;

// The shape for a period of `movements` rows ordered by a register's text (at least
// kRowsWorthAWalk of them).
inline Shape shapeFor(int movements)
{
    return movements >= kRowsWorthAWholeWalk ? Shape::WholeRegister : Shape::FirstStretchThenSort;
}

} // namespace MovementWalk
