#pragma once
#include <QStringList>

class QWidget;

// Movimentações > "Importar NF-e (XML)" and the entry window's button: the user chooses one
// or more invoice files, each is read, refused with its reason or reviewed and posted.
namespace NfeImportFlow {
// Returns how many invoices were posted.
int run(QWidget *parent);
int importFiles(QWidget *parent, const QStringList &paths);
bool importFile(QWidget *parent, const QString &path);
} // namespace NfeImportFlow
