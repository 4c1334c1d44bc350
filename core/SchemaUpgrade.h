#pragma once
#include <QStringList>

class Connection;

// Brings a business database made by an earlier version up to the definitions in
// schema/tarvelo.sql and schema/history.sql: creates the objects it lacks, each once. Runs at start-up.
namespace SchemaUpgrade {
void run(Connection *connection); // throws DataError

// The statements of an isql script (comments, COMMIT and SET TERM left out), and running
// those whose object (table, column, index, trigger, exception, sequence) is missing.
QStringList statements(const QString &script);
void runScript(Connection *connection, const QString &script);
}
