/*
 * Builds the database settings window and fills it from the settings row, both on construction and
 * on each show made by the program. On confirmation it checks the interval, asks once, writes all
 * four values into that row and ends the program. Nothing is written until Confirmar is pressed;
 * Cancelar only closes the window.
 */
#include "UBancoDeDados.h"
#include "Dialogs.h"
#include "Formats.h"
#include "MaintenanceWidgets.h"
#include "UDM.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
const QString kFilter = QStringLiteral("Banco de dados Firebird (*.GDB *.gdb *.FDB *.fdb);;Todos os arquivos (*)");
}

TFBancoDeDados::TFBancoDeDados(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("FBancoDeDados"));
    setWindowTitle(QStringLiteral("Configurações do Banco de Dados"));

    Label1 = new QLabel(QStringLiteral("Localização do Banco de Dados"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtBancoDeDados = MaintenanceWidgets::pathEdit("txtBancoDeDados", this);
    btnBuscar1 = MaintenanceWidgets::openButton("btnBuscar1", this);
    Label2 = new QLabel(QStringLiteral("Localização do Backup do Banco de Dados"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    txtBackupBanco = MaintenanceWidgets::pathEdit("txtBackupBanco", this);
    btnBuscar2 = MaintenanceWidgets::openButton("btnBuscar2", this);
    CheckBox1 = new QCheckBox(QStringLiteral("Realizar Backup Automaticamente"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Label3 = new QLabel(QStringLiteral("Realizar Backup a cada "), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    txtMinutos = new QLineEdit(this);
    txtMinutos->setObjectName(QStringLiteral("txtMinutos"));
    txtMinutos->setFixedWidth(70);
    txtMinutos->setAlignment(Qt::AlignRight);
    Label4 = new QLabel(QStringLiteral(" minutos."), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar Alterações"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar Alterações"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    // Column 0 holds the labels and edits and column 1 the open buttons; each label spans both
    // columns, and row 2 is an 8-pixel gap.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(txtBancoDeDados, 1, 0);
    grid->addWidget(btnBuscar1, 1, 1);
    grid->addItem(new QSpacerItem(0, 8), 2, 0);
    grid->addWidget(Label2, 3, 0, 1, 2);
    grid->addWidget(txtBackupBanco, 4, 0);
    grid->addWidget(btnBuscar2, 4, 1);
    auto *minutes = new QHBoxLayout;
    minutes->setSpacing(0);
    minutes->addWidget(Label3);
    minutes->addWidget(txtMinutos);
    minutes->addWidget(Label4);
    minutes->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnConfirmar);
    buttons->addWidget(btnCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addLayout(grid);
    layout->addSpacing(10);
    layout->addWidget(CheckBox1);
    layout->addLayout(minutes);
    layout->addStretch();
    layout->addLayout(buttons);
    // The path edits are disabled and left out; the interval edit is the only field typed into.
    setTabOrder(btnBuscar1, btnBuscar2);
    setTabOrder(btnBuscar2, CheckBox1);
    setTabOrder(CheckBox1, txtMinutos);
    setTabOrder(txtMinutos, btnConfirmar);
    setTabOrder(btnConfirmar, btnCancelar);

    connect(btnBuscar1, &QToolButton::clicked, this, &TFBancoDeDados::btnBuscar1Click);
    connect(btnBuscar2, &QToolButton::clicked, this, &TFBancoDeDados::btnBuscar2Click);
    connect(btnConfirmar, &QPushButton::clicked, this, &TFBancoDeDados::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFBancoDeDados::btnCancelarClick);

    setFixedSize(412, 286);
    // Filled already at construction, so the fields hold values even before the window is shown.
    FormCreate();
}

void TFBancoDeDados::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, so only a show by the program reloads the
    // fields, discarding unsaved edits.
    if (!event->spontaneous())
        FormShow();
}

void TFBancoDeDados::FormCreate() { carregar(); }
void TFBancoDeDados::FormShow() { carregar(); }

void TFBancoDeDados::carregar()
{
    TableCache *config = DM->TBCONFIG;
    // Closing and reopening rereads the row, so a value stored since the last load is seen.
    config->close();
    config->open();
    txtBancoDeDados->setText(config->fieldByName(QStringLiteral("LOCAL_BANCO_DADOS"))->asString());
    txtBackupBanco->setText(config->fieldByName(QStringLiteral("LOCAL_BACKUP_BANCO"))->asString());
    // Only the exact text "SIM" checks the box; "sim" or an empty field leaves it unchecked.
    CheckBox1->setChecked(config->fieldByName(QStringLiteral("BACKUP_AUTOMATICO"))->asString() == QLatin1String("SIM"));
    Field *minutos = config->fieldByName(QStringLiteral("INTERVALO_BACKUP"));
    // A null interval shows an empty field rather than 0.
    txtMinutos->setText(minutos->isNull() ? QString() : QString::number(minutos->asInteger()));
}

void TFBancoDeDados::btnBuscar1Click()
{
    // An open dialog, so only an existing file can be chosen as the database.
    const QString file = Dialogs::instance().openFileName(this, QStringLiteral("Localização do Banco de Dados"), kFilter);
    if (!file.isEmpty())
        txtBancoDeDados->setText(file);
}

void TFBancoDeDados::btnBuscar2Click()
{
    // A save dialog, since the backup file may not exist yet; it proposes "TARVELO.GDB".
    const QString file = Dialogs::instance().saveFileName(
        this, QStringLiteral("Localização do Backup do Banco de Dados"), kFilter, QStringLiteral("TARVELO.GDB"));
    if (!file.isEmpty())
        txtBackupBanco->setText(file);
}

void TFBancoDeDados::btnConfirmarClick()
{
    // Checked before anything is asked or stored: a bad interval would otherwise stop
    // the scheduled backup without a word.
    const Formats::TypedNumber typed = Formats::readNumber(txtMinutos->text());
    bool whole = false;
    // whole stays false when readNumber() refuses the text or its plain form is not an integer, so
    // either case fails the check below.
    const int minutos = typed.ok ? typed.plain.toInt(&whole) : 0;
    // For example "30" is accepted; "10081" is a whole number above kMaxMinutes and is refused, as
    // is "-5"; 0 passes the check.
    if (!whole || minutos < 0 || minutos > kMaxMinutes) {
        Dialogs::instance().information(
            this, QStringLiteral("Informe o intervalo do backup em minutos: um número inteiro de 0 a %1.").arg(kMaxMinutes));
        txtMinutos->setFocus();
        return;
    }
    // Asked only after the interval has passed its check; answering no stores nothing.
    if (!Dialogs::instance().question(
            this, QStringLiteral("Você realmente deseja salvar estas alterações na configuração do banco de dados?\n\n"
                                 "ATENÇÃO:ESTAS ALTERAÇÕES IMPLICARÃO EM MUDANÇAS NA ESTRUTURA DO SISTEMA!")))
        return;

    TableCache *config = DM->TBCONFIG;
    config->close();
    config->open();
    // An empty table gets a new row with CODIGO 1; otherwise the row the table stands on is
    // edited.
    if (config->isEmpty()) {
        config->insert();
        config->fieldByName(QStringLiteral("CODIGO"))->setValue(1);
    } else {
        config->edit();
    }
    config->fieldByName(QStringLiteral("LOCAL_BANCO_DADOS"))->setValue(txtBancoDeDados->text());
    config->fieldByName(QStringLiteral("LOCAL_BACKUP_BANCO"))->setValue(txtBackupBanco->text());
    config->fieldByName(QStringLiteral("BACKUP_AUTOMATICO"))
        ->setValue(CheckBox1->isChecked() ? QStringLiteral("SIM") : QStringLiteral("NAO"));
    // The checked integer is stored, not the typed text.
    config->fieldByName(QStringLiteral("INTERVALO_BACKUP"))->setValue(minutos);
    config->post();
    config->applyUpdates(0);

    Dialogs::instance().information(this, QStringLiteral("Alterações realizadas, o sistema será fechado para que as "
                                                         "novas alterações sejam aplicadas, abra-o novamente em seguida."));
    // The signal comes before the window closes and the application quits, so a watcher sees it
    // first; the saved values take effect at the next start.
    emit programEndRequested();
    MaintenanceWidgets::endProgram(this);
}

// Closing writes nothing; the next show made by the program reloads the stored values.
void TFBancoDeDados::btnCancelarClick() { close(); }
