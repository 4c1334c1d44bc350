/*
 * TFMenu is the main window: a menu bar, a row of tool buttons, a painted background and a status
 * bar. Each entry or button tied to a window class name goes into `m_targets`, and `habilitar`
 * enables it only when the shared factory map has a factory for that name. `abrir` creates the
 * window through its factory, lets the caller preset it, shows it modally and then schedules its
 * deletion. Each program-initiated show refreshes the user name, the backup timer, the version
 * caption and the low stock alert; Timer1 keeps the clock. Trocar Usuário hides the window for the
 * login window to take over; closing it ends the program.
 */
#include "UMenu.h"
#include "AppSettings.h"
#include "BackupStatus.h"
#include "Dialogs.h"
#include "DownloadFile.h"
#include "InstalledVersion.h"
#include "LowStockAlert.h"
#include "Formats.h"
#include "MenuWindows.h"
#include "Pictures.h"
#include "ProgramVersion.h"
#include "ScheduledBackup.h"
#include "Session.h"
#include "UDM.h"
#include "UpdateCheck.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>
#include <map>

namespace {

// A function-local static map, created on first use, so factories can be set before any TFMenu
// exists. All TFMenu instances and MenuWindows share it, and each class name holds at most one
// factory.
std::map<QString, TFMenu::WindowFactory> &factories()
{
    static std::map<QString, TFMenu::WindowFactory> f;
    return f;
}

// Tool bar button: picture above a caption that may wrap onto a second line, so long
// captions keep their full text inside the fixed 110 x 85 button.
class ToolBarButton : public QToolButton {
public:
    // The fixed 110 x 85 size keeps every button the same however long its caption is; with no
    // focus the buttons never take the keyboard from the windows they open.
    ToolBarButton(const QString &name, const QString &caption, const QString &picture, QWidget *parent)
        : QToolButton(parent)
    {
        setObjectName(name);
        setText(caption);
        setIcon(Pictures::icon(picture));
        setIconSize(QSize(40, 40));
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        setAutoRaise(true);
        setFixedSize(110, 85);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(caption);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The style draws only the button's frame and hover state, with text and icon cleared, so
        // the icon and the wrapped caption below can be placed by hand.
        QStylePainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        opt.text.clear();
        opt.icon = QIcon();
        p.drawComplexControl(QStyle::CC_ToolButton, opt);

        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        // A disabled button gets the icon's disabled rendering, matching its greyed caption.
        const QPixmap pix = icon().pixmap(iconSize(), devicePixelRatio(), mode);
        const int top = 6;
        p.drawPixmap((width() - iconSize().width()) / 2, top, pix);
        // With a 40 pixel icon at top 6, the caption box starts at y 48 and is 104 wide and 35
        // high, room for two wrapped lines.
        const QRect textRect(3, top + iconSize().height() + 2, width() - 6, height() - top - iconSize().height() - 4);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
    }
};

// The background picture: a soft gradient with the program's emblem and name, faded.
class Background : public QWidget {
public:
    explicit Background(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("Image1")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
        g.setColorAt(1, QColor(0xc9, 0xd6, 0xe6));
        p.fillRect(rect(), g);
        // The emblem side is the smallest of two thirds of the width, two thirds of the height,
        // and 320. At 1200 x 600 that is min(800, 400, 320) = 320; below 40 only the gradient is
        // drawn.
        const int side = std::min({width() * 2 / 3, height() * 2 / 3, 320});
        if (side < 40)
            return;
        // The emblem is drawn again only when its size changes, so ordinary repaints reuse the
        // cached pixmap.
        if (m_emblem.width() != side)
            m_emblem = Pictures::emblem(side);
        const int textHeight = side / 4;
        // The emblem and the name below it are centred as one block: at height 600 with side 320
        // the text takes 80, so the block starts at y 100.
        const int top = (height() - side - textHeight) / 2;
        p.setOpacity(0.30);
        p.drawPixmap((width() - side) / 2, top, m_emblem);
        p.setOpacity(0.45);
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(side / 6);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x2c, 0x3e, 0x57));
        p.drawText(QRect(0, top + side + side / 20, width(), textHeight), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("Tarvelo"));
    }

private:
    QPixmap m_emblem;
};

// Installs a layout on `panel`, so it is called once per panel and the panel must have no layout
// yet.
QLabel *statusText(const QString &name, const QString &text, QWidget *panel)
{
    auto *label = new QLabel(text, panel);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    auto *l = new QHBoxLayout(panel);
    l->setContentsMargins(6, 2, 6, 2);
    l->addWidget(label);
    return label;
}

} // namespace

void TFMenu::setWindowFactory(const QString &className, WindowFactory factory)
{
    // An empty factory removes the name, which disables its entries at the next `habilitar`; a
    // non-empty one replaces any factory already held under that name.
    if (factory)
        factories()[className] = std::move(factory);
    else
        factories().erase(className);
}

bool TFMenu::hasWindowFactory(const QString &className) { return factories().count(className) > 0; }

TFMenu::TFMenu(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FMenu"));
    setWindowTitle(QStringLiteral("Tarvelo"));
    setFont(QFont(QStringLiteral("Arial")));
    // The built-in factories must be in the map before `habilitar` below, or every window entry
    // would start disabled.
    MenuWindows::registerDefaults();

    criarMenu();
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    criarBotoes();
    Image1 = new Background(central);
    criarRodape();
    layout->addWidget(Panel1);
    layout->addWidget(Image1, 1);
    layout->addWidget(Panel2);
    setCentralWidget(central);
    for (QWidget *w : {Panel1, Panel2})
        w->setParent(central);

    // Run once both menu and tool bar have filled `m_targets`; the enabled states are fixed here,
    // so a factory set later does not enable anything already built.
    habilitar();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One tick a second keeps the date and time in the status bar current.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFMenu::Timer1Timer);
    Timer1->start();
    // Not started here: `FormShow` starts it from the configuration table, or leaves it stopped.
    TimerBackup = new QTimer(this);
    TimerBackup->setObjectName(QStringLiteral("TimerBackup"));
    connect(TimerBackup, &QTimer::timeout, this, &TFMenu::TimerBackupTimer);
    DownloadFile1 = new TDownloadFile(this);
    DownloadFile1->setObjectName(QStringLiteral("DownloadFile1"));
    backupAgendado = new ScheduledBackup(this);
    // The backup status text follows the scheduled backup object, which reports how each copy
    // went.
    txtBackup->follow(backupAgendado);

    setMinimumSize(800, 500);
    // The whole screen also where no window manager honours the maximised state.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
}

void TFMenu::criarMenu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    auto menu = [this](const char *name, const QString &caption) {
        QMenu *m = MainMenu1->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    // `handler` is a member function connected to the action's `triggered`. An empty `janela`
    // leaves the entry out of `m_targets`, so `habilitar` never disables it.
    auto entry = [this](QMenu *m, const char *name, const QString &caption, const QKeySequence &key,
                         const QString &picture, auto handler, const QString &janela) {
        QAction *a = m->addAction(Pictures::icon(QStringLiteral("menu/") + picture), caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, handler);
        if (!janela.isEmpty())
            m_targets.push_back({a, janela});
        return a;
    };
    const QKeySequence none;
    const QString produtos = QStringLiteral("TFProdutos"), filtro = QStringLiteral("TFFiltroMovimentacoes");

    Cadastros1 = menu("Cadastros1", QStringLiteral("Cadastros"));
    Produtos1 = entry(Cadastros1, "Produtos1", QStringLiteral("Produtos"), Qt::Key_F1, QStringLiteral("produtos.png"),
                      &TFMenu::btnProdutosClick, produtos);
    Grupos1 = entry(Cadastros1, "Grupos1", QStringLiteral("Grupos"), Qt::Key_F2, QStringLiteral("grupos.png"),
                    &TFMenu::Grupos1Click, QStringLiteral("TFGrupo"));
    Subgrupos1 = entry(Cadastros1, "Subgrupos1", QStringLiteral("Subgrupos"), Qt::Key_F3,
                       QStringLiteral("subgrupos.png"), &TFMenu::Subgrupos1Click, QStringLiteral("TFSubGrupo"));
    Cadastros1->addSeparator();
    Fornecedores1 = entry(Cadastros1, "Fornecedores1", QStringLiteral("Fornecedores"), Qt::Key_F5,
                          QStringLiteral("fornecedores.png"), &TFMenu::btnFornecedoresClick,
                          QStringLiteral("TFFornecedor"));
    Contatos1 = entry(Cadastros1, "Contatos1", QStringLiteral("Clientes"), Qt::Key_F6, QStringLiteral("clientes.png"),
                      &TFMenu::btnContatoClick, QStringLiteral("TFCliente"));
    Cadastros1->addSeparator();
    Empresa1 = entry(Cadastros1, "Empresa1", QStringLiteral("Empresa"), Qt::Key_F7, QStringLiteral("empresa.png"),
                     &TFMenu::Empresa1Click, QStringLiteral("TFEmpresa"));
    CentrodeCustos1 = entry(Cadastros1, "CentrodeCustos1", QStringLiteral("Centro de Custos"), Qt::Key_F8,
                            QStringLiteral("centro.png"), &TFMenu::CentrodeCustos1Click,
                            QStringLiteral("TFCentroCusto"));

    Movimentaes1 = menu("Movimentaes1", QStringLiteral("Movimentações"));
    EntradadeProdutos1 = entry(Movimentaes1, "EntradadeProdutos1", QStringLiteral("Entrada de Produtos"),
                               QKeySequence(Qt::CTRL | Qt::Key_E), QStringLiteral("entrada.png"),
                               &TFMenu::btnEntradasClick, QStringLiteral("TFEntrada"));
    SadadeProdutos1 = entry(Movimentaes1, "SadadeProdutos1", QStringLiteral("Saída de Produtos"),
                            QKeySequence(Qt::CTRL | Qt::Key_S), QStringLiteral("saida.png"), &TFMenu::btnSaidasClick,
                            QStringLiteral("TFSaida"));
    Movimentaes1->addSeparator();
    ConsultadeEntradas1 = entry(Movimentaes1, "ConsultadeEntradas1", QStringLiteral("Consulta de Entradas"),
                                QKeySequence(Qt::CTRL | Qt::Key_N), QStringLiteral("consulta.png"),
                                &TFMenu::ConsultadeEntradas1Click, QStringLiteral("TFConsultaMovimentacoes"));
    ConsultadeSadas1 = entry(Movimentaes1, "ConsultadeSadas1", QStringLiteral("Consulta de Saídas"),
                             QKeySequence(Qt::CTRL | Qt::Key_A), QStringLiteral("consulta.png"),
                             &TFMenu::ConsultadeSadas1Click, QStringLiteral("TFConsultaMovimentacoes"));

    const QString rel = QStringLiteral("relatorio.png");
    auto shift = [](Qt::Key k) { return QKeySequence(Qt::SHIFT | k); };
    Relatrios1 = menu("Relatrios1", QStringLiteral("Relatórios"));
    RelatriodeMovimentaes1 = entry(Relatrios1, "RelatriodeMovimentaes1", QStringLiteral("Relatório de Movimentações"),
                                   shift(Qt::Key_M), rel, &TFMenu::RelatriodeMovimentaes1Click, filtro);
    RelatriodeEstoqueSimples1 = entry(Relatrios1, "RelatriodeEstoqueSimples1",
                                      QStringLiteral("Relatório de Estoque Simples"), none, rel,
                                      &TFMenu::RelatriodeEstoqueSimples1Click, QStringLiteral("TFFiltroEstoqueSimples"));
    RelatriodeEstoque1 = entry(Relatrios1, "RelatriodeEstoque1", QStringLiteral("Relatório de Estoque Detalhado"),
                               shift(Qt::Key_Q), rel, &TFMenu::btnRelatorioEstoqueClick,
                               QStringLiteral("TFFiltroEstoque"));
    // The charts entry shows the key Shift+M, but the key belongs to the movement report
    // above it (the first entry holding it); two holders would make Qt ignore the key.
    GrficosdeMovimentaeseEstoque1 = entry(
        Relatrios1, "GrficosdeMovimentaeseEstoque1",
        QStringLiteral("Gráficos de Movimentações e Estoque\t") + shift(Qt::Key_M).toString(QKeySequence::NativeText),
        none, QStringLiteral("graficos.png"), &TFMenu::GrficosdeMovimentaeseEstoque1Click,
        QStringLiteral("TFGraficos"));
    Relatrios1->addSeparator();
    RelatriodeEntradas1 = entry(Relatrios1, "RelatriodeEntradas1", QStringLiteral("Relatório de Entradas"),
                                shift(Qt::Key_E), rel, &TFMenu::RelatriodeEntradas1Click, filtro);
    RelatriodeSadas1 = entry(Relatrios1, "RelatriodeSadas1", QStringLiteral("Relatório de Saídas"), shift(Qt::Key_S),
                             rel, &TFMenu::RelatriodeSadas1Click, filtro);
    Relatrios1->addSeparator();
    RelatriodeClientes1 = entry(Relatrios1, "RelatriodeClientes1", QStringLiteral("Relatório de Clientes"),
                                shift(Qt::Key_C), rel, &TFMenu::RelatriodeClientes1Click, filtro);
    RelatriodeFornecedores1 = entry(Relatrios1, "RelatriodeFornecedores1", QStringLiteral("Relatório de Fornecedores"),
                                    shift(Qt::Key_F), rel, &TFMenu::RelatriodeFornecedores1Click, filtro);
    Relatrios1->addSeparator();
    RelatriodeProdutos2 = entry(Relatrios1, "RelatriodeProdutos2", QStringLiteral("Relatório de Produtos"),
                                shift(Qt::Key_P), rel, &TFMenu::RelatriodeProdutos2Click, filtro);
    RelatriodeGrupos2 = entry(Relatrios1, "RelatriodeGrupos2", QStringLiteral("Relatório de Grupos"), shift(Qt::Key_G),
                              rel, &TFMenu::RelatriodeGrupos2Click, filtro);
    RelatriodeSubgrupos1 = entry(Relatrios1, "RelatriodeSubgrupos1", QStringLiteral("Relatório de Subgrupos"),
                                 shift(Qt::Key_U), rel, &TFMenu::RelatriodeSubgrupos1Click, filtro);
    Relatrios1->addSeparator();
    RelatriodeCentrodeCustos1 = entry(Relatrios1, "RelatriodeCentrodeCustos1",
                                      QStringLiteral("Relatório de Centro de Custos"), shift(Qt::Key_N), rel,
                                      &TFMenu::RelatriodeCentrodeCustos1Click, QStringLiteral("TFFiltroCentroCusto"));

    Sistema1 = menu("Sistema1", QStringLiteral("Sistema"));
    Sobre1 = entry(Sistema1, "Sobre1", QStringLiteral("Sobre"), none, QStringLiteral("sobre.png"),
                   &TFMenu::Sobre1Click, QStringLiteral("TFSobre"));
    Usurios1 = entry(Sistema1, "Usurios1", QStringLiteral("Usuários"), none, QStringLiteral("usuarios.png"),
                     &TFMenu::Usurios1Click, QStringLiteral("TFUsuarios"));
    VerificarEstoque1 = entry(Sistema1, "VerificarEstoque1", QStringLiteral("Verificar Estoque"), none,
                              QStringLiteral("consulta.png"), &TFMenu::VerificarEstoque1Click,
                              QStringLiteral("TFVerificarEstoque"));
    Sistema1->addSeparator();
    TrocarUsuario1 = entry(Sistema1, "TrocarUsuario1", QStringLiteral("Trocar Usuário"), none,
                           QStringLiteral("usuarios.png"), &TFMenu::TrocarUsuario1Click, QString());

    Configuraes1 = menu("Configuraes1", QStringLiteral("Configurações"));
    BancodeDados1 = entry(Configuraes1, "BancodeDados1", QStringLiteral("Banco de Dados"), none,
                          QStringLiteral("banco.png"), &TFMenu::BancodeDados1Click, QStringLiteral("TFBancoDeDados"));
    RealizarRestaurarBackup1 = entry(Configuraes1, "RealizarRestaurarBackup1",
                                     QStringLiteral("Realizar/Restaurar Backup"), none, QStringLiteral("backup.png"),
                                     &TFMenu::RealizarRestaurarBackup1Click, QStringLiteral("TFBackup"));

    // Sair sits directly on the menu bar as an action, with no menu, picture or shortcut.
    Sair1 = MainMenu1->addAction(QStringLiteral("Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    connect(Sair1, &QAction::triggered, this, &TFMenu::Sair1Click);
}

void TFMenu::criarBotoes()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    static_cast<QFrame *>(Panel1)->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(2);
    // Same pattern as the menu's `entry`: the handler is connected to `clicked`, and an empty
    // `janela` keeps the button out of `habilitar`.
    auto button = [&](const char *name, const QString &caption, const QString &picture, auto handler,
                      const QString &janela) {
        auto *b = new ToolBarButton(QString::fromLatin1(name), caption, picture, Panel1);
        connect(b, &QToolButton::clicked, this, handler);
        row->addWidget(b);
        if (!janela.isEmpty())
            m_targets.push_back({b, janela});
        return b;
    };
    btnProdutos = button("btnProdutos", QStringLiteral("Produtos"), QStringLiteral("produtos.png"),
                         &TFMenu::btnProdutosClick, QStringLiteral("TFProdutos"));
    btnContato = button("btnContato", QStringLiteral("Clientes"), QStringLiteral("clientes.png"),
                        &TFMenu::btnContatoClick, QStringLiteral("TFCliente"));
    btnFornecedores = button("btnFornecedores", QStringLiteral("Fornecedores"), QStringLiteral("fornecedores.png"),
                             &TFMenu::btnFornecedoresClick, QStringLiteral("TFFornecedor"));
    btnEntradas = button("btnEntradas", QStringLiteral("Entrada de Produtos"), QStringLiteral("entrada.png"),
                         &TFMenu::btnEntradasClick, QStringLiteral("TFEntrada"));
    btnSaidas = button("btnSaidas", QStringLiteral("Saída de Produtos"), QStringLiteral("saida.png"),
                       &TFMenu::btnSaidasClick, QStringLiteral("TFSaida"));
    btnRelatorioEstoque = button("btnRelatorioEstoque", QStringLiteral("Relatório Estoque"),
                                 QStringLiteral("relatorio.png"), &TFMenu::btnRelatorioEstoqueClick,
                                 QStringLiteral("TFFiltroEstoque"));
    // The update check is not a window: always enabled.
    btnAtualizar = button("btnAtualizar", QStringLiteral("Baixar Atualização"), QStringLiteral("atualizar.png"),
                          &TFMenu::btnAtualizarClick, QString());
    row->addStretch();
}

void TFMenu::criarRodape()
{
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    static_cast<QFrame *>(Panel2)->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(Panel2);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    txtBackup = new BackupStatus(Panel2);
    row->addWidget(txtBackup, 1);
    txtEstoqueMinimo = new LowStockAlert(Panel2);
    row->addWidget(txtEstoqueMinimo);
    row->addStretch();
    auto panel = [&](const char *name) {
        auto *f = new QFrame(Panel2);
        f->setObjectName(QString::fromLatin1(name));
        f->setFrameShape(QFrame::Panel);
        f->setFrameShadow(QFrame::Sunken);
        f->setMinimumWidth(110);
        row->addWidget(f);
        return f;
    };
    Panel5 = panel("Panel5");
    txtUsuario = statusText(QStringLiteral("txtUsuario"), QString(), Panel5);
    Panel4 = panel("Panel4");
    txtData = statusText(QStringLiteral("txtData"), QStringLiteral("Data"), Panel4);
    Panel3 = panel("Panel3");
    txtHorario = statusText(QStringLiteral("txtHorario"), QStringLiteral("Horário"), Panel3);
}

void TFMenu::habilitar()
{
    for (const Target &t : m_targets) {
        // Actions and buttons are told apart by `qobject_cast`, since `m_targets` holds both as
        // plain QObject pointers.
        const bool on = hasWindowFactory(t.janela);
        if (auto *a = qobject_cast<QAction *>(t.control))
            a->setEnabled(on);
        else if (auto *w = qobject_cast<QWidget *>(t.control))
            w->setEnabled(on);
    }
}

// ---------------------------------------------------------------- showing and timers

void TFMenu::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFMenu::FormShow()
{
    // Cleared on every show, so after a return from Trocar Usuário the flag reads false until that
    // entry is chosen again.
    m_trocaDeUsuario = false;
    txtUsuario->setText(QStringLiteral("Usuário: ") + Session::instance().currentLogin.toUpper());

    DM->TBEMPRESA->open(); // the reports read the company from it

    TableCache *config = DM->TBCONFIG;
    // Closed and opened again so the backup settings are read as stored now, including changes
    // saved by another window.
    config->close();
    config->open();
    // Stopped first, so an old period never survives a change of interval or a switch away from
    // "SIM".
    TimerBackup->stop();
    if (config->fieldByName(QStringLiteral("BACKUP_AUTOMATICO"))->asString() == QLatin1String("SIM")) {
        // A period of 0 minutes never fires (a zero Qt timer would fire without pause).
        const qint64 ms = qint64(config->fieldByName(QStringLiteral("INTERVALO_BACKUP"))->asInteger()) * 60000;
        if (ms > 0)
            TimerBackup->start(int(std::min<qint64>(ms, INT_MAX)));
    }

    // Fills the date and time now instead of leaving the placeholder texts until the first tick.
    Timer1Timer();

    // A newer program records its version on its first start (see InstalledVersion).
    if (InstalledVersion::registrar(DM->SQLConnection1, ProgramVersion::current()))
        DM->TBVERSAO->close();
    DM->TBVERSAO->open();
    setWindowTitle(QStringLiteral("Tarvelo ") + DM->TBVERSAO->fieldByName(QStringLiteral("VERSAO"))->asString());

    txtEstoqueMinimo->atualizar(); // after login: what needs reordering
}

void TFMenu::Timer1Timer()
{
    // Read once, so the date and the time come from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    txtData->setText(now.date().toString(QStringLiteral("dd/MM/yyyy")));
    txtHorario->setText(Formats::time(now.time()));
}

// The scheduled backup: the settings' database file is copied to the settings' backup
// file on a thread of its own, so the windows never wait; a tick while a copy is still
// running is skipped. The status bar shows how it went; a failed copy is tried again at
// the next tick.
void TFMenu::TimerBackupTimer()
{
    TableCache *config = DM->TBCONFIG;
    config->close();
    config->open();
    // The paths are read at every tick, so a change to the database or backup location takes
    // effect at the next copy.
    backupAgendado->start(config->fieldByName(QStringLiteral("LOCAL_BANCO_DADOS"))->asString(),
                          config->fieldByName(QStringLiteral("LOCAL_BACKUP_BANCO"))->asString(),
                          AppSettings::databasePassword());
}

void TFMenu::closeEvent(QCloseEvent *event)
{
    // Every way out ends here: Sair, the window's close button and the update hand-over all close
    // this window, and that quits the application.
    QMainWindow::closeEvent(event);
    emit programEndRequested();
    QCoreApplication::quit();
}

// ---------------------------------------------------------------- opening windows

void TFMenu::abrir(const QString &janela, const std::function<void(QWidget *)> &preparar)
{
    // A name with no factory opens nothing.
    auto it = factories().find(janela);
    if (it == factories().end())
        return; // its entry is disabled; a key or a direct call does nothing either
    // A QPointer becomes null if the window is destroyed, so a factory that returns null and a
    // window deleted while it was shown are both handled without touching freed memory.
    QPointer<QWidget> window = it->second(this);
    if (!window)
        return;
    // The caller's preset runs on the new window before it is shown, so the window opens already
    // set up.
    if (preparar)
        preparar(window);
    Dialogs::instance().showModal(window);
    // Nothing reads a closed window again; keeping each one until the end of the run
    // would only grow the memory with every opening.
    if (window)
        window->deleteLater();
}

void TFMenu::btnProdutosClick()
{
    // Both Session flags are cleared before the window is created, so it does not inherit a value
    // left by an earlier opening.
    Session::instance().pickMode = false;
    Session::instance().productPick = false;
    abrir(QStringLiteral("TFProdutos"));
}

void TFMenu::btnContatoClick()
{
    Session::instance().pickMode = false;
    abrir(QStringLiteral("TFCliente"));
}

void TFMenu::btnFornecedoresClick()
{
    Session::instance().pickMode = false;
    abrir(QStringLiteral("TFFornecedor"));
}

void TFMenu::Grupos1Click()
{
    Session::instance().pickMode = false;
    abrir(QStringLiteral("TFGrupo"));
}

void TFMenu::Subgrupos1Click()
{
    Session::instance().pickMode = false;
    abrir(QStringLiteral("TFSubGrupo"));
}

void TFMenu::Empresa1Click() { abrir(QStringLiteral("TFEmpresa")); }
void TFMenu::CentrodeCustos1Click() { abrir(QStringLiteral("TFCentroCusto")); }

void TFMenu::abrirMovimentacao(const QString &tipo, const QString &janela)
{
    // Checked here as well as in `abrir`, so nothing is done for a window that has no factory.
    if (!hasWindowFactory(janela))
        return;
    // The window walks the movements of its own type in the database; the movement
    // cache is never filled with the whole history.
    Q_UNUSED(tipo)
    abrir(janela);
}

void TFMenu::btnEntradasClick() { abrirMovimentacao(QStringLiteral("ENTRADA"), QStringLiteral("TFEntrada")); }
void TFMenu::btnSaidasClick() { abrirMovimentacao(QStringLiteral("SAIDA"), QStringLiteral("TFSaida")); }

void TFMenu::abrirConsulta(bool entradas)
{
    const QString janela = QStringLiteral("TFConsultaMovimentacoes");
    if (!hasWindowFactory(janela))
        return;
    // Set before the window is created, since the shared consultation window reads it to choose
    // between entries and exits.
    Session::instance().queryType = entradas ? Session::QueryType::Entries : Session::QueryType::Exits;
    abrir(janela);
    // Leave the products cache on the product of the movement last looked at.
    TableCache *mov = DM->TBMOVIMENTACAO, *produtos = DM->TBPRODUTOS;
    // `recNo() >= 0` means the movement cache has a current record whose PRODUTO can be looked up
    // in the products cache.
    if (mov->isActive() && produtos->isActive() && mov->recNo() >= 0)
        produtos->locate(QStringLiteral("CODIGO"), mov->fieldByName(QStringLiteral("PRODUTO"))->value());
}

void TFMenu::ConsultadeEntradas1Click() { abrirConsulta(true); }
void TFMenu::ConsultadeSadas1Click() { abrirConsulta(false); }

void TFMenu::abrirFiltroMovimentacoes(const QString &titulo, int relatorio, int filtro)
{
    // The preset captures the arguments by reference, which works because `abrir` calls it before
    // returning.
    abrir(QStringLiteral("TFFiltroMovimentacoes"), [&](QWidget *w) {
        w->setWindowTitle(titulo);
        // The filter window's option groups take their preset through "itemIndex".
        const std::pair<const char *, int> presets[] = {{"RGRelatorio", relatorio}, {"RGFiltro", filtro}};
        // An index below zero leaves that option group as the window set it. A group the window
        // does not have is skipped, and any child with an "itemIndex" property takes the value.
        for (const auto &[name, index] : presets)
            if (index >= 0)
                if (QObject *group = w->findChild<QObject *>(QString::fromLatin1(name)))
                    group->setProperty("itemIndex", index);
    });
}

void TFMenu::RelatriodeMovimentaes1Click()
{
    abrirFiltroMovimentacoes(QStringLiteral("Relatório de Movimentações no Estoque"));
}
void TFMenu::RelatriodeEntradas1Click() { abrirFiltroMovimentacoes(QStringLiteral("Relatório de Entradas"), 0, 7); }
void TFMenu::RelatriodeSadas1Click() { abrirFiltroMovimentacoes(QStringLiteral("Relatório de Saídas"), 1, 7); }
void TFMenu::RelatriodeClientes1Click() { abrirFiltroMovimentacoes(QStringLiteral("Relatório de Clientes"), 1, 4); }
void TFMenu::RelatriodeFornecedores1Click()
{
    abrirFiltroMovimentacoes(QStringLiteral("Relatório de Fornecedores"), 0, 3);
}
void TFMenu::RelatriodeProdutos2Click() { abrirFiltroMovimentacoes(QStringLiteral("Relatório de Produtos"), 2, 0); }
void TFMenu::RelatriodeGrupos2Click() { abrirFiltroMovimentacoes(QStringLiteral("Relatório de Grupos"), 2, 1); }
void TFMenu::RelatriodeSubgrupos1Click() { abrirFiltroMovimentacoes(QStringLiteral("Relatório de Subgrupos"), 2, 2); }

void TFMenu::RelatriodeEstoqueSimples1Click() { abrir(QStringLiteral("TFFiltroEstoqueSimples")); }
void TFMenu::btnRelatorioEstoqueClick() { abrir(QStringLiteral("TFFiltroEstoque")); }
void TFMenu::GrficosdeMovimentaeseEstoque1Click() { abrir(QStringLiteral("TFGraficos")); }
void TFMenu::RelatriodeCentrodeCustos1Click() { abrir(QStringLiteral("TFFiltroCentroCusto")); }

void TFMenu::btnAtualizarClick()
{
    // One check at a time: the window keeps working while the version text downloads.
    btnAtualizar->setEnabled(false);
    // The button stays disabled while the check runs, so a second click cannot start another; the
    // result says whether the updater took over.
    const bool handedOver = UpdateCheck(DownloadFile1, this).executar();
    btnAtualizar->setEnabled(true);
    if (handedOver)
        close(); // the updater replaces this program and starts it again
}

void TFMenu::Sobre1Click() { abrir(QStringLiteral("TFSobre")); }

bool TFMenu::administrador()
{
    TableCache *usuarios = DM->TBUSUARIO;
    // Reopened so a change to the user's type made since the login is taken into account.
    usuarios->close();
    usuarios->open();
    // A login missing from the table is refused without any message; only a non-administrator is
    // told why.
    if (!usuarios->locate(QStringLiteral("LOGIN"), Session::instance().currentLogin.toUpper()))
        return false;
    if (usuarios->fieldByName(QStringLiteral("TIPO"))->asString() != QLatin1String("ADMINISTRADOR")) {
        Dialogs::instance().information(
            this,
            QStringLiteral("Você não possui previlégios de administrador do sistema, portanto não pode acessar esta área!"));
        return false;
    }
    return true;
}

void TFMenu::Usurios1Click()
{
    if (administrador())
        abrir(QStringLiteral("TFUsuarios"));
}

void TFMenu::VerificarEstoque1Click()
{
    // Checked before `administrador` so no privilege message is shown for a window that cannot
    // open anyway.
    if (!hasWindowFactory(QStringLiteral("TFVerificarEstoque")))
        return;
    if (administrador())
        abrir(QStringLiteral("TFVerificarEstoque"));
    // Runs whether or not the window opened, so the alert always reflects the stock as it is now.
    txtEstoqueMinimo->atualizar(); // a correction may have moved products across their minimum
}

// Back to the login window without ending the program. Any window still open over this
// one is closed first; closing a register cancels its edit, as Cancelar does.
void TFMenu::TrocarUsuario1Click()
{
    const QList<QWidget *> owned = findChildren<QWidget *>();
    // Qt lists each child before its own children, so walking the list backwards closes nested
    // windows before the windows that own them.
    for (auto it = owned.crbegin(); it != owned.crend(); ++it) // the innermost first
        if ((*it)->isWindow() && (*it)->isVisible())
            (*it)->close();
    // Read by the login window through `trocaDeUsuario()` once its modal showing of this window
    // ends.
    m_trocaDeUsuario = true;
    // Hidden, not closed: closing would quit the application through `closeEvent`.
    hide(); // the login window, which showed this one, goes on from there
}

void TFMenu::BancodeDados1Click() { abrir(QStringLiteral("TFBancoDeDados")); }
void TFMenu::RealizarRestaurarBackup1Click() { abrir(QStringLiteral("TFBackup")); }
// Goes through `closeEvent`, which emits `programEndRequested` and quits the application.
void TFMenu::Sair1Click() { close(); }
