#include "Startup.h"
#include "Accounts.h"
#include "AppPaths.h"
#include "AppSettings.h"
#include "ConfigFile.h"
#include "DataError.h"
#include "UDM.h"

namespace Startup {

TDM *run(QObject *owner, const Report &reportMessage)
{
    auto report = [&](const DataError &e) { reportMessage(e.message()); };
    const QString folder = AppPaths::exeFolder();
    try {
        AppSettings::ensureFile();
    } catch (const DataError &e) {
        report(e);
    }
    try {
        // A missing file is treated like an empty one, so the program finds its data.
        if (ConfigFile::firstLine(AppPaths::configFile()).isEmpty())
            ConfigFile::writeDefault(AppPaths::configFile(), folder);
    } catch (const DataError &e) {
        report(e);
    }
    auto *dm = new TDM(owner);
    DM = dm;
    try {
        dm->connectDatabases();
        // No password may stay readable in the database, whatever file was opened.
        Accounts::hashPlainPasswords(dm->SQLConnection1);
    } catch (const DataError &e) {
        report(e);
    }
    return dm;
}

} // namespace Startup
