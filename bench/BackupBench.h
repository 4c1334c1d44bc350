#pragma once
#include <QString>

// A backup of the shop's database (copy under the backup lock, validation, rename)
// against a bare `cp` of the same file, alternating, printed as the median of the
// per-pair ratios with their spread.
void benchBackup(const QString &database, const QString &password, int runs);
