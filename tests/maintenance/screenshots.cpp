// Saves pictures of the database settings window and the backup window. Run it on a
// display (xvfb-run, see screenshots.sh) with the output folder as its argument.
#include "Screenshots.h"
#include "TestDatabase.h"
#include "UBackup.h"
#include "UBancoDeDados.h"
#include "UDM.h"
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

int main(int argc, char **argv)
{
    Screenshots::Program program(argc, argv);
    const QString out = Screenshots::outputFolder(argc, argv);
    TestDatabase db;
    const Screenshots::Settling settling{5, 40}; // a fifth of a second for the last paints

    TableCache *cfg = DM->TBCONFIG;
    cfg->open();
    cfg->edit();
    cfg->fieldByName("LOCAL_BANCO_DADOS")->setValue("/home/loja/Tarvelo/TARVELO.GDB");
    cfg->fieldByName("LOCAL_BACKUP_BANCO")->setValue("/media/backup/TARVELO.GDB");
    cfg->fieldByName("BACKUP_AUTOMATICO")->setValue("SIM");
    cfg->fieldByName("INTERVALO_BACKUP")->setValue(30);
    cfg->post();
    cfg->applyUpdates(0);

    {
        TFBancoDeDados w;
        w.show();
        Screenshots::saveWidget(&w, out, "banco-de-dados", settling);
    }
    {
        TFBackup w;
        w.show();
        program.dialogs().fileNames.push("/media/backup/TARVELO-sexta.GDB");
        w.btnBuscar2->click();
        program.dialogs().fileNames.push("/home/loja/Tarvelo/TARVELO.GDB");
        w.btnPara->click();
        Screenshots::saveWidget(&w, out, "backup", settling);
    }
    return 0;
}
