#pragma once
#include <QString>

// Versions written as dotted numbers ("1.0.10"); missing parts count as 0, so "1.2"
// equals "1.2.0", and "1.10" is newer than "1.9".
namespace VersionNumber {

bool isValid(const QString &version);
// Negative, 0 or positive as a is older than, equal to or newer than b. Both valid.
int compare(const QString &a, const QString &b);

} // namespace VersionNumber
