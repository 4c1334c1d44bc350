// Writes a sample PDF of the cost-centre report from a shop's folder, and a picture of
// its filter window, for the documentation:
//   cost_centre_sample DATA_FOLDER OUTPUT_FOLDER [COST_CENTRE]
// (the first cost centre of the list when none is named).
#include "FirebirdEnvironment.h"
#include "ReportOutput.h"
#include "SampleShop.h"
#include "TarveloApplication.h"
#include "UDM.h"
#include "UFiltroCentroCusto.h"
#include "URelatorioCentro.h"
#include <QComboBox>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    FirebirdEnvironment::prepareLockFolder();
    TarveloApplication app(argc, argv);
    const SampleShop shop(argc, argv, "cost_centre_sample DATA_FOLDER OUTPUT_FOLDER [COST_CENTRE]");
    if (!shop.ready())
        return 2;
    const QString out = shop.outputFolder();

    QElapsedTimer clock;
    clock.start();
    TFFiltroCentroCusto w;
    w.show();
    QApplication::processEvents();
    const qint64 shown = clock.restart();
    if (argc > 3)
        w.CBCentro->setEditText(QString::fromUtf8(argv[3]));
    else
        w.CBCentro->setCurrentIndex(0);
    w.grab().save(out + QStringLiteral("/filtro-centro-custo.png"));
    if (!w.montar_relatorio())
        return 1;
    const qint64 built = clock.restart();
    const bool ok = ReportOutput::writePdf(w.relatorio()->QuickRep1, out + QStringLiteral("/centro-custo.pdf"),
                                           QStringLiteral("Relatório de Centro de Custos"));
    std::printf("%s: %d rows; window shown in %lld ms, built in %lld ms, PDF in %lld ms: %s\n",
                qPrintable(w.CBCentro->currentText()), w.relatorio()->TBRelatorio.rowsRead(), shown, built,
                clock.elapsed(), ok ? "written" : "FAILED");
    return ok ? 0 : 1;
}
