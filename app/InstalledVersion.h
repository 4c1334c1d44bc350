#pragma once
#include <QString>

class Connection;

// TVERSAO holds the newest program version that has run on this database: each
// workstation's program carries its own version, and the first start of a newer one
// records it (with the date and time) for the caption and the reports. An older
// program never lowers it, and a text that is not a dotted number is left alone.
namespace InstalledVersion {

// Returns true when the row was changed.
bool registrar(Connection *business, const QString &programVersion);

} // namespace InstalledVersion
