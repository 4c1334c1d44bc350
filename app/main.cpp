#include "FirebirdEnvironment.h"
#include "ProgramEnd.h"
#include "TarveloApplication.h"
#include "ULogin.h"

int main(int argc, char **argv)
{
    FirebirdEnvironment::prepareLockFolder();
    TarveloApplication app(argc, argv);
    ProgramEnd::instance().install();
    int rc = 0;
    {
        TFLogin login;
        if (login.startFailed())
            return 1;
        ProgramEnd::instance().reclaimSignals(); // the engine set up its own when it started
        login.show();
        rc = app.exec();
    } // the data module closes both connections here, before the engine shuts down
    return rc;
}
