// Saves pictures of the login, user accounts and company windows as a window manager
// draws them (titles included), and of Qt's own file dialog in Portuguese. Run it under
// Xvfb with a window manager (see screenshots.sh) with the output folder as argument.
#include "Screenshots.h"
#include "Session.h"
#include "TestDatabase.h"
#include "UDM.h"
#include "UEmpresa.h"
#include "ULogin.h"
#include "UUsuarios.h"
#include <QFile>
#include <QTemporaryDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// The window manager needs a while to draw frames and titles.
const Screenshots::Settling kWindowManager{20, 25};

// The window with its frame and title bar, as the window manager draws them.
void save(QWidget *w, const QString &folder, const QString &name)
{
    Screenshots::settle(kWindowManager);
    const QRect frame = w->frameGeometry().adjusted(-2, -2, 2, 2);
    Screenshots::savePicture(QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(),
                                                                          frame.height()),
                             folder, name);
}

void show(QWidget *w)
{
    w->show();
    w->raise();
    w->activateWindow();
    QTest::qWaitForWindowExposed(w);
    Screenshots::settle(kWindowManager);
}

QByteArray logoBitmap()
{
    return Screenshots::shopLogo(QColor(200, 60, 30));
}

} // namespace

int main(int argc, char **argv)
{
    Screenshots::Program program(argc, argv);
    const QString folder = Screenshots::outputFolder(argc, argv);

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
