#include "TarveloApplication.h"
#include "DataError.h"
#include "Dialogs.h"
#include <QFont>

TarveloApplication::TarveloApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tarvelo"));
    setApplicationDisplayName(QStringLiteral("Tarvelo"));
    // The windows are laid out for Arial; Liberation Sans has the same metrics.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

void TarveloApplication::showFailure(const QString &text)
{
    Dialogs::instance().error(activeWindow(), text);
}

bool TarveloApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DataError &e) {
        showFailure(e.message());
    } catch (const std::exception &e) {
        showFailure(QString::fromUtf8(e.what()));
    }
    return false;
}
