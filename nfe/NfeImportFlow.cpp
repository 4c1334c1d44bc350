/*
 * Lets the user pick invoice XML files and takes each one through reading, an authorisation check,
 * a duplicate check and a modal review dialog, counting how many end up posted. run gets the paths
 * from the file dialog and passes them to importFiles, which calls importFile once per path, in
 * order. A file that fails a step is reported and skipped, and the rest still run. The posting
 * happens inside the review dialog, so importFile only reads back whether it happened.
 */
#include "NfeImportFlow.h"
#include "Dialogs.h"
#include "NfeImport.h"
#include "NfeReader.h"
#include "UDM.h"
#include "UImportarNFe.h"
#include <QFileInfo>
#include <QPointer>

namespace NfeImportFlow {

int run(QWidget *parent)
{
    const QStringList paths = Dialogs::instance().openFileNames(
        parent, QStringLiteral("Importar NF-e (XML)"), QStringLiteral("NF-e (*.xml *.XML);;Todos os arquivos (*)"));
    // An empty path list posts nothing and gives 0.
    return importFiles(parent, paths);
}

int importFiles(QWidget *parent, const QStringList &paths)
{
    int posted = 0;
    for (const QString &path : paths)
        posted += importFile(parent, path) ? 1 : 0;
    return posted;
}

bool importFile(QWidget *parent, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const NfeReader::Result read = NfeReader::readFile(path);
    if (!read.document) {
        Dialogs::instance().information(parent, QStringLiteral("%1\n\nArquivo: %2").arg(read.error, name));
        return false;
    }
    const NfeDocument &doc = *read.document;
    // An unauthorised invoice is not refused outright: the user may confirm and go on. The message
    // differs by whether any status was read at all.
    if (!doc.authorised) {
        const QString why =
            doc.status.isEmpty()
                ? QStringLiteral("A NF-e %1 (arquivo %2) não traz o protocolo de autorização da SEFAZ.").arg(doc.number, name)
                : QStringLiteral("A NF-e %1 (arquivo %2) não está autorizada: situação %3 (%4).")
                      .arg(doc.number, name, doc.status, doc.statusText);
        if (!Dialogs::instance().question(
                parent, why + QStringLiteral("\nUma nota cancelada ou não autorizada não vale como entrada de mercadoria."
                                             "\nDeseja continuar mesmo assim?")))
            return false;
    }
    NfeImport import(DM->SQLConnection1);
    // Checked before the dialog opens, so an invoice whose key was already posted is never
    // reviewed; postedBefore's text is shown as it comes.
    if (const auto before = import.postedBefore(doc.key)) {
        Dialogs::instance().information(parent, *before);
        return false;
    }
    // The QPointer turns null if the dialog is destroyed during showModal, so posted() and
    // deleteLater are only called on a live object.
    QPointer<TFImportarNFe> review = new TFImportarNFe(parent);
    review->setPlan(import.plan(doc));
    Dialogs::instance().showModal(review);
    const bool posted = review && review->posted();
    if (review)
        review->deleteLater();
    return posted;
}

} // namespace NfeImportFlow
