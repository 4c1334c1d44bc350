/*
 * Administrator window for the accounts in DM->TBUSUARIO. A grid, the bound login box and the type
 * radio group all follow the same data source. The two password boxes are unbound. The window has
 * two modes: navegar (browsing) and editar (editing). Each mode enables one set of widgets and
 * disables the other, and the window cannot be closed while editing. FormShow reloads the table
 * and closes the window unless the session user is an administrator. Saving runs recusa's checks,
 * hashes a typed password, posts the row and applies it. The database's own refusal to lose its
 * last administrator is shown as a message. A stateChanged hook remembers the stored login when an
 * edit starts.
 */
#include "UUsuarios.h"
#include "WidgetTools.h"
#include "Accounts.h"
#include "Command.h"
#include "Connection.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBRadioGroup.h"
#include "DataError.h"
#include "Dialogs.h"
#include "PasswordHash.h"
#include "Session.h"
#include "UDM.h"
#include "Windows.h"
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Column names used by the grid, the bindings and every field lookup.
const QString kLogin = QStringLiteral("LOGIN");
const QString kSenha = QStringLiteral("SENHA");
const QString kTipo = QStringLiteral("TIPO");
// Shown both by the check before a delete and when the database refuses a change.
const QString kUltimoAdministrador = QStringLiteral("Este é o último administrador do sistema e não pode ser "
                                                    "excluído, senão ninguém mais poderá cadastrar usuários.");

// Every button here has autoDefault off, so Enter in a box never presses a button.
QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumWidth(84);
    return b;
}

} // namespace

TFUsuarios::TFUsuarios(QWidget *parent) : QDialog(parent, Windows::fixedWindowFlags(false))
{
    setObjectName(QStringLiteral("FUsuarios"));
    setWindowTitle(QStringLiteral("Cadastro de Usuários do Sistema"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(page, QString());

    DBGrid1 = new DBGrid(page);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid, DBEdit1 and DBRadioGroup1 share DSUSUARIO, so they all show the table's current
    // row.
    DBGrid1->setDataSource(DM->DSUSUARIO);
    DBGrid1->addColumn(kLogin, QStringLiteral("Login"), 180);
    DBGrid1->addColumn(kTipo, QStringLiteral("Tipo de Usuário"), 150);

    DBEdit1 = new DBEdit(page);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setDataSource(DM->DSUSUARIO, kLogin);
    // Not bound to SENHA: the column holds a hash, which no window shows.
    DBEdit2 = new QLineEdit(page);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    Windows::passwordBox(DBEdit2);
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Windows::passwordBox(Edit1);

    DBRadioGroup1 = new DBRadioGroup(QStringLiteral("Tipo de Usuário: "), page);
    DBRadioGroup1->setObjectName(QStringLiteral("DBRadioGroup1"));
    DBRadioGroup1->setColumns(2);
    // The items and the stored values are the same strings. TIPO therefore holds the shown text,
    // and the code compares it with Accounts::kAdministrator.
    DBRadioGroup1->setItems({Accounts::kAdministrator, Accounts::kUser});
    DBRadioGroup1->setValues({Accounts::kAdministrator, Accounts::kUser});
    DBRadioGroup1->setDataSource(DM->DSUSUARIO, kTipo);

    btnNovo = button("btnNovo", QStringLiteral("Novo"), page);
    btnAlterar = button("btnAlterar", QStringLiteral("Alterar"), page);
    btnSalvar = button("btnSalvar", QStringLiteral("Salvar"), page);
    btnCancelar = button("btnCancelar", QStringLiteral("Cancelar"), page);
    btnExcluir = button("btnExcluir", QStringLiteral("Excluir"), page);
    btnSair = button("btnSair", QStringLiteral("Sair"), page);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Login"), DBEdit1);
    fields->addRow(QStringLiteral("Senha"), DBEdit2);
    fields->addRow(QStringLiteral("Repita a Senha"), Edit1);
    auto *right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(DBRadioGroup1);
    right->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(DBGrid1, 1);
    top->addLayout(right);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnNovo, btnAlterar, btnSalvar, btnCancelar, btnExcluir, btnSair})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(top, 1);
    pageLayout->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(PageControl1);

    WidgetTools::setTabChain({DBGrid1, DBEdit1, DBEdit2, Edit1, DBRadioGroup1});

    connect(btnNovo, &QPushButton::clicked, this, &TFUsuarios::btnNovoClick);
    connect(btnAlterar, &QPushButton::clicked, this, &TFUsuarios::btnAlterarClick);
    connect(btnSalvar, &QPushButton::clicked, this, &TFUsuarios::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFUsuarios::btnCancelarClick);
    connect(btnExcluir, &QPushButton::clicked, this, &TFUsuarios::btnExcluirClick);
    connect(btnSair, &QPushButton::clicked, this, &TFUsuarios::btnSairClick);

    // Seeded with the real state, so the first stateChanged compares against the state the table
    // actually had.
    m_lastState = DM->TBUSUARIO->state();
    // Remember the stored key of the row when its editing starts (before any typed
    // login reaches it), so a renamed account is checked against the others only.
    connect(DM->TBUSUARIO, &TableCache::stateChanged, this, [this] {
        TableCache *usuarios = DM->TBUSUARIO;
        // Only the move into Edit records the login. Later Edit notifications would otherwise pick
        // up a login already being typed. An Insert clears it, and an empty m_loginOriginal is
        // what marks a new account in btnSalvarClick and recusa.
        if (usuarios->state() == DataSetState::Edit && m_lastState != DataSetState::Edit)
            m_loginOriginal = usuarios->fieldByName(kLogin)->asString();
        else if (usuarios->state() == DataSetState::Insert)
            m_loginOriginal.clear();
        m_lastState = usuarios->state();
        // Typing a login while browsing starts changing that account, as Alterar does,
        // so the typed text is either saved or cancelled, never left shown unstored.
        if (isVisible() && !m_editing && usuarios->state() == DataSetState::Edit)
            startEditing(false);
    });

    resize(680, 360);
    Windows::centreOnScreen(this);
    // The window starts in browsing mode.
    navegar();
}

void TFUsuarios::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFUsuarios::FormShow()
{
    TableCache *usuarios = DM->TBUSUARIO;
    // Closed and reopened, so the table is read afresh each time the window is shown.
    usuarios->close();
    usuarios->open();
    // locate moves to the logged-in user's row. A login that is not found counts as not being an
    // administrator.
    const bool admin = usuarios->locate(kLogin, Session::instance().currentLogin.toUpper())
                       && usuarios->fieldByName(kTipo)->asString() == Accounts::kAdministrator;
    if (!admin) {
        // Closed once the showing is over: a window cannot end its own showing.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    navegar();
}

void TFUsuarios::btnNovoClick()
{
    // Insert does not start editing through the stateChanged hook, which reacts only to Edit. That
    // is why editar is called here. The hook has already cleared m_loginOriginal.
    DM->TBUSUARIO->insert();
    DBEdit2->setText(Edit1->text());
    editar();
}

void TFUsuarios::btnAlterarClick()
{
    DM->TBUSUARIO->edit(); // enters the editing state through the cache's state change
    // When the window is visible, the hook may already have called startEditing(false) during
    // edit(). The check keeps the boxes from being cleared a second time.
    if (!m_editing)
        startEditing(true);
    DBEdit2->setFocus();
}

// Changing an account starts with both password boxes empty: left so, the stored password
// stays; a new one is set only when typed and repeated.
void TFUsuarios::startEditing(bool focusPassword)
{
    DBEdit2->clear();
    Edit1->clear();
    editar(focusPassword);
}

void TFUsuarios::btnSalvarClick()
{
    TableCache *usuarios = DM->TBUSUARIO;
    // Mismatched passwords drop the whole change through Cancelar. A policy refusal, by contrast,
    // keeps the edit open.
    if (DBEdit2->text() != Edit1->text()) {
        Dialogs::instance().information(this, QStringLiteral("Senhas não conferem!"));
        btnCancelarClick();
        return;
    }
    // Moves the typed login into the field before it is read.
    DBEdit1->updateRecord();
    const QString login = DBEdit1->text().toUpper();
    const QString senha = DBEdit2->text().toUpper();
    const QString tipo = usuarios->fieldByName(kTipo)->asString();
    // An existing account with both password boxes empty keeps its stored hash. For example,
    // renaming ANA to BIA without typing a password changes only LOGIN. A new account always needs
    // a password.
    const bool keepPassword = !m_loginOriginal.isEmpty() && senha.isEmpty() && Edit1->text().isEmpty();
    if (const QString problem = recusa(login, keepPassword ? QString() : senha, tipo); !problem.isEmpty()) {
        Dialogs::instance().information(this, problem);
        return; // still editing: nothing typed is lost
    }
    // The login is stored upper-cased, the same form the other windows search for.
    usuarios->fieldByName(kLogin)->setAsString(login);
    if (!keepPassword)
        usuarios->fieldByName(kSenha)->setValue(PasswordHash::hash(senha));
    usuarios->post();
    // post only ends the edit in the cache. The database write, and any refusal from it, happens
    // in applyRefusingLastAdministrator.
    applyRefusingLastAdministrator();
    navegar();
}

// The database itself keeps the last administrator (another workstation may have changed
// the others meanwhile); its refusal is told in the window's words.
void TFUsuarios::applyRefusingLastAdministrator()
{
    try {
        DM->TBUSUARIO->applyUpdates(0);
    } catch (const DataError &e) {
        navegar(); // the cache was brought back to what the database holds
        // Any other database error goes up unchanged, with the window already back in browsing
        // mode.
        if (!e.message().contains(QLatin1String("E_ULTIMO_ADMINISTRADOR")))
            throw;
        Dialogs::instance().information(this, kUltimoAdministrador);
    }
}

// An empty `senha` means the stored password is kept.
QString TFUsuarios::recusa(const QString &login, const QString &senha, const QString &tipo) const
{
    // A new account with no password gets passwordProblem's verdict on that empty text.
    if (senha.isEmpty() && m_loginOriginal.isEmpty())
        return Accounts::passwordProblem(senha);
    if (!senha.isEmpty())
        if (const QString problem = Accounts::passwordProblem(senha); !problem.isEmpty())
            return problem;
    Connection *db = DM->SQLConnection1;
    // The account's stored login is excluded, so keeping or re-casing it is not a clash. For a new
    // account nothing is excluded.
    if (Accounts::loginTaken(db, login, m_loginOriginal))
        return QStringLiteral("Já existe um usuário com o login \"%1\". Escolha outro.").arg(login);
    // Applies only when an existing account is being set to something other than administrator.
    // The old TIPO is read from the database rather than the cache. For example, if ANA is the
    // only administrator and is set to user, the change is refused.
    if (!m_loginOriginal.isEmpty() && tipo != Accounts::kAdministrator) {
        Query was(db, {QStringLiteral("SELECT TIPO FROM TUSUARIO WHERE LOGIN = :login")});
        was.setParam(QStringLiteral("login"), m_loginOriginal);
        if (was.scalar().toString() == Accounts::kAdministrator
            && Accounts::otherAdministrators(db, m_loginOriginal) == 0)
            return QStringLiteral("Este é o último administrador do sistema: ele não pode deixar de ser "
                                  "administrador, senão ninguém mais poderá cadastrar usuários.");
    }
    return {};
}

void TFUsuarios::btnCancelarClick()
{
    DM->TBUSUARIO->cancel();
    navegar();
}

void TFUsuarios::btnExcluirClick()
{
    TableCache *usuarios = DM->TBUSUARIO;
    // An empty table has no row to delete.
    if (usuarios->isEmpty())
        return;
    const QString login = usuarios->fieldByName(kLogin)->asString();
    // Checked before asking the user, so no one confirms a delete that cannot happen. The database
    // still refuses it at apply time if the others have changed meanwhile.
    if (usuarios->fieldByName(kTipo)->asString() == Accounts::kAdministrator
        && Accounts::otherAdministrators(DM->SQLConnection1, login) == 0) {
        Dialogs::instance().information(this, kUltimoAdministrador);
        return;
    }
    if (!Dialogs::instance().question(this, QStringLiteral("Você realmente deseja excluir o usuário?")))
        return;
    usuarios->remove();
    applyRefusingLastAdministrator();
}

void TFUsuarios::btnSairClick() { close(); }

// The window is left only from the browsing state.
void TFUsuarios::closeEvent(QCloseEvent *event)
{
    // The close is refused while editing. reject below does the same for Esc, so a half-made row
    // is never left behind.
    if (m_editing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFUsuarios::reject()
{
    if (!m_editing)
        QDialog::reject();
}

void TFUsuarios::editar(bool focusPassword)
{
    m_editing = true;
    // Editing enables the password boxes, the type group, Salvar and Cancelar.
    for (QWidget *w : {static_cast<QWidget *>(DBEdit2), static_cast<QWidget *>(Edit1),
                       static_cast<QWidget *>(DBRadioGroup1), static_cast<QWidget *>(btnSalvar),
                       static_cast<QWidget *>(btnCancelar)})
        w->setEnabled(true);
    // Moving to another row now would store the half-made one without its password.
    for (QWidget *w : {static_cast<QWidget *>(DBGrid1), static_cast<QWidget *>(btnNovo),
                       static_cast<QWidget *>(btnAlterar), static_cast<QWidget *>(btnExcluir),
                       static_cast<QWidget *>(btnSair)})
        w->setEnabled(false);
    if (focusPassword)
        DBEdit2->setFocus();
}

void TFUsuarios::navegar()
{
    m_editing = false;
    DBEdit2->clear(); // browsing shows no password at all
    for (QWidget *w : {static_cast<QWidget *>(DBEdit2), static_cast<QWidget *>(Edit1),
                       static_cast<QWidget *>(DBRadioGroup1), static_cast<QWidget *>(btnSalvar),
                       static_cast<QWidget *>(btnCancelar)})
        w->setEnabled(false);
    // Browsing enables the grid and the buttons that start an action or close the window. navegar
    // clears DBEdit2 but not Edit1.
    for (QWidget *w : {static_cast<QWidget *>(DBGrid1), static_cast<QWidget *>(btnNovo),
                       static_cast<QWidget *>(btnAlterar), static_cast<QWidget *>(btnExcluir),
                       static_cast<QWidget *>(btnSair)})
        w->setEnabled(true);
}
