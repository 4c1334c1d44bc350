#pragma once
#include <QString>

class Connection;
class QLineEdit;

// Limits a plain text box that searches or picks by a column to that column's width, so
// nothing longer than the database can compare is ever typed.
namespace TextLimit {
void toColumn(QLineEdit *edit, Connection *connection, const QString &table, const QString &column);
}
