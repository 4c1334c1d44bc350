#include "TextLimit.h"
#include "DataError.h"
#include "SchemaInfo.h"
#include <QLineEdit>

namespace TextLimit {

void toColumn(QLineEdit *edit, Connection *connection, const QString &table, const QString &column)
{
    if (!edit || !connection || table.isEmpty())
        return;
    try {
        const auto columns = SchemaInfo::columns(connection, table);
        const auto it = columns.constFind(column.toUpper());
        if (it != columns.cend() && it->length > 0)
            edit->setMaxLength(it->length);
    } catch (const DataError &) {
        // No database yet: the box stays as it is, and the database still refuses.
    }
}

} // namespace TextLimit
