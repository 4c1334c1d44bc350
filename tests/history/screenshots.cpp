// Saves a picture of "Histórico de Movimentações" after a day of work by two logins. Run
// it on a display (xvfb-run, see screenshots.sh) with the output folder as its argument.
#include "Command.h"
#include "DatabaseLogin.h"
#include "Screenshots.h"
#include "Session.h"
#include "StockPosting.h"
#include "TestDatabase.h"
#include "UDM.h"
#include "UHistoricoMovimentacoes.h"
#include <QTableWidget>
#include <QThread>

namespace {

// New and Save of an entry, as the entry window writes them.
void post(int code, int product, double quantity, double price)
{
    StockPosting posting(DM->SQLConnection1);
    posting.reserve(code, QStringLiteral("ENTRADA"));
    const QVariant noInt(QMetaType::fromType<int>()), noDouble(QMetaType::fromType<double>());
    const MovementEffect after{product, quantity, QStringLiteral("ENTRADA")};
    posting.save({{"CODIGO", code}, {"PRODUTO", product}, {"QUANTIDADE", quantity}, {"PRECO_UNITARIO", price},
                  {"PRECO_TOTAL", price * quantity}, {"FORNECEDOR", 1}, {"NOTA_COMPRA", "NF 1020"},
                  {"DATA", QDate::currentDate()}, {"HORARIO", QTime(9, 0)}, {"TIPO", "ENTRADA"}},
                 {noInt, noDouble, QStringLiteral("ENTRADA")}, StockPosting::changes(std::nullopt, after), true);
}

void change(int code, int product, double from, double to, double price)
{
    const MovementEffect before{product, from, QStringLiteral("ENTRADA")}, after{product, to, QStringLiteral("ENTRADA")};
    StockPosting(DM->SQLConnection1)
        .save({{"CODIGO", code}, {"QUANTIDADE", to}, {"PRECO_TOTAL", price * to}}, before,
              StockPosting::changes(before, after));
}

} // namespace

int main(int argc, char **argv)
{
    Screenshots::Program program(argc, argv);
    const QString out = Screenshots::outputFolder(argc, argv);
    TestDatabase db;
    const char *names[] = {"PARAFUSO SEXTAVADO 8MM", "PORCA SEXTAVADA 8MM", "ARRUELA LISA 8MM", "REBITE POP 4MM"};
    for (int i = 0; i < 4; ++i)
        db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, ESTOQUEINICIAL, ESTOQUEATUAL) VALUES (?, ?, 0, 0)",
                {i + 1, QString::fromLatin1(names[i])});
    db.exec("INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO) VALUES (1, 'DISTRIBUIDORA CENTRAL')");

    Connection *c = DM->SQLConnection1;
    DatabaseLogin::set(c, QStringLiteral("ana"));
    for (int i = 1; i <= 4; ++i)
        post(i, i, 10 * i, 1.5 * i);
    DatabaseLogin::set(c, QStringLiteral("beto"));
    change(2, 2, 20, 12, 3.0);
    QThread::msleep(20);
    Query(c, {QStringLiteral("UPDATE TMOVIMENTACAO SET NOTA_COMPRA = 'NF 1021', FORNECEDOR = NULL WHERE CODIGO = 3")})
        .exec();
    QThread::msleep(20);
    DatabaseLogin::set(c, QStringLiteral("ana"));
    StockPosting(c).remove(4, {4, 40.0, QStringLiteral("ENTRADA")});

    Session::instance().currentLogin = QStringLiteral("MASTER");
    TFHistoricoMovimentacoes w;
    w.show();
    w.gridHistorico->selectRow(2);
    Screenshots::saveWidget(&w, out, "historico-movimentacoes", {5, 40});
    return 0;
}
