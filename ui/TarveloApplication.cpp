#include "TarveloApplication.h"
#include "CachedLooksStyle.h"
#include "Connection.h"
#include "DataError.h"
#include "Dialogs.h"
#include "ProcessLocale.h"
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <utility>

TarveloApplication::TarveloApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // No display name: Qt would append it to every window title ("Login — Tarvelo").
    // Message boxes take their caption from the application name.
    setApplicationName(QStringLiteral("Tarvelo"));
    ProcessLocale::keepCForLibraries();
    // Only Sair or closing the main or login window ends the program (they quit
    // explicitly); closing a box or a dialog never does, whatever else is visible.
    setQuitOnLastWindowClosed(false);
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
    CachedLooksStyle::install();
}

void TarveloApplication::showFailure(const QString &text)
{
    Dialogs::instance().error(Dialogs::parentFor(nullptr), text);
}

bool TarveloApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DataError &e) {
        if (e.nativeCode() == Connection::kDamagedCode) {
            // Told once; then no window goes on working on a broken database.
            static bool told = false;
            if (!std::exchange(told, true))
                showFailure(e.message());
            QCoreApplication::exit(1);
            return false;
        }
        showFailure(e.message());
    } catch (const std::exception &e) {
        showFailure(QString::fromUtf8(e.what()));
    }
    return false;
}
