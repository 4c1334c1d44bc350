#pragma once

class Connection;

// Brings a business database made by an earlier version up to the definitions in
// schema/tarvelo.sql: creates the objects it lacks, each once. Runs at start-up.
namespace SchemaUpgrade {
void run(Connection *connection); // throws DataError
}
