// Saves pictures of the entry, exit and movement query windows on a small shop. Run it
// on a display (xvfb-run, see screenshots.sh) with the output folder as its argument.
#include "DBEdit.h"
#include "Screenshots.h"
#include "Session.h"
#include "TestDatabase.h"
#include "UConsultaMovimentacoes.h"
#include "UDM.h"
#include "UEntrada.h"
#include "USaida.h"
#include <QPushButton>
#include <QTest>

namespace {

using Screenshots::saveWidget;

// A small shop: two suppliers, one customer, one cost centre, four products at stock 100 with
// minimum 10 and maximum 500, and twelve movements.
void fill(TestDatabase &db)
{
    db.exec("INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (1, 'DISTRIBUIDORA SÃO JORGE')");
    db.exec("INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (2, 'ATACADO BOA VISTA')");
    db.exec("INSERT INTO TCLIENTE (CODIGO, NOME) VALUES (1, 'MERCEARIA DO JOÃO')");
    db.exec("INSERT INTO CENTRO_CUSTO (CODIGO, DESCRICAO) VALUES (1, 'LOJA CENTRO')");
    const char *products[] = {"PARAFUSO SEXTAVADO 8MM", "ÁGUA MINERAL 500ML", "LÂMPADA LED 9W", "FITA ISOLANTE 20M"};
    // Prices follow i: product 2 (i = 1) buys at 2.5 and sells at 4.3. Suppliers alternate between
    // 1 and 2.
    for (int i = 0; i < 4; ++i)
        db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEATUAL, ESTOQUE_MINIMO, ESTOQUE_MAXIMO, PRECO_COMPRA, "
                "PRECO_VENDA, FORNECEDOR) VALUES (?, ?, 100, 10, 500, ?, ?, ?)",
                {i + 1, QString::fromUtf8(products[i]), 1.5 + i, 2.9 + i * 1.4, 1 + i % 2});
    // Every third movement (3, 6, 9, 12) is an exit with a customer and a null supplier; the rest
    // are entries with a supplier and a null customer. For example, i = 3 is an exit of 15 on
    // product 4 with a total of 37.5.
    for (int i = 1; i <= 12; ++i) {
        const bool entry = i % 3 != 0;
        db.exec("INSERT INTO TMOVIMENTACAO (CODIGO, TIPO, PRODUTO, QUANTIDADE, PRECO_UNITARIO, PRECO_TOTAL, DATA, "
                "HORARIO, FORNECEDOR, CLIENTE, CENTRO_CUSTO, NOTA_COMPRA) VALUES (?, ?, ?, ?, 2.5, ?, ?, ?, ?, ?, ?, ?)",
                {i, entry ? "ENTRADA" : "SAIDA", 1 + i % 4, 5.0 * i, 12.5 * i, QDate(2026, 3, i + 2),
                 QTime(8 + i % 9, 15), entry ? QVariant(1 + i % 2) : QVariant(QMetaType::fromType<int>()),
                 entry ? QVariant(QMetaType::fromType<int>()) : QVariant(1), 1, QStringLiteral("NF %1").arg(4100 + i)});
    }
}

} // namespace

int main(int argc, char **argv)
{
    Screenshots::Program program(argc, argv);
    const QString folder = Screenshots::outputFolder(argc, argv);
    TestDatabase db;
    fill(db);

    {
        TFEntrada w;
        w.show();
        // A new entry is opened and filled through the cache with focus on DBEdit3. The picture is
        // taken in that state; cancelling then shows the window as it is at rest.
        w.btnNovoClick();
        w.cache()->fieldByName("PRODUTO")->setValue(2);
        w.cache()->fieldByName("QUANTIDADE")->setValue(24.0);
        w.cache()->fieldByName("PRECO_UNITARIO")->setValue(1.5);
        w.cache()->fieldByName("PRECO_TOTAL")->setValue(36.0);
        w.cache()->fieldByName("FORNECEDOR")->setValue(1);
        w.cache()->fieldByName("CENTRO_CUSTO")->setValue(1);
        w.DBEdit3->setFocus();
        saveWidget(&w, folder, "entrada-edicao");
        w.btnCancelarClick();
        saveWidget(&w, folder, "entrada");
    }
    {
        TFSaida w;
        w.show();
        saveWidget(&w, folder, "saida");
    }
    {
        // Both are set before the window is built. The fixed today keeps the picture independent
        // of the day it is taken.
        Session::instance().queryType = Session::QueryType::Entries;
        TFConsultaMovimentacoes::setToday(QDate(2026, 3, 20));
        TFConsultaMovimentacoes q;
        q.show();
        saveWidget(&q, folder, "consulta-movimentacoes");
    }
    return 0;
}
