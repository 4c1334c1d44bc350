#pragma once
#include <QHash>
#include <QString>

class Connection;

// Column facts the engine knows about a table: character width, NOT NULL and primary
// key membership. Read once per table and database file.
struct ColumnInfo {
    int length = 0;
    bool required = false;
    bool key = false;
};

namespace SchemaInfo {
QHash<QString, ColumnInfo> columns(Connection *connection, const QString &table);
}
