// Saves pictures of the four registers in the browsing state, the editing state and on
// the list tab. Run it on a display (xvfb-run, see screenshots.sh) with the output folder
// as its argument.
#include "DBEdit.h"
#include "FirebirdEnvironment.h"
#include "ScriptedDialogs.h"
#include "TarveloApplication.h"
#include "TestDatabase.h"
#include "UCentroCusto.h"
#include "UDM.h"
#include "UEmpresa.h"
#include "UGrupo.h"
#include "USubGrupo.h"
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdio>
#include <functional>

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void save(QWidget *w, const QString &folder, const QString &name)
{
    settle();
    const QString path = QDir(folder).filePath(name + ".png");
    if (!w->grab().save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

QByteArray logoBitmap()
{
    QImage img(240, 120, QImage::Format_RGB32);
    img.fill(QColor(255, 255, 255));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 90, 160));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(10, 20, 80, 80));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(30, 90, 160));
    p.drawText(QRect(100, 20, 140, 80), Qt::AlignVCenter, QStringLiteral("LOJA"));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "BMP");
    return bytes;
}

void fill(TestDatabase &db)
{
    int code = 1;
    for (const char *g : {"FERRAGENS", "TINTAS", "ELÉTRICA", "HIDRÁULICA", "MADEIRAS", "FERRAMENTAS"})
        db.exec("INSERT INTO TGRUPO (CODIGO, DESCRICAO) VALUES (?, ?)", {code++, QString::fromUtf8(g)});
    code = 1;
    const QList<QPair<const char *, int>> subs{{"PARAFUSOS", 1}, {"PREGOS", 1},       {"ACRÍLICA", 2},
                                               {"ESMALTE", 2},   {"FIOS E CABOS", 3}, {"TUBOS PVC", 4}};
    for (const auto &s : subs)
        db.exec("INSERT INTO TSUBGRUPO (CODIGO, DESCRICAO, GRUPO) VALUES (?, ?, ?)",
                {code++, QString::fromUtf8(s.first), s.second});
    code = 1;
    for (const char *c : {"ADMINISTRATIVO", "LOJA", "OBRA CENTRO", "MANUTENÇÃO"})
        db.exec("INSERT INTO CENTRO_CUSTO (CODIGO, DESCRICAO) VALUES (?, ?)", {code++, QString::fromUtf8(c)});
    db.exec("INSERT INTO TEMPRESA (CODIGO, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, ENDERECO, CIDADE, UF, TELEFONE1, "
            "TELEFONE2, EMAIL, SITE, LOGO) VALUES (1, 'LOJA DE MATERIAIS SÃO JOSÉ LTDA', 'LOJA SÃO JOSÉ', "
            "'12.345.678/0001-90', 'RUA DAS FLORES, 120', 'CAMPINAS', 'SP', '(19) 3232-1000', '(19) 3232-1001', "
            "'contato@lojasaojose.com.br', 'www.lojasaojose.com.br', ?)",
            {logoBitmap()});
}

void shoot(const QString &folder, const QString &stem, RegisterWindow *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    settle();
    save(w, folder, stem + "-consulta");
    QTest::mouseClick(w->btnAlterar, Qt::LeftButton);
    save(w, folder, stem + "-edicao");
    QTest::mouseClick(w->btnCancelar, Qt::LeftButton);
    QTest::mouseClick(w->btnConsultar, Qt::LeftButton);
    save(w, folder, stem + "-lista");
    w->close();
}

} // namespace

int main(int argc, char **argv)
{
    FirebirdEnvironment::prepareLockFolder();
    TarveloApplication app(argc, argv);
    ScriptedDialogs dialogs;
    Dialogs::setInstance(&dialogs);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    TestDatabase db;
    fill(db);
    {
        TFGrupo w;
        shoot(folder, "grupo", &w);
    }
    {
        TFSubGrupo w;
        shoot(folder, "subgrupo", &w);
    }
    {
        TFCentroCusto w;
        shoot(folder, "centro-custo", &w);
    }
    {
        TFEmpresa w;
        shoot(folder, "empresa", &w);
    }
    return 0;
}
