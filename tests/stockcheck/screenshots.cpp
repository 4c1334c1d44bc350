// Saves pictures of the stock check window with differences and of the main window's
// status bar with the low-stock alert. Run it on a display (xvfb-run, see
// screenshots.sh) with the output folder as its argument.
#include "LowStockAlert.h"
#include "Screenshots.h"
#include "Session.h"
#include "TestDatabase.h"
#include "UDM.h"
#include "UMenu.h"
#include "UVerificarEstoque.h"
#include <QTableWidget>
#include <QTest>

int main(int argc, char **argv)
{
    Screenshots::Program program(argc, argv);
    const QString out = Screenshots::outputFolder(argc, argv);
    TestDatabase db;
    const Screenshots::Settling settling{5, 40}; // a fifth of a second for the last paints

    // A small shop: most products right, three off (movements written around the
    // program), two registered before the opening stock was kept, four below minimum.
    const char *names[] = {"PARAFUSO SEXTAVADO 8MM", "PORCA SEXTAVADA 8MM", "ARRUELA LISA 8MM", "REBITE POP 4MM",
                           "BROCA ACO RAPIDO 6MM", "FITA ISOLANTE 20M", "LIXA FERRO 120", "DISCO DE CORTE 7POL",
                           "LUVA DE RASPA", "TRENA 5M", "CHAVE PHILLIPS 1/4", "ALICATE UNIVERSAL 8POL"};
    for (int i = 0; i < 12; ++i) {
        const int code = i + 1;
        const QVariant opening = code == 9 || code == 11 ? QVariant(QMetaType::fromType<double>()) : QVariant(20.0 + i);
        const double entries = 10 + 3 * i, exits = 4 + 2 * i;
        double current = 20.0 + i + entries - exits;
        if (code == 2)
            current += 4;
        if (code == 5)
            current -= 2.5;
        if (code == 7)
            current += 12;
        const double minimo = code % 3 == 0 ? current + 5 : (code == 10 ? current + 1 : 5);
        db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEINICIAL, ESTOQUEATUAL, ESTOQUE_MINIMO) "
                "VALUES (?, ?, ?, ?, ?)",
                {code, QString::fromLatin1(names[i]), opening, current, minimo});
        db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, QUANTIDADE, TIPO) VALUES (?, ?, ?, 'ENTRADA')",
                {2 * code, code, entries});
        db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, PRODUTO, QUANTIDADE, TIPO) VALUES (?, ?, ?, 'SAIDA')",
                {2 * code + 1, code, exits});
    }

    {
        TFVerificarEstoque w;
        w.show();
        w.escolher(2);
        w.escolher(7);
        Screenshots::saveWidget(&w, out, "verificar-estoque", settling);
    }
    {
        Session::instance().currentLogin = QStringLiteral("MASTER");
        TFMenu menu;
        menu.showNormal();
        menu.resize(1100, 640);
        Screenshots::saveWidget(&menu, out, "alerta-estoque-minimo", settling);
    }
    return 0;
}
