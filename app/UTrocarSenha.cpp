/*
 * Dialog that renames an account and sets its password after checking the old login and password.
 * It has five boxes: current login, current password, new login, new password and the repeated new
 * password. btnEntrarClick checks, in order, the login throttle, that the two new passwords match,
 * the password policy, the old pair and whether the new login is free. Only then does it write the
 * new login and the hashed password. An event filter sends key presses from the boxes to two
 * handlers, so Enter moves between boxes, F5 confirms and Esc cancels.
 */
#include "UTrocarSenha.h"
#include "WidgetTools.h"
#include "Accounts.h"
#include "Dialogs.h"
#include "LoginThrottle.h"
#include "PasswordHash.h"
#include "TextLimit.h"
#include "UDM.h"
#include "Windows.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFTrocarSenha::TFTrocarSenha(QWidget *parent) : QDialog(parent, Windows::fixedWindowFlags(true))
{
    setObjectName(QStringLiteral("FTrocarSenha"));
    setWindowTitle(QStringLiteral("Trocar Usuário e Senha"));
    Windows::whiteBackground(this);

    // Builds one box and masks it when it is secret. The dialog filters the box's events, so its
    // keys reach eventFilter before the box handles them.
    auto edit = [this](const char *name, bool secret) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (secret)
            Windows::passwordBox(e);
        e->installEventFilter(this);
        return e;
    };
    Edit1 = edit("Edit1", false);
    Edit2 = edit("Edit2", true);
    Edit3 = edit("Edit3", false);
    Edit4 = edit("Edit4", true);
    Edit5 = edit("Edit5", true);
    // Both login boxes, the current and the new one, get the LOGIN column of TUSUARIO. If DM does
    // not exist yet, a null connection is passed.
    for (QLineEdit *login : {Edit1, Edit3})
        TextLimit::toColumn(login, DM ? DM->SQLConnection1 : nullptr, QStringLiteral("TUSUARIO"), QStringLiteral("LOGIN"));

    btnEntrar = new QPushButton(QStringLiteral("Confirmar Alterações"), this);
    btnEntrar->setObjectName(QStringLiteral("btnEntrar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Enter belongs to the boxes' own key handling, not to a default button.
    btnEntrar->setAutoDefault(false);
    btnCancelar->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Usuário"), Edit1);
    form->addRow(QStringLiteral("Senha"), Edit2);
    form->addRow(QStringLiteral("Novo Usuário"), Edit3);
    form->addRow(QStringLiteral("Nova Senha"), Edit4);
    form->addRow(QStringLiteral("Repita a Nova Senha"), Edit5);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnEntrar);
    buttons->addWidget(btnCancelar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // The tab order follows the form from top to bottom and then the two buttons.
    WidgetTools::setTabChain({Edit1, Edit2, Edit3, Edit4, Edit5, btnEntrar, btnCancelar});

    connect(btnEntrar, &QPushButton::clicked, this, &TFTrocarSenha::btnEntrarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFTrocarSenha::btnCancelarClick);

    setFixedSize(380, sizeHint().height());
    Windows::centreOnScreen(this);
    Edit1->setFocus();
}

void TFTrocarSenha::btnEntrarClick()
{
    // Upper-cased, so the throttle and the lookup use one key whatever case was typed: "ana" and
    // "ANA" are the same account.
    const QString login = Edit1->text().toUpper();
    LoginThrottle &throttle = LoginThrottle::instance();
    // The throttle comes first. While a wait is running, no password is checked at all, and the
    // user only hears how long to wait.
    if (const qint64 wait = throttle.remainingMs(login); wait > 0) {
        Dialogs::instance().information(this, LoginThrottle::waitMessage(wait));
        Edit2->setFocus();
        return;
    }
    // The new password is checked before the old pair, so that no answer depends on
    // whether the old password was right unless the change is then made.
    if (Edit4->text() != Edit5->text()) {
        Dialogs::instance().information(
            this, QStringLiteral("Nova Senha digitada não confere com o campo de conferimento !"));
        // Both boxes are cleared, so the new password is typed twice again from scratch.
        Edit4->clear();
        Edit5->clear();
        Edit4->setFocus();
        return;
    }
    // Upper-cased before the policy check and the hash, just as the old password is upper-cased
    // for checkLogin below. Passwords are therefore matched without regard to case.
    const QString novaSenha = Edit4->text().toUpper();
    if (const QString problem = Accounts::passwordProblem(novaSenha); !problem.isEmpty()) {
        Dialogs::instance().information(this, problem);
        Edit4->setFocus();
        return;
    }
    TableCache *usuarios = DM->TBUSUARIO;
    usuarios->open();
    Accounts::dropPendingEdit(usuarios);
    if (!Accounts::checkLogin(usuarios, login, Edit2->text().toUpper())) {
        // Only a wrong old pair counts as a failure for this login. The mismatch and policy
        // refusals above count for nothing.
        throttle.failed(login);
        Dialogs::instance().information(this, QStringLiteral("Usuário e/ou Senhas Digitados Errados !"));
        return;
    }
    throttle.succeeded(login);
    // Another account's login would be refused only when written; say so first.
    const QString novoLogin = Edit3->text().toUpper();
    // The current login is passed as the one to ignore, so keeping the same login, or only
    // changing its case, is not a clash.
    if (Accounts::loginTaken(DM->SQLConnection1, novoLogin, login)) {
        Dialogs::instance().information(
            this, QStringLiteral("Já existe um usuário com o login \"%1\". Escolha outro.").arg(novoLogin));
        Edit3->setFocus();
        return;
    }
    // The write goes to whichever row usuarios is on after checkLogin. post ends the edit in the
    // cache, and applyUpdates then sends it on to the database.
    usuarios->edit();
    usuarios->fieldByName(QStringLiteral("LOGIN"))->setAsString(novoLogin);
    usuarios->fieldByName(QStringLiteral("SENHA"))->setValue(PasswordHash::hash(novaSenha));
    usuarios->post();
    usuarios->applyUpdates(0);
    Dialogs::instance().information(this, QStringLiteral("Alterações Realizadas com Sucesso !"));
    close();
}

void TFTrocarSenha::btnCancelarClick() { close(); }

// A true return consumes the key. False lets the box handle it as usual. Edit5 has its own handler
// because Enter there confirms the change.
bool TFTrocarSenha::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == Edit5)
            return Edit5KeyDown(key);
        if (watched == Edit1 || watched == Edit2 || watched == Edit3 || watched == Edit4)
            return Edit1KeyDown(key);
    }
    return QDialog::eventFilter(watched, event);
}

// Esc elsewhere in the window closes it like Cancelar instead of only hiding the dialog.
void TFTrocarSenha::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        btnCancelarClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Used by the first four boxes. Enter or Down moves to the next box and Up to the previous one. F5
// confirms from any box and Esc cancels.
bool TFTrocarSenha::Edit1KeyDown(QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down: focusNextChild(); return true;
    case Qt::Key_Up: focusPreviousChild(); return true;
    case Qt::Key_F5: btnEntrarClick(); return true;
    case Qt::Key_Escape: btnCancelarClick(); return true;
    default: return false;
    }
}

// Used by the last box. Enter and Down confirm instead of moving on to the buttons, so the form
// can be filled in and sent without the mouse.
bool TFTrocarSenha::Edit5KeyDown(QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
    case Qt::Key_F5: btnEntrarClick(); return true;
    case Qt::Key_Up: focusPreviousChild(); return true;
    case Qt::Key_Escape: btnCancelarClick(); return true;
    default: return false;
    }
}
