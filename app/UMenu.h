#pragma once
#include <QMainWindow>
#include <functional>

class BackupStatus;
class LowStockAlert;
class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class TDownloadFile;
class ScheduledBackup;

// The main window: menu bar, tool bar, background picture and a status bar with the date
// and time. Every other window is reached from here, created on demand and shown modally.
class TFMenu : public QMainWindow {
    Q_OBJECT
public:
    explicit TFMenu(QWidget *parent = nullptr);

    // How the window behind an entry is made, by its class name ("TFGrupo"). An entry
    // whose window has no factory yet stays visible and disabled. The factory gets the
    // main window as owner.
    using WindowFactory = std::function<QWidget *(QWidget *owner)>;
    static void setWindowFactory(const QString &className, WindowFactory factory);
    static bool hasWindowFactory(const QString &className);

    QMenuBar *MainMenu1;
    QMenu *Cadastros1, *Movimentaes1, *Relatrios1, *Sistema1, *Configuraes1;
    QAction *Produtos1, *Grupos1, *Subgrupos1, *Fornecedores1, *Contatos1, *Empresa1, *CentrodeCustos1;
    QAction *EntradadeProdutos1, *SadadeProdutos1, *ConsultadeEntradas1, *ConsultadeSadas1;
    QAction *RelatriodeMovimentaes1, *RelatriodeEstoqueSimples1, *RelatriodeEstoque1,
        *GrficosdeMovimentaeseEstoque1, *RelatriodeEntradas1, *RelatriodeSadas1, *RelatriodeClientes1,
        *RelatriodeFornecedores1, *RelatriodeProdutos2, *RelatriodeGrupos2, *RelatriodeSubgrupos1,
        *RelatriodeCentrodeCustos1;
    QAction *Sobre1, *Usurios1, *BancodeDados1, *RealizarRestaurarBackup1, *Sair1;
    QAction *VerificarEstoque1; // Sistema: stock self-check, administrators only
    QAction *TrocarUsuario1;    // Sistema: back to the login window, the program goes on

    QWidget *Panel1;
    QToolButton *btnProdutos, *btnContato, *btnFornecedores, *btnEntradas, *btnSaidas, *btnRelatorioEstoque,
        *btnAtualizar;
    QWidget *Image1;
    QWidget *Panel2, *Panel3, *Panel4, *Panel5;
    QLabel *txtData, *txtHorario;
    QLabel *txtUsuario; // status bar: who is logged in
    QTimer *Timer1, *TimerBackup;
    TDownloadFile *DownloadFile1;
    ScheduledBackup *backupAgendado; // runs the copies TimerBackup asks for
    BackupStatus *txtBackup;          // status bar: how the last scheduled backup went
    LowStockAlert *txtEstoqueMinimo;  // status bar: products below their minimum stock

public slots:
    void FormShow();
    void Timer1Timer();
    void TimerBackupTimer();

    void btnProdutosClick();
    void btnContatoClick();
    void btnFornecedoresClick();
    void btnEntradasClick();
    void btnSaidasClick();
    void btnRelatorioEstoqueClick();
    void btnAtualizarClick();

    void Grupos1Click();
    void Subgrupos1Click();
    void Empresa1Click();
    void CentrodeCustos1Click();
    void ConsultadeEntradas1Click();
    void ConsultadeSadas1Click();
    void RelatriodeMovimentaes1Click();
    void RelatriodeEstoqueSimples1Click();
    void GrficosdeMovimentaeseEstoque1Click();
    void RelatriodeEntradas1Click();
    void RelatriodeSadas1Click();
    void RelatriodeClientes1Click();
    void RelatriodeFornecedores1Click();
    void RelatriodeProdutos2Click();
    void RelatriodeGrupos2Click();
    void RelatriodeSubgrupos1Click();
    void RelatriodeCentrodeCustos1Click();
    void Sobre1Click();
    void Usurios1Click();
    void VerificarEstoque1Click();
    void TrocarUsuario1Click();
    void BancodeDados1Click();
    void RealizarRestaurarBackup1Click();
    void Sair1Click();

public:
    // The window was hidden by "Trocar Usuário": the login window takes over again.
    bool trocaDeUsuario() const { return m_trocaDeUsuario; }

signals:
    // Closing this window asks the application to end; tests watch this.
    void programEndRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void criarMenu();
    void criarBotoes();
    void criarRodape();
    void habilitar();
    // True for an administrator; a plain user is told the area is not theirs, a login
    // that no longer exists gets no reaction.
    bool administrador();
    // The one way every entry opens its window: create it owned by this window, let
    // `preparar` preset it, show it modally, release it once closed.
    void abrir(const QString &janela, const std::function<void(QWidget *)> &preparar = {});
    void abrirConsulta(bool entradas);
    void abrirMovimentacao(const QString &tipo, const QString &janela);
    // The movement report filter window with its title and, when not negative, the
    // preset choices of its "Relatório de" and "Filtrar por" groups.
    void abrirFiltroMovimentacoes(const QString &titulo, int relatorio = -1, int filtro = -1);

    struct Target {
        QObject *control;
        QString janela;
    };
    std::vector<Target> m_targets;
    bool m_trocaDeUsuario = false;
};
