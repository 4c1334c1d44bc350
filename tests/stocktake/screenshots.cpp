// A stock-take of a small shop on a real display (xvfb-run, see screenshots.sh), typed
// and scanned as a user does: pictures of the counting and differences tabs, the count
// sheet and the differences as PDF, then Efetivar; prints each product's stock against
// its count. The output folder is the first argument.
#include "ReportOutput.h"
#include "Screenshots.h"
#include "Session.h"
#include "StockTake.h"
#include "StockTakeModel.h"
#include "StockTakeReport.h"
#include "TestDatabase.h"
#include "UDM.h"
#include "UInventario.h"
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <cstdio>

namespace {

void keys(QWidget *w, const QString &text, bool enter = true)
{
    QTest::keyClicks(w, text);
    if (enter)
        QTest::keyClick(w, Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    Screenshots::Program program(argc, argv);
    const QString out = Screenshots::outputFolder(argc, argv);
    TestDatabase db;
    const Screenshots::Settling settling{5, 40};
    const char *names[] = {"PARAFUSO SEXTAVADO 8MM", "PORCA SEXTAVADA 8MM", "ARRUELA LISA 8MM", "REBITE POP 4MM",
                           "BROCA ACO RAPIDO 6MM", "FITA ISOLANTE 20M", "LIXA FERRO 120", "DISCO DE CORTE 7POL",
                           "LUVA DE RASPA", "TRENA 5M", "CHAVE PHILLIPS 1/4", "ALICATE UNIVERSAL 8POL"};
    for (int i = 0; i < 12; ++i)
        db.exec("INSERT INTO TPRODUTO (CODIGO, CODIGOBARRAS, DESCRICAO, UNIDADE, POS_PRATELEIRA, ESTOQUEATUAL, "
                "PRECO_COMPRA) VALUES (?, ?, ?, 'UN', ?, ?, ?)",
                {i + 1, QStringLiteral("78900000%1").arg(10000 + i), QString::fromLatin1(names[i]),
                 QStringLiteral("A%1").arg(1 + i / 4, 2, 10, QChar('0')), 10.0 + i, 1.5 + i});
    Session::instance().currentLogin = QStringLiteral("MASTER");
    const int n = StockTake(DM->SQLConnection1).open(StockTakeScope(), QStringLiteral("MASTER")).number;

    TFInventario w;
    w.show();
    w.activateWindow();
    QTest::qWaitForWindowActive(&w);
    Screenshots::settle(settling);
    // Scanner: 13 digits and Enter per item; three of product 1, and 9 of product 2 by quantity.
    for (int i = 0; i < 3; ++i)
        keys(w.txtCodigoBarras, QStringLiteral("7890000010000"));
    w.txtQuantidade->selectAll();
    keys(w.txtQuantidade, QStringLiteral("9"));
    keys(w.txtCodigoBarras, QStringLiteral("7890000010001"));
    // Typed in the grid, going down with Enter: every other product of the first nine.
    QTableView *grid = w.gridContagem;
    grid->setFocus();
    for (int row = 2; row < 9; ++row) {
        grid->setCurrentIndex(w.modelo()->index(row, StockTakeModel::Contado));
        // The first key opens the editor, which takes the rest, as a keyboard does.
        const QString count = QString::number(10 + row + (row % 3) - 1);
        QTest::keyClicks(grid, count.left(1));
        QTest::keyClicks(QApplication::focusWidget(), count.mid(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    Screenshots::saveWidget(&w, out, "inventario-contagem", settling);
    QTest::keyClick(&w, Qt::Key_F8);
    Screenshots::saveWidget(&w, out, "inventario-diferencas", settling);

    const StockTakeHeader header = *StockTake(DM->SQLConnection1).header(n);
    CountSheetReport sheet(header, StockTake(DM->SQLConnection1).items(n));
    ReportOutput::writePdf(sheet.report, out + "/inventario-folha.pdf", CountSheetReport::titulo(n));
    StockTakeDifferencesReport differences(header, w.diferencas());
    ReportOutput::writePdf(differences.report, out + "/inventario-diferencas.pdf",
                           StockTakeDifferencesReport::titulo(n));

    program.dialogs().answers.push(true);
    QTest::keyClick(&w, Qt::Key_F9);
    std::printf("%s\n", qPrintable(program.dialogs().last()));
    for (const QVariantList &r : db.rows("SELECT I.PRODUTO, I.CONTADO, P.ESTOQUEATUAL FROM TINVENTARIO_ITEM I "
                                         "JOIN TPRODUTO P ON P.CODIGO = I.PRODUTO ORDER BY I.PRODUTO"))
        std::printf("produto %d contado %s estoque %s\n", r[0].toInt(),
                    r[1].isNull() ? "-" : qPrintable(r[1].toString()), qPrintable(r[2].toString()));
    return 0;
}
