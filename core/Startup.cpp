/*
 * Runs start-up in order: the settings file, the configuration file, the data module, then the
 * connection and preparation of the business database. Each step's DataError goes to report and
 * the next step still runs.
 */
#include "Startup.h"
#include "Accounts.h"
#include "AppPaths.h"
#include "AppSettings.h"
#include "ConfigFile.h"
#include "DataError.h"
#include "Placeholders.h"
#include "SchemaUpgrade.h"
#include "UDM.h"

namespace Startup {

TDM *run(QObject *owner, const Report &report)
{
    const QString folder = AppPaths::exeFolder();
    try {
        AppSettings::ensureFile();
    } catch (const DataError &e) {
        report(e.message());
    }
    try {
        // A missing file is treated like an empty one, so the program finds its data.
        if (ConfigFile::firstLine(AppPaths::configFile()).isEmpty())
            ConfigFile::writeDefault(AppPaths::configFile(), folder);
    } catch (const DataError &e) {
        report(e.message());
    }
    // DM is set before connecting, so it names the new module even when connecting fails.
    auto *dm = new TDM(owner);
    DM = dm;
    // The result is not needed here: connect has already reported any failure.
    connect(dm, report);
    return dm;
}

bool connect(TDM *dm, const Report &report)
{
    try {
        dm->connectDatabases();
    } catch (const DataError &e) {
        report(QStringLiteral("%1\n\nO caminho do banco de dados fica em \"%2\" e a senha do banco de dados em "
                              "\"%3\".")
                   .arg(e.message(), AppPaths::configFile(), AppPaths::settingsFile()));
        return false;
    }
    try {
        Connection *business = dm->SQLConnection1;
        // The upgrade runs first because cleanAbandoned reads TRESERVA columns it may add; a
        // failure skips the later steps, yet true is returned because the databases are open.
        SchemaUpgrade::run(business);
        // No password may stay readable in the database, whatever file was opened.
        Accounts::hashPlainPasswords(business);
        PlaceholderReservations::cleanAbandoned(business);
    } catch (const DataError &e) {
        report(e.message());
    }
    return true;
}

bool connected(const TDM *dm)
{
    // True only when a module exists and both of its connections are open.
    return dm && dm->SQLConnection1->isOpen() && dm->SQLConnection2->isOpen();
}

} // namespace Startup
