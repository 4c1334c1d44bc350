// Saves pictures of the login, user accounts and company windows as a window manager
// draws them (titles included), and of Qt's own file dialog in Portuguese. Run it under
// Xvfb with a window manager (see screenshots.sh) with the output folder as argument.
#include "FirebirdEnvironment.h"
#include "ScriptedDialogs.h"
#include "Session.h"
#include "TarveloApplication.h"
#include "TestDatabase.h"
#include "UDM.h"
#include "UEmpresa.h"
#include "ULogin.h"
#include "UUsuarios.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <cstdio>

namespace {

void settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
}

// The window with its frame and title bar, as the window manager draws them.
void save(QWidget *w, const QString &folder, const QString &name)
{
    settle();
    const QRect frame = w->frameGeometry().adjusted(-2, -2, 2, 2);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(),
                                                                      frame.height());
    const QString path = QDir(folder).filePath(name + ".png");
    if (!shot.save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

void show(QWidget *w)
{
    w->show();
    w->raise();
    w->activateWindow();
    QTest::qWaitForWindowExposed(w);
    settle();
}

QByteArray logoBitmap()
{
    QImage img(240, 120, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 90, 160));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(10, 20, 80, 80));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(200, 60, 30));
    p.drawText(QRect(100, 20, 140, 80), Qt::AlignVCenter, QStringLiteral("LOJA"));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "BMP");
    return bytes;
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
    db.exec("INSERT INTO TUSUARIO (LOGIN, SENHA, TIPO) VALUES ('JOAO', 'X', 'USUARIO')");
    db.exec("INSERT INTO TUSUARIO (LOGIN, SENHA, TIPO) VALUES ('MARIA', 'X', 'ADMINISTRADOR')");
    db.exec("INSERT INTO TEMPRESA (CODIGO, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, ENDERECO, CIDADE, UF, TELEFONE1, "
            "EMAIL, SITE, LOGO) VALUES (1, 'LOJA DE MATERIAIS SÃO JOSÉ LTDA', 'LOJA SÃO JOSÉ', '12.345.678/0001-90', "
            "'RUA DAS FLORES, 120', 'CAMPINAS', 'SP', '(19) 3232-1000', 'contato@lojasaojose.com.br', "
            "'www.lojasaojose.com.br', ?)",
            {logoBitmap()});
    QTemporaryDir pictures;
    for (const char *name : {"logo-antigo.bmp", "logo-novo.bmp", "fachada.bmp"}) {
        QFile f(pictures.filePath(QString::fromLatin1(name)));
        if (f.open(QIODevice::WriteOnly))
            f.write(logoBitmap());
    }
    {
        TFLogin login;
        show(&login);
        save(&login, folder, "login");
        login.hide();
    }
    DM = db.dm(); // the login window's own data module went with it
    {
        Session::instance().currentLogin = QStringLiteral("master");
        TFUsuarios w;
        show(&w);
        DM->TBUSUARIO->locate(QStringLiteral("LOGIN"), QStringLiteral("JOAO"));
        QTest::mouseClick(w.btnAlterar, Qt::LeftButton);
        save(&w, folder, "usuarios");
        QTest::mouseClick(w.btnCancelar, Qt::LeftButton);
        w.hide();
    }
    {
        TFEmpresa w;
        show(&w);
        save(&w, folder, "empresa");
        QTest::mouseClick(w.btnAlterar, Qt::LeftButton);
        // The dialog the logo key opens, with Qt's own texts.
        QFileDialog picker(&w, QStringLiteral("Abrir"), pictures.path(), QStringLiteral("Bitmaps (*.bmp)"));
        picker.setOption(QFileDialog::DontUseNativeDialog);
        show(&picker);
        save(&picker, folder, "empresa-logo-dialogo");
        picker.reject();
        QTest::mouseClick(w.btnCancelar, Qt::LeftButton);
        w.hide();
    }
    return 0;
}
