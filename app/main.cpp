#include "FirebirdEnvironment.h"
#include "TarveloApplication.h"
#include "ULogin.h"

int main(int argc, char **argv)
{
    FirebirdEnvironment::prepareLockFolder();
    TarveloApplication app(argc, argv);
    int rc = 0;
    {
        TFLogin login;
        if (login.startFailed())
            return 1;
        login.show();
        rc = app.exec();
    } // the data module closes both connections here, before the engine shuts down
    return rc;
}
