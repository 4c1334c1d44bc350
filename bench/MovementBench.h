#pragma once
#include <QString>

// The figures that compare the large shop with the small one or with the Firebird C API,
// on copies of both (they post movements and add what an older generated shop lacks):
// opening the products, entry and exit windows; one posting; the movement windows'
// history walk and query; "Visualizar" of the reports; a product search keystroke.
// `only` (windows, posting, history, movements, preview, search; empty: all) narrows the run.
void benchMovements(const QString &smallFolder, const QString &largeFolder, int runs, const QString &only = {});
