#include "TarveloApplication.h"
#include "DataError.h"
#include "Dialogs.h"
#include "ProcessLocale.h"
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

TarveloApplication::TarveloApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // No display name: Qt would append it to every window title ("Login — Tarvelo").
    // Message boxes take their caption from the application name.
    setApplicationName(QStringLiteral("Tarvelo"));
    ProcessLocale::keepCForLibraries();
    // Brazilian Portuguese whatever the machine's language: numbers, dates, and Qt's own
    // dialogs, buttons and context menus.
    const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(ptBR);
    auto *qtTexts = new QTranslator(this);
    if (qtTexts->load(ptBR, QStringLiteral("qt"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTexts);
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
