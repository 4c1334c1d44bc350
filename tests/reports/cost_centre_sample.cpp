// Writes a sample PDF of the cost-centre report from a shop's folder, and a picture of
// its filter window, for the documentation:
//   cost_centre_sample DATA_FOLDER OUTPUT_FOLDER [COST_CENTRE]
// (the first cost centre of the list when none is named).
#include "AppPaths.h"
#include "DataError.h"
#include "FirebirdEnvironment.h"
#include "ReportOutput.h"
#include "TarveloApplication.h"
#include "UDM.h"
#include "UFiltroCentroCusto.h"
#include "URelatorioCentro.h"
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    FirebirdEnvironment::prepareLockFolder();
    TarveloApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: cost_centre_sample DATA_FOLDER OUTPUT_FOLDER [COST_CENTRE]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    AppPaths::setExeFolder(QString::fromLocal8Bit(argv[1]));
    TDM dm;
    DM = &dm;
    try {
        dm.connectDatabases();
    } catch (const DataError &) {
        if (!dm.SQLConnection1->isOpen())
            throw;
    }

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
                qPrintable(w.CBCentro->currentText()), w.relatorio()->TBRelatorio.rowCount(), shown, built,
                clock.elapsed(), ok ? "written" : "FAILED");
    DM = nullptr;
    return ok ? 0 : 1;
}
