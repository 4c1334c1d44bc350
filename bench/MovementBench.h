#pragma once
#include <QString>

// Benchmarks of the movement windows, on a small and a large shop (copies: they post
// movements and add the movement indexes an older generated shop lacks). Prints ratios.
void benchMovements(const QString &smallFolder, const QString &largeFolder, int runs);
