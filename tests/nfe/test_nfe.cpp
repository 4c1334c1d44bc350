#include "NfeImport.h"
#include "NfeImportFlow.h"
#include "NfeReader.h"
#include "SchemaUpgrade.h"
#include "Session.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UDM.h"
#include "UImportarNFe.h"
#include "DBEdit.h"
#include "ProductCodeEdit.h"
#include "TableCache.h"
#include "DBLookupComboBox.h"
#include "USaida.h"
#include "DataError.h"
#include "Formats.h"
#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

const QString kKey = QStringLiteral("35240311222333000181550010000012341000012345");

QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(NFE_FIXTURES "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", name);
    return f.readAll();
}

QByteArray invoice() { return fixture("nota-3-itens.xml"); }

QByteArray replaced(QByteArray text, const char *from, const char *to)
{
    if (!text.contains(from))
        qFatal("fixture lacks %s", from);
    return text.replace(from, to);
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(content);
    return path;
}

NfeReader::Result readBytes(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return NfeReader::read(buffer);
}

// The shop before the invoice arrives: the supplier (its CNPJ typed with punctuation),
// the hammer known by its barcode, and the screws this supplier sends in boxes of 12.
void shop(TestDatabase &db)
{
    db.exec("INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO, CNPJ) VALUES (1, 'FERRAGENS FICTICIA', '11.222.333/0001-81')");
    db.exec("INSERT INTO TPRODUTO (CODIGO, CODIGOBARRAS, DESCRICAO, UNIDADE, ESTOQUEINICIAL, ESTOQUEATUAL) "
            "VALUES (1, '7891000100103', 'MARTELO', 'UN', 5, 5)");
    db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, UNIDADE, ESTOQUEINICIAL, ESTOQUEATUAL) "
            "VALUES (2, 'PARAFUSO 6MM', 'UN', 0, 4)");
    db.exec("INSERT INTO TPRODUTO_FORNECEDOR (FORNECEDOR, CODIGO_FORNECEDOR, PRODUTO, FATOR) "
            "VALUES (1, 'CX-PARAF-12', 2, 12)");
}

QString cell(TFImportarNFe *w, int row, int column) { return w->gridItens->item(row, column)->text(); }

int count(TestDatabase &db, const char *table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
}

} // namespace

class TestNfe : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        scripted().shown.clear();
        scripted().modalScripts.clear();
        scripted().modalWindows.clear();
        while (!scripted().answers.empty())
            scripted().answers.pop();
        Session::instance().reset();
        Session::instance().currentLogin = QStringLiteral("master");
    }

    // Read under the pt_BR locale: the file's dots are decimal points all the same.
    void readsTheInvoice()
    {
        const NfeReader::Result r = readBytes(invoice());
        QVERIFY2(r.document, qPrintable(r.error));
        const NfeDocument &d = *r.document;
        QCOMPARE(d.key, kKey);
        QCOMPARE(d.number, QString("1234"));
        QCOMPARE(d.series, QString("1"));
        QCOMPARE(d.issueDate, QDate(2024, 3, 5));
        QCOMPARE(d.issueTime, QTime(14, 30));
        QCOMPARE(d.supplier.cnpj, QString("11222333000181"));
        QCOMPARE(d.supplier.name, QString("Distribuidora Ficticia de Ferragens Ltda"));
        QCOMPARE(d.supplier.city, QString("Sao Paulo"));
        QCOMPARE(d.supplier.state, QString("SP"));
        QVERIFY(d.authorised);
        QCOMPARE(d.items.size(), size_t(3));
        QCOMPARE(d.items[0].barcode, QString("7891000100103"));
        QCOMPARE(d.items[0].quantity, 10.0);
        QCOMPARE(d.items[1].barcode, QString()); // "SEM GTIN"
        QCOMPARE(d.items[1].code, QString("CX-PARAF-12"));
        QCOMPARE(d.items[1].unit, QString("CX"));
        QCOMPARE(d.items[1].unitPrice, 30.0);
        QCOMPARE(d.items[2].unitPrice, 0.1234);
        QCOMPARE(d.items[2].total, 12.34);
        QCOMPARE(d.items[2].number, 3);
    }

    // Every refused file: its message, and nothing in the database.
    void refusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QByteArray good = invoice();
        QTest::newRow("not XML") << QByteArray("Isto não é um XML, é uma planilha.\n")
                                 << "O arquivo não é uma NF-e";
        QTest::newRow("other XML") << QByteArray("<?xml version=\"1.0\"?><html><body>oi</body></html>")
                                   << "O arquivo não é uma NF-e";
        QTest::newRow("broken XML") << good.left(good.indexOf("<det nItem=\"2\">") + 30)
                                    << "não é um XML válido";
        QTest::newRow("empty file") << QByteArray() << "O arquivo não é uma NF-e";
        QTest::newRow("zero quantity") << replaced(good, "<qCom>3.0000</qCom>", "<qCom>0.0000</qCom>")
                                       << "O item 2 (\"PARAFUSO 6MM CAIXA C/12\") da NF-e tem quantidade zero ou negativa";
        QTest::newRow("negative quantity") << replaced(good, "<qCom>100.0000</qCom>", "<qCom>-1.0000</qCom>")
                                           << "O item 3 (\"ARRUELA LISA 8MM\") da NF-e tem quantidade zero ou negativa";
        QTest::newRow("decimal comma") << replaced(good, "<vProd>90.00</vProd>", "<vProd>90,00</vProd>")
                                       << "tem um valor inválido em vProd (\"90,00\")";
        QTest::newRow("external entity")
            << replaced(replaced(good, "<nfeProc ", "<!DOCTYPE nfeProc [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<nfeProc "),
                        "<xProd>ARRUELA LISA 8MM</xProd>", "<xProd>&x;</xProd>")
            << "DTD ou entidades";
        QTest::newRow("short key") << replaced(good, "Id=\"NFe3524", "Id=\"NFe524") << "não tem 44 dígitos";
        QTest::newRow("no CNPJ") << replaced(good, "<CNPJ>11222333000181</CNPJ>", "<CPF>12345678901</CPF>")
                                 << "não traz o CNPJ do emitente";
        QTest::newRow("no items") << good.left(good.indexOf("      <det nItem=\"1\">")) + good.mid(good.indexOf("      <total>"))
                                  << "O arquivo não é uma NF-e";
        QTest::newRow("two invoices") << replaced(good, "<protNFe", "<NFe><infNFe Id=\"NFe1\"/></NFe><protNFe")
                                      << "O arquivo não é uma NF-e";
    }

    void refusesBadFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        TestDatabase db;
        shop(db);
        QTemporaryDir dir;
        const QString path = writeFile(dir, "nota.xml", content);
        QVERIFY(!NfeImportFlow::importFile(nullptr, path));
        QCOMPARE(scripted().shown.size(), size_t(1));
        QVERIFY2(scripted().last().contains(message), qPrintable(scripted().last()));
        QVERIFY(scripted().last().contains("nota.xml"));
        QVERIFY(scripted().modalWindows.isEmpty());
        QCOMPARE(count(db, "TMOVIMENTACAO"), 0);
        QCOMPARE(count(db, "TNFE_IMPORTADA"), 0);
    }

    // A file far larger than any invoice is refused before it is read.
    void refusesAHugeFile()
    {
        TestDatabase db;
        QTemporaryDir dir;
        const QString path = dir.filePath("enorme.xml");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(invoice());
        QVERIFY(f.resize(50LL * 1024 * 1024)); // sparse: no 50 MB written
        f.close();
        QVERIFY(!NfeImportFlow::importFile(nullptr, path));
        QVERIFY2(scripted().last().contains("tem 50 MB, grande demais para uma NF-e"), qPrintable(scripted().last()));
        QCOMPARE(count(db, "TMOVIMENTACAO"), 0);
    }

    // No protocol, or a status other than authorised: the user is asked; No writes nothing
    // and shows no review.
    void asksBeforeAnUnauthorisedInvoice_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("answer");
        const QByteArray good = invoice();
        const QByteArray bare = good.mid(good.indexOf("  <NFe "), good.indexOf("  <protNFe") - good.indexOf("  <NFe "));
        const QByteArray cancelled =
            replaced(replaced(good, "<cStat>100</cStat>", "<cStat>101</cStat>"), "Autorizado o uso da NF-e",
                     "Cancelamento de NF-e homologado");
        QTest::newRow("no protocol, No") << bare << "não traz o protocolo de autorização" << false;
        QTest::newRow("cancelled, No") << cancelled << "não está autorizada: situação 101 (Cancelamento de NF-e homologado)"
                                       << false;
        QTest::newRow("cancelled, Yes") << cancelled << "situação 101" << true;
        QTest::newRow("denied, No") << replaced(good, "<cStat>100</cStat>", "<cStat>302</cStat>") << "situação 302"
                                    << false;
    }

    void asksBeforeAnUnauthorisedInvoice()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, question);
        QFETCH(bool, answer);
        TestDatabase db;
        shop(db);
        QTemporaryDir dir;
        scripted().answers.push(answer);
        NfeImportFlow::importFile(nullptr, writeFile(dir, "nota.xml", content));
        QVERIFY(!scripted().shown.empty());
        QCOMPARE(scripted().shown.front().kind, ScriptedDialogs::Shown::Question);
        QVERIFY2(scripted().shown.front().text.contains(question), qPrintable(scripted().shown.front().text));
        QCOMPARE(scripted().modalWindows, answer ? QStringList{"TFImportarNFe"} : QStringList());
        QCOMPARE(count(db, "TMOVIMENTACAO"), 0);
    }

    // The whole road: review, refusal while an item has no product, a new product made
    // from the item, one posting, stock, links; then the same invoice again is refused.
    void postsTheInvoiceOnce()
    {
        TestDatabase db;
        shop(db);
        QTemporaryDir dir;
        const QString path = writeFile(dir, "nota.xml", invoice());
        scripted().modalScripts["TFImportarNFe"] = [&](QWidget *window) {
            auto *w = static_cast<TFImportarNFe *>(window);
            QVERIFY(w->txtFornecedor->text().startsWith("FORNECEDOR: 1 - FERRAGENS FICTICIA"));
            QVERIFY(!w->chkCadastrarFornecedor->isVisible());
            QCOMPARE(w->gridItens->rowCount(), 3);
            QCOMPARE(cell(w, 0, TFImportarNFe::ColSituacao), QString("código de barras"));
            QCOMPARE(cell(w, 0, TFImportarNFe::ColProduto), QString("1 - MARTELO"));
            QCOMPARE(cell(w, 1, TFImportarNFe::ColSituacao), QString("código do fornecedor"));
            QCOMPARE(cell(w, 1, TFImportarNFe::ColFator), QString("12"));
            QCOMPARE(cell(w, 1, TFImportarNFe::ColQtdLancada), QString("36"));
            QCOMPARE(cell(w, 1, TFImportarNFe::ColPreco), Formats::currency(2.5));
            QCOMPARE(cell(w, 2, TFImportarNFe::ColSituacao), QString("sem correspondência"));

            w->btnLancar->click();
            QVERIFY2(scripted().last().startsWith("O item 3 (\"ARRUELA LISA 8MM\") está sem correspondência"),
                     qPrintable(scripted().last()));
            QCOMPARE(w->gridItens->currentRow(), 2);
            QCOMPARE(count(db, "TMOVIMENTACAO"), 0);

            w->btnNovoProduto->click();
            QCOMPARE(cell(w, 2, TFImportarNFe::ColSituacao), QString("novo produto"));
            w->btnLancar->click();
            QVERIFY(w->posted());
        };
        QVERIFY(NfeImportFlow::importFile(nullptr, path));
        QCOMPARE(scripted().last(), QString("NF-e 1234 lançada: 3 entradas de produtos gravadas."));

        const auto moves = db.rows("SELECT PRODUTO, QUANTIDADE, PRECO_UNITARIO, PRECO_TOTAL, FORNECEDOR, NOTA_COMPRA, "
                                   "DATA, HORARIO, TIPO FROM TMOVIMENTACAO ORDER BY CODIGO");
        QCOMPARE(moves.size(), 3);
        const QVariantList expected[] = {
            {1, 10.0, 2.5, 25.0}, {2, 36.0, 2.5, 90.0}, {3, 100.0, 0.1234, 12.34}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(moves[i][0].toInt(), expected[i][0].toInt());
            QCOMPARE(moves[i][1].toDouble(), expected[i][1].toDouble());
            QCOMPARE(moves[i][2].toDouble(), expected[i][2].toDouble());
            QCOMPARE(moves[i][3].toDouble(), expected[i][3].toDouble());
            QCOMPARE(moves[i][4].toInt(), 1);
            QCOMPARE(moves[i][5].toString(), QString("1234"));
            QCOMPARE(moves[i][6].toDate(), QDate(2024, 3, 5));
            QCOMPARE(moves[i][7].toTime(), QTime(14, 30));
            QCOMPARE(moves[i][8].toString(), QString("ENTRADA"));
        }
        const auto stock = db.rows("SELECT CODIGO, ESTOQUEATUAL, ESTOQUEINICIAL, CODIGOBARRAS, DESCRICAO, UNIDADE, "
                                   "FORNECEDOR FROM TPRODUTO ORDER BY CODIGO");
        QCOMPARE(stock.size(), 3);
        QCOMPARE(stock[0][1].toDouble(), 15.0);
        QCOMPARE(stock[1][1].toDouble(), 40.0);
        QCOMPARE(stock[2][1].toDouble(), 100.0);
        QCOMPARE(stock[2][2].toDouble(), 0.0);
        QCOMPARE(stock[2][3].toString(), QString("7891000300305"));
        QCOMPARE(stock[2][4].toString(), QString("ARRUELA LISA 8MM"));
        QCOMPARE(stock[2][5].toString(), QString("UN"));
        QCOMPARE(stock[2][6].toInt(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TPRODUTO_FORNECEDOR WHERE FORNECEDOR = 1").toInt(), 3);
        QCOMPARE(db.scalar("SELECT PRODUTO FROM TPRODUTO_FORNECEDOR WHERE CODIGO_FORNECEDOR = 'ARR-8'").toInt(), 3);
        QCOMPARE(db.scalar("SELECT LOGIN FROM TNFE_IMPORTADA WHERE CHAVE = ?", {kKey}).toString(), QString("MASTER"));

        // The same invoice again, from another file name.
        scripted().shown.clear();
        scripted().modalWindows.clear();
        QVERIFY(!NfeImportFlow::importFile(nullptr, writeFile(dir, "copia.xml", invoice())));
        QCOMPARE(scripted().texts(), QStringList{QString("Esta NF-e já foi lançada em %1 por MASTER")
                                                     .arg(QDate::currentDate().toString("dd/MM/yyyy"))});
        QVERIFY(scripted().modalWindows.isEmpty());
        QCOMPARE(count(db, "TMOVIMENTACAO"), 3);
        QCOMPARE(db.scalar("SELECT ESTOQUEATUAL FROM TPRODUTO WHERE CODIGO = 1").toDouble(), 15.0);
    }

    // Another workstation posts the same invoice while this one reviews it: the posting
    // is refused whole, nothing of it stays.
    void refusesAnInvoicePostedMeanwhile()
    {
        TestDatabase db;
        shop(db);
        NfeImport import(DM->SQLConnection1);
        NfePlan plan = import.plan(*readBytes(invoice()).document);
        plan.items[2].newProduct = true;
        db.exec("INSERT INTO TNFE_IMPORTADA (CHAVE, LANCADA_EM, LOGIN) VALUES (?, '2024-03-06 09:00:00', 'ANA')",
                {kKey});
        try {
            import.post(plan, "master");
            QFAIL("posted twice");
        } catch (const NfeAlreadyPosted &e) {
            QCOMPARE(e.text, QString("Esta NF-e já foi lançada em 06/03/2024 por ANA"));
        }
        QCOMPARE(count(db, "TMOVIMENTACAO"), 0);
        QCOMPARE(count(db, "TPRODUTO"), 2);
        QCOMPARE(db.scalar("SELECT ESTOQUEATUAL FROM TPRODUTO WHERE CODIGO = 1").toDouble(), 5.0);
    }

    // A barcode that older data holds twice names no product: the user chooses.
    void aBarcodeHeldTwiceIsNoMatch()
    {
        TestDatabase db;
        shop(db);
        db.exec("INSERT INTO TPRODUTO (CODIGO, CODIGOBARRAS, DESCRICAO) VALUES (9, '7891000100103', 'MARTELO VELHO')");
        const NfePlan plan = NfeImport(DM->SQLConnection1).plan(*readBytes(invoice()).document);
        QCOMPARE(plan.items[0].match, NfeItemPlan::Match::None);
        QVERIFY(plan.items[0].product.isNull());
        QCOMPARE(plan.items[1].match, NfeItemPlan::Match::Link);
    }

    // A product deleted at another workstation after the review: the whole invoice stays
    // out, the new product and the supplier-code links included. (The new product would
    // otherwise take the freed code and the deleted product's entries with it.)
    void nothingStaysWhenAProductVanished()
    {
        TestDatabase db;
        shop(db);
        NfeImport import(DM->SQLConnection1);
        NfePlan plan = import.plan(*readBytes(invoice()).document);
        plan.items[2].newProduct = true;
        db.exec("DELETE FROM TPRODUTO WHERE CODIGO = 2");
        try {
            import.post(plan, "master");
            QFAIL("posted without its product");
        } catch (const DataError &e) {
            QCOMPARE(e.message(), QString("O produto 2 (item 2 da NF-e) não existe mais: foi excluído em outra estação. "
                                          "Nada foi gravado."));
        }
        QCOMPARE(count(db, "TMOVIMENTACAO"), 0);
        QCOMPARE(count(db, "TNFE_IMPORTADA"), 0);
        QCOMPARE(count(db, "TPRODUTO"), 1);
        QCOMPARE(count(db, "TPRODUTO_FORNECEDOR"), 1);
        QCOMPARE(db.scalar("SELECT ESTOQUEATUAL FROM TPRODUTO WHERE CODIGO = 1").toDouble(), 5.0);
    }

    // A supplier not yet registered is made from the invoice's data, and only when asked;
    // the supplier's code links, a factor typed in the review, are remembered for next time.
    void registersTheSupplierAndRemembersTheFactor()
    {
        TestDatabase db;
        QTemporaryDir dir;
        scripted().modalScripts["TFImportarNFe"] = [&](QWidget *window) {
            auto *w = static_cast<TFImportarNFe *>(window);
            QVERIFY(w->txtFornecedor->text().startsWith("FORNECEDOR NÃO CADASTRADO"));
            QVERIFY(w->chkCadastrarFornecedor->isChecked());
            for (int row = 0; row < 3; ++row) {
                QCOMPARE(cell(w, row, TFImportarNFe::ColSituacao), QString("sem correspondência"));
                w->gridItens->setCurrentCell(row, 0);
                w->btnNovoProduto->click();
            }
            w->gridItens->item(1, TFImportarNFe::ColFator)->setText("0");
            QVERIFY(scripted().last().startsWith("O fator deve ser um número maior que zero"));
            QCOMPARE(cell(w, 1, TFImportarNFe::ColFator), QString("1"));
            w->gridItens->item(1, TFImportarNFe::ColFator)->setText("12");
            QCOMPARE(cell(w, 1, TFImportarNFe::ColQtdLancada), QString("36"));
            w->chkCadastrarFornecedor->setChecked(false);
            w->btnLancar->click();
            QVERIFY(scripted().last().startsWith("O fornecedor da NF-e não está cadastrado"));
            QCOMPARE(count(db, "TFORNECEDOR"), 0);
            w->chkCadastrarFornecedor->setChecked(true);
            w->btnLancar->click();
        };
        QVERIFY(NfeImportFlow::importFile(nullptr, writeFile(dir, "nota.xml", invoice())));
        const auto supplier = db.rows("SELECT CODIGO, DESCRICAO, RAZAO_SOCIAL, CNPJ, ENDERECO, CIDADE, UF, "
                                      "INSCRICAO_ESTADUAL FROM TFORNECEDOR");
        QCOMPARE(supplier.size(), 1);
        QCOMPARE(supplier[0][1].toString(), QString("FERRAGENS FICTICIA"));
        QCOMPARE(supplier[0][2].toString(), QString("DISTRIBUIDORA FICTICIA DE FERRAGENS LTDA"));
        QCOMPARE(supplier[0][3].toString(), QString("11.222.333/0001-81"));
        QCOMPARE(supplier[0][4].toString(), QString("RUA DAS INVENCOES, 100 GALPAO 2"));
        QCOMPARE(supplier[0][5].toString(), QString("SAO PAULO"));
        QCOMPARE(supplier[0][6].toString(), QString("SP"));
        QCOMPARE(supplier[0][7].toString(), QString("111222333444"));
        QCOMPARE(db.scalar("SELECT SUM(ESTOQUEATUAL) FROM TPRODUTO").toDouble(), 10.0 + 36 + 100);
        QCOMPARE(db.scalar("SELECT UNIDADE FROM TPRODUTO WHERE REFERENCIA = 'CX-PARAF-12'").toString(), QString("UN"));

        // The next invoice from this supplier: every item found, the box read as 12 units.
        NfeImport import(DM->SQLConnection1);
        QByteArray next = replaced(invoice(), "3524031122233300018155001000001234", "3524031122233300018155001000001235");
        const NfePlan plan = import.plan(*readBytes(next).document);
        QCOMPARE(plan.supplier.toInt(), supplier[0][0].toInt());
        QVERIFY(plan.ready());
        QCOMPARE(plan.items[1].match, NfeItemPlan::Match::Link);
        QCOMPARE(plan.items[1].quantity(plan.document.items[1]), 36.0);
        QCOMPARE(plan.items[2].match, NfeItemPlan::Match::Barcode);
    }

    // The entry window's button runs the import and then shows the last entry posted; it
    // is off while a movement is being typed.
    void entryWindowImportsAndShowsTheLastEntry()
    {
        TestDatabase db;
        shop(db);
        QTemporaryDir dir;
        const QString path = writeFile(dir, "nota.xml", invoice());
        TFEntrada::setInvoiceImport([&](QWidget *owner) { return NfeImportFlow::importFiles(owner, {path}); });
        scripted().modalScripts["TFImportarNFe"] = [](QWidget *window) {
            auto *w = static_cast<TFImportarNFe *>(window);
            w->gridItens->setCurrentCell(2, 0);
            w->btnNovoProduto->click();
            w->btnLancar->click();
        };
        TFSaida exits;
        QVERIFY(exits.btnImportarNFe->isHidden());
        TFEntrada w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.btnImportarNFe->isVisible());
        w.btnNovo->click();
        QVERIFY(!w.btnImportarNFe->isEnabled());
        w.btnCancelar->click();
        QVERIFY(w.btnImportarNFe->isEnabled());
        w.btnImportarNFe->click();
        QCOMPARE(count(db, "TMOVIMENTACAO"), 3);
        QCOMPARE(w.DBEdit3->text(), QString("1234"));
        QCOMPARE(w.DBEdit2->text(), QString("3"));
        // The new product is listed: the product list (read through the engine) shows it.
        const QString added = db.scalar("SELECT DESCRICAO FROM TPRODUTO WHERE CODIGO = 3").toString();
        QVERIFY(!added.isEmpty());
        QCOMPARE(w.DBLookupComboBox1->shownText(), added);
        TFEntrada::setInvoiceImport({});
    }

    // A shop made before invoices were imported gets the tables at start-up.
    void olderShopGetsTheInvoiceTables()
    {
        TestDatabase db;
        const char *tables = "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN "
                             "('TPRODUTO_FORNECEDOR', 'TNFE_IMPORTADA')";
        db.exec("DROP TABLE TPRODUTO_FORNECEDOR");
        db.exec("DROP TABLE TNFE_IMPORTADA");
        db.exec("DROP INDEX IX_FORNECEDOR_CNPJ");
        QCOMPARE(db.scalar(tables).toInt(), 0);
        DM->SQLConnection1->close();
        SchemaUpgrade::run(DM->SQLConnection1);
        SchemaUpgrade::run(DM->SQLConnection1); // once only
        QCOMPARE(db.scalar(tables).toInt(), 2);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_FORNECEDOR_CNPJ'").toInt(), 1);
    }
};

TARVELO_TEST_MAIN(TestNfe)
#include "test_nfe.moc"
