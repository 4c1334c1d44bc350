// Saves pictures of both pages of the chart window on a generated shop, and the picture
// the window saves. Run it on a display (xvfb-run, see screenshots.sh):
//   charts_screenshots SHOP_FOLDER OUTPUT_FOLDER [PICTURE]
// SHOP_FOLDER holds TARVELO.GDB and CONFIG.GDB and is used as the program's folder.
#include "AppPaths.h"
#include "AppSettings.h"
#include "DBLookupComboBox.h"
#include "Screenshots.h"
#include "UDM.h"
#include "UGraficos.h"
#include <QButtonGroup>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <cstdio>

namespace {

// The charts are laid out and drawn over a few passes of the event loop.
void save(QWidget *w, const QString &folder, const QString &name)
{
    Screenshots::saveWidget(w, folder, name, {10, 20});
}

void choose(DBLookupComboBox *list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
}

} // namespace

int main(int argc, char **argv)
{
    Screenshots::Program program(argc, argv);
    ScriptedDialogs &dialogs = program.dialogs();
    if (argc < 3) {
        std::fprintf(stderr, "usage: charts_screenshots SHOP_FOLDER OUTPUT_FOLDER [PICTURE]\n");
        return 2;
    }
    const QString shop = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    AppPaths::setExeFolder(shop);
    AppSettings::reload();
    TDM dm;
    DM = &dm;
    dm.connectDatabases();

    TFGraficos w;
    w.show();
    QApplication::setActiveWindow(&w);
    save(&w, folder, "graficos-estoque");
    // One subgroup: a few dozen products, the largest with their own slice.
    const int subgroup = w.DBLookupComboBox2->findText(QStringLiteral("SIFÃO"));
    if (subgroup >= 0) {
        choose(w.DBLookupComboBox2, subgroup);
        save(&w, folder, "graficos-estoque-subgrupo");
    }

    w.PageControl1->setCurrentIndex(1);
    QTest::mouseClick(w.RGTipoItems->button(1), Qt::LeftButton); // exits of every product
    save(&w, folder, "graficos-movimentacoes");

    // One product's entries: few enough points to carry their values.
    const int product = w.DBLookupComboBox5->findText(QStringLiteral("FURADEIRA SEM FIO"), Qt::MatchStartsWith);
    QTest::mouseClick(w.RGTipoItems->button(0), Qt::LeftButton);
    choose(w.DBLookupComboBox5, std::max(product, 0));
    save(&w, folder, "graficos-movimentacoes-produto");

    if (argc > 3) {
        dialogs.fileNames.push(QString::fromLocal8Bit(argv[3]));
        QTest::mouseClick(w.btnSalvar2, Qt::LeftButton);
    }
    for (const QString &e : dialogs.errors())
        std::fprintf(stderr, "error box: %s\n", qPrintable(e));
    DM = nullptr;
    return 0;
}
