// Writes sample PDFs of the movement and detailed stock reports from a shop's folder, and
// a picture of the movement report's filter window, for the documentation:
//   reports_sample DATA_FOLDER OUTPUT_FOLDER
#include "Command.h"
#include "Dialogs.h"
#include "FirebirdEnvironment.h"
#include "MaskEdit.h"
#include "RadioGroup.h"
#include "ReportOutput.h"
#include "ReportPreview.h"
#include "SampleShop.h"
#include "TarveloApplication.h"
#include "UDM.h"
#include "UFiltroEstoque.h"
#include "UFiltroMovimentacoes.h"
#include "URelatorioEstoque.h"
#include "URelatorioMovimentacoes.h"
#include "UFiltroEstoqueSimples.h"
#include <QLineEdit>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    FirebirdEnvironment::prepareLockFolder();
    TarveloApplication app(argc, argv);
    const SampleShop shop(argc, argv, "reports_sample DATA_FOLDER OUTPUT_FOLDER");
    if (!shop.ready())
        return 2;
    const QString out = shop.outputFolder();

    // Two days of movements of a large shop: many pages.
    TFFiltroMovimentacoes w;
    w.show();
    w.txtDataInicial->setText(QStringLiteral("01/03/2024"));
    w.txtDataFinal->setText(QStringLiteral("02/03/2024"));
    QApplication::processEvents();
    w.grab().save(out + QStringLiteral("/filtro-movimentacoes.png"));
    w.RGOrdenar->setItemIndex(3);
    if (!w.montar_relatorio())
        return 1;
    const bool ok = ReportOutput::writePdf(w.relatorio()->QuickRep1, out + QStringLiteral("/movimentacoes.pdf"),
                                           QStringLiteral("Relatório de Movimentações"));
    std::printf("%d rows, %s\n", w.relatorio()->TBRelatorio.rowsRead(), ok ? "written" : "FAILED");

    // The simple stock report of the drill bits: a few pages of the ruled table.
    TFFiltroEstoqueSimples simples;
    simples.show();
    QApplication::processEvents();
    simples.grab().save(out + QStringLiteral("/filtro-estoque-simples.png"));
    simples.RGFiltrarPor->setItemIndex(TFFiltroEstoqueSimples::kPeriodoDeNomes);
    simples.txtInicio->setText(QStringLiteral("BROCA"));
    simples.txtFim->setText(QStringLiteral("BROCAZ"));
    simples.gerar_relatorio();
    const bool okSimples = ReportOutput::writePdf(simples.relatorio()->QuickRep1, out + QStringLiteral("/estoque-simples.pdf"),
                                                  QStringLiteral("Relatório de Estoque Simples"));
    std::printf("%d products, %s\n", simples.relatorio()->TBEstoque.rowsRead(), okSimples ? "written" : "FAILED");

    // The detailed stock report of every product, by description (the window's defaults).
    TFFiltroEstoque estoque;
    estoque.show();
    QApplication::processEvents();
    if (!estoque.montar_relatorio())
        return 1;
    const bool okEstoque = ReportOutput::writePdf(estoque.relatorio()->QuickRep1,
                                                  out + QStringLiteral("/estoque-detalhado.pdf"),
                                                  QStringLiteral("Relatório de Estoque"));
    std::printf("%d products, %s\n", estoque.relatorio()->TBRelatorio.rowsRead(), okEstoque ? "written" : "FAILED");

    // Its preview as "Visualizar" opens it: maximised, page 1 at the window's width while
    // the other pages are still being laid out.
    QElapsedTimer clock;
    clock.start();
    ReportPreview preview(estoque.relatorio()->QuickRep1, nullptr, QStringLiteral("Filtro de Relatório de Estoque"));
    preview.show();
    QApplication::processEvents();
    std::printf("preview: page 1 shown after %lld ms, %d page(s) laid out\n", qint64(clock.elapsed()),
                preview.pagesLaidOut());
    preview.grab().save(out + QStringLiteral("/visualizar-estoque-detalhado.png"));
    while (!preview.allLaidOut())
        QApplication::processEvents();
    std::printf("preview: all %d pages laid out after %lld ms\n", preview.pagesLaidOut(), qint64(clock.elapsed()));
    return ok && okSimples && okEstoque ? 0 : 1;
}
