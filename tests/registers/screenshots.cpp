// Saves pictures of the four registers in the browsing state, the editing state and on
// the list tab. Run it on a display (xvfb-run, see screenshots.sh) with the output folder
// as its argument.
#include "DBEdit.h"
#include "Screenshots.h"
#include "TestDatabase.h"
#include "UCentroCusto.h"
#include "UCliente.h"
#include "UDM.h"
#include "UEmpresa.h"
#include "UFornecedor.h"
#include "UGrupo.h"
#include "UProdutos.h"
#include "USubGrupo.h"
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using Screenshots::saveWidget;

// A tin of paint, drawn: the photo of the product shown.
QByteArray productPhoto()
{
    // The picture is drawn on a white-grey 150 by 150 canvas: a red rounded body, a grey ellipse
    // on top and a white label carrying the red word TINTA.
    QImage img(150, 150, QImage::Format_RGB32);
    img.fill(QColor(245, 245, 245));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.setBrush(QColor(200, 40, 40));
    p.drawRoundedRect(QRect(35, 40, 80, 90), 6, 6);
    p.setBrush(QColor(170, 170, 170));
    p.drawEllipse(QRect(35, 30, 80, 20));
    p.setBrush(Qt::white);
    p.drawRect(QRect(45, 70, 60, 30));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(200, 40, 40));
    p.drawText(QRect(45, 70, 60, 30), Qt::AlignCenter, QStringLiteral("TINTA"));
    // The painter is ended before the image is handed on, so every stroke drawn above is in the
    // image that Screenshots::bitmapBytes turns into the bytes stored in FOTO.
    p.end();
    return Screenshots::bitmapBytes(img);
}

// Clients, suppliers and products, written straight into the tables; the product rows name group,
// subgroup and supplier codes, so fill and the supplier loop below must have written those codes
// first.
void fillPartnersAndProducts(TestDatabase &db)
{
    // Each row gives, in order, NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP, EMAIL, TELEFONE1 and
    // CELULAR; an empty string stores an empty phone rather than a null.
    const QList<QStringList> clients{
        {"ANA PAULA FERREIRA", "RUA DAS ACÁCIAS, 45", "JARDIM PAULISTA", "CAMPINAS", "SP", "13098-120", "ana.ferreira@email.com", "(19) 3251-4410", "(19) 99812-3344"},
        {"CONSTRUTORA ALVORADA LTDA", "AV. BRASIL, 1500", "CENTRO", "CAMPINAS", "SP", "13010-000", "compras@alvorada.com.br", "(19) 3234-9000", ""},
        {"JOSÉ CARLOS DA SILVA", "RUA XV DE NOVEMBRO, 210", "CAMBUÍ", "CAMPINAS", "SP", "13024-050", "jcsilva@email.com", "(19) 3255-1020", "(19) 98877-1122"},
        {"JULIANA MENDES", "RUA BARÃO DE JAGUARA, 88", "CENTRO", "VALINHOS", "SP", "13270-000", "ju.mendes@email.com", "", "(19) 99123-4567"},
        {"MARIANA OLIVEIRA", "AV. JOÃO ERBOLATO, 300", "TAQUARAL", "CAMPINAS", "SP", "13076-000", "mari.oliveira@email.com", "(19) 3242-7788", ""},
    };
    // A braced list is evaluated left to right, so code++ has already run when the CPF and birth
    // date read code: the first client gets code 1, a CPF ending in 02 and a birth date of 2 May
    // 1980.
    int code = 1;
    for (const QStringList &c : clients)
        db.exec("INSERT INTO TCLIENTE (CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP, EMAIL, TELEFONE1, CELULAR, "
                "CPF, TIPO_PESSOA, DATANASC) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {code++, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], QStringLiteral("123.456.789-0%1").arg(code),
                 c[0].contains("LTDA") ? QStringLiteral("JURÍDICA") : QStringLiteral("FÍSICA"), QDate(1980, 5, code)});
    // Each row gives DESCRICAO, CNPJ, RAZAO_SOCIAL, NOME_CONTATO and TELEFONE1; city, state and
    // country are the same literals for all three.
    const QList<QStringList> suppliers{
        {"CASA DAS TINTAS", "11.222.333/0001-44", "CASA DAS TINTAS COMÉRCIO LTDA", "ROBERTO", "(11) 3333-4444"},
        {"FERRAGENS PAULISTA", "22.333.444/0001-55", "FERRAGENS PAULISTA S.A.", "MÁRCIA", "(11) 3444-5555"},
        {"ELÉTRICA BOA LUZ", "33.444.555/0001-66", "BOA LUZ MATERIAIS ELÉTRICOS LTDA", "SÉRGIO", "(19) 3555-6666"},
    };
    // As with the clients, the e-mail and site are built after code++ has run, so supplier 1 gets
    // the number 2 in both.
    code = 1;
    for (const QStringList &s : suppliers)
        db.exec("INSERT INTO TFORNECEDOR (CODIGO, DESCRICAO, CNPJ, RAZAO_SOCIAL, NOME_CONTATO, TELEFONE1, CIDADE, UF, "
                "PAIS_NACAO, EMAIL, SITE) VALUES (?, ?, ?, ?, ?, ?, 'SÃO PAULO', 'SP', 'BRASIL', ?, ?)",
                {code++, s[0], s[1], s[2], s[3], s[4], QStringLiteral("vendas@fornecedor%1.com.br").arg(code),
                 QStringLiteral("www.fornecedor%1.com.br").arg(code)});
    // The fields follow the order of each initialiser below; supplier, group and subgroup are
    // codes written by the other inserts.
    struct Product {
        const char *description, *barcode, *unit;
        double stock, minimum, maximum, purchase, sale;
        int supplier, group, subgroup;
    };
    const Product products[] = {
        {"TINTA ACRÍLICA BRANCA 18L", "7891234500011", "LATA", 24, 5, 60, 189.9, 279.9, 1, 2, 3},
        {"ESMALTE SINTÉTICO AZUL 3,6L", "7891234500028", "GALÃO", 12, 4, 30, 62.5, 94.9, 1, 2, 4},
        {"PARAFUSO SEXTAVADO 1/4 X 2", "7891234500035", "UN", 850, 200, 2000, 0.35, 0.9, 2, 1, 1},
        {"PREGO 17 X 27 COM CABEÇA", "7891234500042", "KG", 40, 10, 100, 14.2, 22.5, 2, 1, 2},
        {"FIO FLEXÍVEL 2,5MM 100M", "7891234500059", "ROLO", 18, 5, 40, 129, 189, 3, 3, 5},
        {"TUBO PVC 100MM 6M", "7891234500066", "BARRA", 30, 10, 80, 48.9, 72, 2, 4, 6},
    };
    // Unlike the loops above, code is only increased after the insert, so product 1 gets REF-101
    // and the shelf place A1-02, since 1 % 3 + 1 is 2.
    code = 1;
    for (const Product &p : products) {
        db.exec("INSERT INTO TPRODUTO (CODIGO, DESCRICAO, CODIGOBARRAS, UNIDADE, REFERENCIA, ESTOQUEATUAL, "
                "ESTOQUEINICIAL, ESTOQUE_MINIMO, ESTOQUE_MAXIMO, PRECO_COMPRA, PRECO_VENDA, FORNECEDOR, GRUPO, "
                "SUBGRUPO, POS_PRATELEIRA, OBS, FOTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {code, QString::fromUtf8(p.description), p.barcode, QString::fromUtf8(p.unit),
                 QStringLiteral("REF-%1").arg(100 + code), p.stock, p.stock, p.minimum, p.maximum, p.purchase, p.sale,
                 p.supplier, p.group, p.subgroup, QStringLiteral("A%1-0%2").arg(code).arg(code % 3 + 1),
                 QStringLiteral("CONFERIR VALIDADE"), code == 1 ? QVariant(productPhoto()) : QVariant(QMetaType(QMetaType::QByteArray))});
        // Only product 1 gets the drawn photo; every other row stores a null byte array in FOTO.
        ++code;
    }
}

// Groups, subgroups, cost centres and the one company, each table numbered from code 1 in the
// order listed.
void fill(TestDatabase &db)
{
    int code = 1;
    // The groups get codes 1 to 6 in this order, so FERRAGENS is 1 and TINTAS is 2.
    for (const char *g : {"FERRAGENS", "TINTAS", "ELÉTRICA", "HIDRÁULICA", "MADEIRAS", "FERRAMENTAS"})
        db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (?, ?)", {code++, QString::fromUtf8(g)});
    code = 1;
    // The second value of each pair is a group code from the loop above, so PARAFUSOS and PREGOS
    // fall under FERRAGENS; the subgroups themselves get codes 1 to 6.
    const QList<QPair<const char *, int>> subs{{"PARAFUSOS", 1}, {"PREGOS", 1},       {"ACRÍLICA", 2},
                                               {"ESMALTE", 2},   {"FIOS E CABOS", 3}, {"TUBOS PVC", 4}};
    for (const auto &s : subs)
        db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (?, ?, ?)",
                {code++, QString::fromUtf8(s.first), s.second});
    code = 1;
    for (const char *c : {"ADMINISTRATIVO", "LOJA", "OBRA CENTRO", "MANUTENÇÃO"})
        db.exec("INSERT INTO CENTRO_CUSTO (CODIGO, DESCRICAO) VALUES (?, ?)", {code++, QString::fromUtf8(c)});
    // A single company row with code 1, its logo made by Screenshots::shopLogo.
    db.exec("INSERT INTO TEMPRESA (CODIGO, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, ENDERECO, CIDADE, UF, TELEFONE1, "
            "TELEFONE2, EMAIL, SITE, LOGO) VALUES (1, 'LOJA DE MATERIAIS SÃO JOSÉ LTDA', 'LOJA SÃO JOSÉ', "
            "'12.345.678/0001-90', 'RUA DAS FLORES, 120', 'CAMPINAS', 'SP', '(19) 3232-1000', '(19) 3232-1001', "
            "'contato@lojasaojose.com.br', 'www.lojasaojose.com.br', ?)",
            {Screenshots::shopLogo(QColor(30, 90, 160))});
}

// Three pictures per window: as opened, after Alterar, and on the list tab. Their names are the
// stem with -consulta, -edicao and -lista added.
void shoot(const QString &folder, const QString &stem, RegisterWindow *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    // The window is given time to lay itself out before the first picture.
    Screenshots::settle();
    saveWidget(w, folder, stem + "-consulta");
    QTest::mouseClick(w->btnAlterar, Qt::LeftButton);
    saveWidget(w, folder, stem + "-edicao");
    // Cancelar leaves editing without changing the record, and only then is Consultar pressed to
    // open the list tab.
    QTest::mouseClick(w->btnCancelar, Qt::LeftButton);
    QTest::mouseClick(w->btnConsultar, Qt::LeftButton);
    saveWidget(w, folder, stem + "-lista");
    w->close();
}

// The window lives only for the call, so each register is built fresh and destroyed once its
// pictures are saved.
template <class Register> void shoot(const QString &folder, const QString &stem)
{
    Register w;
    shoot(folder, stem, &w);
}

} // namespace

int main(int argc, char **argv)
{
    // The program object is built before the output folder is read and before any window or
    // database exists.
    Screenshots::Program program(argc, argv);
    const QString folder = Screenshots::outputFolder(argc, argv);

    // One database serves the whole run, so the rows written by fill are still there when the
    // later registers are shot.
    TestDatabase db;
    fill(db);
    shoot<TFGrupo>(folder, "grupo");
    shoot<TFSubGrupo>(folder, "subgrupo");
    shoot<TFCentroCusto>(folder, "centro-custo");
    shoot<TFEmpresa>(folder, "empresa");
    // Clients, suppliers and products are written only after the first four registers are shot,
    // and before the three windows that show them.
    fillPartnersAndProducts(db);
    shoot<TFCliente>(folder, "cliente");
    shoot<TFFornecedor>(folder, "fornecedor");
    shoot<TFProdutos>(folder, "produto");
    return 0;
}
