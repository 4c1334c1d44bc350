// end_helper FOLDER [exit]: the program's data module on the databases in FOLDER, the
// groups window editing a new group (its placeholder row written), and the event loop.
// Prints the placeholder's code once it is written. With "exit" it then ends as Qt ends
// a program whose display went away: a warning, then exit(1) from inside the event loop.
#include "AppPaths.h"
#include "AppSettings.h"
#include "Field.h"
#include "FirebirdEnvironment.h"
#include "ProgramEnd.h"
#include "TableCache.h"
#include "TarveloApplication.h"
#include "UDM.h"
#include "UGrupo.h"
#include <QTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    FirebirdEnvironment::prepareLockFolder();
    TarveloApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: end_helper FOLDER [exit]\n");
        return 2;
    }
    ProgramEnd::instance().install();
    AppPaths::setExeFolder(QString::fromLocal8Bit(argv[1]));
    AppSettings::reload();
    TDM dm;
    DM = &dm;
    dm.connectDatabases();
    ProgramEnd::instance().reclaimSignals();

    TFGrupo window;
    window.show();
    window.btnNovoClick();
    std::printf("%d\n", DM->TBGRUPO->fieldByName(QStringLiteral("CODIGO"))->asInteger());
    std::fflush(stdout);
    if (argc > 2 && qstrcmp(argv[2], "exit") == 0)
        QTimer::singleShot(200, [] {
            qWarning("The X11 connection broke (error 1). Did the X11 server die?");
            std::exit(1);
        });
    return app.exec();
}
