/*
 * TFLogin runs the program's start-up in its constructor and asks again until the databases
 * connect or the user gives up. Each program-initiated show fills MASTER's initial credentials
 * while that password is unchanged. Entrar checks the login throttle, finds the login in the
 * TBUSUARIO cache and checks the password, then shows the main window modally. If the user left it
 * through Trocar Usuário, the blank login window comes back. Filters on both boxes move the focus
 * or submit, and closing the window ends the program.
 */
#include "ULogin.h"
#include "WidgetTools.h"
#include "Accounts.h"
#include "AppSettings.h"
#include "Dialogs.h"
#include "LinkLabel.h"
#include "LoginThrottle.h"
#include "PasswordHash.h"
#include "Pictures.h"
#include "Session.h"
#include "Startup.h"
#include "UDM.h"
#include "UMenu.h"
#include "UTrocarSenha.h"
#include "Windows.h"
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Logins are handled in upper case: `btnEntrarClick` upper-cases what was typed before the lookup,
// so this is the form it is stored and compared in.
const QString kMaster = QStringLiteral("MASTER");

QPushButton *buttonWithPictureRight(const QString &caption, const QString &picture, QWidget *parent)
{
    auto *b = new QPushButton(Pictures::icon(picture), caption, parent);
    b->setLayoutDirection(Qt::RightToLeft); // the picture goes to the right of the caption
    b->setIconSize(QSize(16, 16));
    b->setMinimumSize(96, 30);
    return b;
}

} // namespace

TFLogin::TFLogin(QWidget *parent) : QWidget(parent, Windows::fixedWindowFlags(true))
{
    setObjectName(QStringLiteral("FLogin"));
    setWindowTitle(QStringLiteral("Login"));
    const Startup::Report report = [](const QString &message) { Dialogs::instance().error(nullptr, message); };
    m_dm = Startup::run(this, report); // first, so the settings file exists before the hint reads it
    // The failure was shown once with where to fix it; the user fixes it and tries again,
    // or ends here instead of meeting a login window that cannot work.
    while (!Startup::connected(m_dm)) {
        // Only a "No" answer leaves the loop without a connection; `m_startFailed` then keeps
        // `FormShow` from reading the user table.
        if (!Dialogs::instance().question(nullptr, QStringLiteral("O banco de dados não pôde ser aberto. Deseja "
                                                                  "tentar novamente?\n\nEscolha \"Não\" para "
                                                                  "encerrar o programa."))) {
            m_startFailed = true;
            break;
        }
        // Tries the connection again with the same report, so a new failure is shown before the
        // question is asked again.
        Startup::connect(m_dm, report);
    }
    Windows::whiteBackground(this);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Pictures::pixmap(QStringLiteral("usuario.png")));
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(Pictures::pixmap(QStringLiteral("senha.png")));

    Label1 = new QLabel(QStringLiteral("Usuário"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label2 = new QLabel(QStringLiteral("Senha"), this);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Windows::passwordBox(Edit2);
    Label6 = new LinkLabel(QStringLiteral("Alterar Ususário ou Senha"), this);
    Label6->setObjectName(QStringLiteral("Label6"));

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Label4 = new QLabel(QStringLiteral("Usuário: master"), Bevel1);
    Label4->setObjectName(QStringLiteral("Label4"));
    // The hint shows the password in lower case, while the lookup upper-cases the typed text, so
    // either spelling logs in.
    Label5 = new QLabel(QStringLiteral("  Senha: ") + AppSettings::masterInitialPassword().toLower(), Bevel1);
    Label5->setObjectName(QStringLiteral("Label5"));
    auto *hint = new QVBoxLayout(Bevel1);
    hint->setContentsMargins(8, 4, 8, 4);
    hint->setSpacing(2);
    hint->addWidget(Label4);
    hint->addWidget(Label5);

    btnEntrar = buttonWithPictureRight(QStringLiteral("Entrar"), QStringLiteral("entrar.png"), this);
    btnEntrar->setObjectName(QStringLiteral("btnEntrar"));
    btnCancelar = buttonWithPictureRight(QStringLiteral("Cancelar"), QStringLiteral("cancelar.png"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(2);
    grid->addWidget(Image1, 0, 0, 2, 1, Qt::AlignCenter);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(Edit1, 1, 1);
    grid->setRowMinimumHeight(2, 8);
    grid->addWidget(Image2, 3, 0, 2, 1, Qt::AlignCenter);
    grid->addWidget(Label2, 3, 1);
    grid->addWidget(Edit2, 4, 1);
    grid->addWidget(Label6, 5, 1, Qt::AlignRight);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Bevel1);
    bottom->addStretch();
    bottom->addWidget(btnEntrar, 0, Qt::AlignBottom);
    bottom->addWidget(btnCancelar, 0, Qt::AlignBottom);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addLayout(grid);
    layout->addSpacing(10);
    layout->addLayout(bottom);

    WidgetTools::setTabChain({Edit1, Edit2, btnEntrar, btnCancelar});
    // Key presses in the two boxes reach `eventFilter` before the line edits, so Return, arrows
    // and Escape can be taken over there.
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);

    connect(btnEntrar, &QPushButton::clicked, this, &TFLogin::btnEntrarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFLogin::btnCancelarClick);
    connect(Label6, &LinkLabel::clicked, this, &TFLogin::Label6Click);

    // The height comes from the layout's size hint, so this must follow the building of every
    // widget and layout above.
    setFixedSize(430, sizeHint().height());
    Windows::centreOnScreen(this);
    Edit1->setFocus();
}

void TFLogin::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows, such as a restore by the window system, do not refill the boxes; the
    // `show()` after Trocar Usuário does.
    if (!event->spontaneous())
        FormShow();
}

void TFLogin::FormShow()
{
    // Without a connection the user table cannot be opened, so neither the hint nor the filled
    // boxes apply.
    if (m_startFailed)
        return;
    if (mostrarDica()) {
        Edit1->setText(kMaster);
        Edit2->setText(AppSettings::masterInitialPassword());
    }
}

bool TFLogin::mostrarDica()
{
    // Once MASTER's password was changed the hint would only lead to a refused login.
    TableCache *usuarios = DM->TBUSUARIO;
    usuarios->open();
    // The initial password is upper-cased before it is checked against the stored SENHA value. If
    // MASTER is missing or its password was changed, the hint's box and both labels are hidden.
    const bool initial = usuarios->locate(QStringLiteral("LOGIN"), kMaster)
                         && PasswordHash::matches(AppSettings::masterInitialPassword().toUpper(),
                                                  usuarios->fieldByName(QStringLiteral("SENHA"))->asString());
    Label4->setVisible(initial);
    Label5->setVisible(initial);
    Bevel1->setVisible(initial);
    return initial;
}

void TFLogin::btnEntrarClick()
{
    // One key for the throttle and the lookup: "master" and "MASTER" count as the same login.
    const QString login = Edit1->text().toUpper();
    LoginThrottle &throttle = LoginThrottle::instance();
    if (const qint64 wait = throttle.remainingMs(login); wait > 0) {
        Dialogs::instance().information(
            this, QStringLiteral("Muitas tentativas com senha errada. Aguarde %1 segundos e tente novamente.")
                      .arg((wait + 999) / 1000));
        Edit2->clear();
        Edit2->setFocus();
        return;
    }
    TableCache *usuarios = DM->TBUSUARIO;
    usuarios->open();
    Accounts::dropPendingEdit(usuarios);
    const bool found = usuarios->locate(QStringLiteral("LOGIN"), login)
                       && Accounts::checkCurrent(usuarios, Edit2->text().toUpper());
    if (!found) {
        // An unknown login and a wrong password both count as a failure for the typed login, and
        // the message does not say which one it was.
        throttle.failed(login);
        Dialogs::instance().information(this, QStringLiteral("Usuário ou Senha não Conferem !"));
        Edit1->clear();
        Edit2->clear();
        Edit1->setFocus();
        return;
    }
    throttle.succeeded(login);
    hide();
    // Stored as typed; TFMenu upper-cases it when it shows it and when it looks the user up.
    Session::instance().currentLogin = Edit1->text();
    if (!m_menu) // "Trocar Usuário" brings the same main window back for the next login
        m_menu = new TFMenu(this);
    Dialogs::instance().showModal(m_menu);
    // The flag is read after `showModal` returns; the main window sets it only in
    // TrocarUsuario1Click, just before it hides itself. Sair instead closes it, which quits the
    // application.
    if (m_menu && m_menu->trocaDeUsuario()) {
        Session::instance().currentLogin.clear();
        Edit1->clear();
        Edit2->clear();
        show();
        Edit1->setFocus();
    }
}

void TFLogin::btnCancelarClick() { close(); }

void TFLogin::Label6Click()
{
    // Released as soon as it closes; nothing reads it afterwards.
    std::unique_ptr<TFTrocarSenha> window(new TFTrocarSenha(this));
    Dialogs::instance().showModal(window.get());
    // A changed MASTER password takes the hint, and the initial password it filled in, away.
    if (!Bevel1->isHidden() && !mostrarDica() && Edit2->text() == AppSettings::masterInitialPassword())
        Edit2->clear();
}

void TFLogin::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    FormClose();
}

void TFLogin::FormClose()
{
    emit programEndRequested();
    // The signal is emitted before `quit`, so anything connected to it runs while the event loop
    // still exists.
    QCoreApplication::quit();
}

bool TFLogin::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are taken over; every other event, and keys for other objects, go on to the
    // base class.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == Edit1)
            return Edit1KeyDown(key);
        if (watched == Edit2)
            return Edit2KeyDown(key);
    }
    return QWidget::eventFilter(watched, event);
}

bool TFLogin::Edit1KeyDown(QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Return, Enter and Down in the user box move to the next control in the tab chain, the
    // password box; returning true keeps the key from the line edit.
    case Qt::Key_Down: focusNextChild(); return true;
    case Qt::Key_Up: focusPreviousChild(); return true;
    // Escape in either box closes the window, which ends the program through `closeEvent`.
    case Qt::Key_Escape: btnCancelarClick(); return true;
    default: return false;
    }
}

bool TFLogin::Edit2KeyDown(QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Return, Enter and Down in the password box log in at once instead of moving to Entrar.
    case Qt::Key_Down: btnEntrarClick(); return true;
    case Qt::Key_Up: focusPreviousChild(); return true;
    case Qt::Key_Escape: btnCancelarClick(); return true;
    default: return false;
    }
}
