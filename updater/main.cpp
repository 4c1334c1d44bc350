/*
 * Starts the updater: builds the application object, sets its display name, shows the
 * TFAtualizador window and runs the event loop until it closes.
 */
#include "TarveloApplication.h"
#include "UAtualizador.h"

int main(int argc, char **argv)
{
    TarveloApplication app(argc, argv);
    app.setApplicationDisplayName(QStringLiteral("Atualização Tarvelo"));
    TFAtualizador window;
    window.show();
    return app.exec();
}
