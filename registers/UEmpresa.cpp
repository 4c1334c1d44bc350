#include "UEmpresa.h"
#include "DBEdit.h"
#include "DBImage.h"
#include "DataError.h"
#include "Dialogs.h"
#include "ImageFile.h"
#include "TableCache.h"
#include "UDM.h"
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TFEmpresa::TFEmpresa(QWidget *parent) : RegisterWindow(parent, DM->TBEMPRESA, DM->DSEMPRESA)
{
    setWindowTitle(QStringLiteral("Cadastro de Empresa"));
    setWindowSize(672, 564, 13);
    moveLegendToPanel();
    moveNavigatorBelowFields();

    auto *form = new QGridLayout(fieldsArea());
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(2);
    int row = 0;
    // One labelled edit per line; narrow fields share a line.
    auto edit = [&](const char *name, const QString &caption, const char *column, int gridRow, int gridColumn,
                    int span, int width = -1) {
        auto *label = new QLabel(caption, fieldsArea());
        auto *e = new DBEdit(fieldsArea());
        e->setObjectName(QString::fromLatin1(name));
        e->setDataSource(DM->DSEMPRESA, QString::fromLatin1(column));
        if (width > 0)
            e->setFixedWidth(width);
        form->addWidget(label, gridRow, gridColumn, 1, span);
        form->addWidget(e, gridRow + 1, gridColumn, 1, span, width > 0 ? Qt::AlignLeft : Qt::Alignment());
        return e;
    };
    DBEdit1 = edit("DBEdit1", QStringLiteral("CÓDIGO"), "CODIGO", row, 0, 2, 80);
    row += 2;
    DBEdit2 = edit("DBEdit2", QStringLiteral("RAZÃO SOCIAL"), "RAZAO_SOCIAL", row, 0, 2);
    row += 2;
    DBEdit3 = edit("DBEdit3", QStringLiteral("NOME FANTASIA"), "NOME_FANTASIA", row, 0, 2);
    row += 2;
    DBEdit4 = edit("DBEdit4", QStringLiteral("CNPJ"), "CNPJ", row, 0, 2, 160);
    row += 2;
    DBEdit5 = edit("DBEdit5", QStringLiteral("ENDERECO"), "ENDERECO", row, 0, 2);
    row += 2;
    DBEdit6 = edit("DBEdit6", QStringLiteral("CIDADE"), "CIDADE", row, 0, 1);
    DBEdit12 = edit("DBEdit12", QStringLiteral("UF"), "UF", row, 1, 1, 40);
    row += 2;
    DBEdit8 = edit("DBEdit8", QStringLiteral("TELEFONE 1"), "TELEFONE1", row, 0, 1, 130);
    DBEdit9 = edit("DBEdit9", QStringLiteral("TELEFONE 2"), "TELEFONE2", row, 1, 1, 130);
    row += 2;
    DBEdit10 = edit("DBEdit10", QStringLiteral("EMAIL"), "EMAIL", row, 0, 2);
    row += 2;
    DBEdit11 = edit("DBEdit11", QStringLiteral("SITE"), "SITE", row, 0, 2);
    row += 2;
    DBEdit10->setUpperCase(false);
    DBEdit11->setUpperCase(false);

    LabelLogo = new QLabel(QStringLiteral("LOGO ( F9 )"), fieldsArea());
    DBImage1 = new DBImage(fieldsArea());
    DBImage1->setObjectName("DBImage1");
    DBImage1->setDataSource(DM->DSEMPRESA, QStringLiteral("LOGO"));
    DBImage1->setFixedSize(150, 100);
    DBImage1->setFrameShape(QFrame::Box);
    DBImage1->setCursor(Qt::PointingHandCursor);
    form->addWidget(LabelLogo, row, 0, 1, 2);
    form->addWidget(DBImage1, row + 1, 0, 1, 2, Qt::AlignLeft);
    form->setColumnStretch(0, 1);

    addCodeField(DBEdit1);
    for (DBEdit *e : {DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit12, DBEdit8, DBEdit9, DBEdit10, DBEdit11})
        addField(e);
    addField(DBImage1, NoFeatures);
    setTabOrder(DBEdit2, DBEdit3);
    setTabOrder(DBEdit3, DBEdit4);
    setTabOrder(DBEdit4, DBEdit5);
    setTabOrder(DBEdit5, DBEdit6);
    setTabOrder(DBEdit6, DBEdit12);
    setTabOrder(DBEdit12, DBEdit8);
    setTabOrder(DBEdit8, DBEdit9);
    setTabOrder(DBEdit9, DBEdit10);
    setTabOrder(DBEdit10, DBEdit11);
    setTabOrder(DBEdit11, Edit1);

    m_firstField = DBEdit2;
    m_reopenOnShow = true;
    m_newCode = NewCode::Query;
    m_codeQuery = {QStringLiteral("select max(codigo)"), QStringLiteral("from TEMPRESA")};
    m_listInEditing = ListInEditing::Hidden;
    m_listFocus = nullptr;
    m_gridEnterChooses = false;

    addListColumn(QStringLiteral("CODIGO"), QStringLiteral("CODIGO"));
    addListColumn(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("RAZÃO SOCIAL"));
    addListColumn(QStringLiteral("NOME_FANTASIA"), QStringLiteral("NOME FANTASIA"));
    addListColumn(QStringLiteral("CNPJ"), QStringLiteral("CNPJ"));

    Foto1 = addShortcutItem("Foto1", QStringLiteral("Logo"), QKeySequence(Qt::Key_F9), [this] { Foto1Click(); });
    connect(DBImage1, &DBImage::clicked, this, [this] { DBImage1Click(); });
}

void TFEmpresa::DBImage1Click()
{
    if (!btnSalvar->isEnabled())
        return; // only while a company is being edited
    const QString path = Dialogs::instance().openFileName(this, QStringLiteral("Abrir"), QStringLiteral("Bitmaps (*.bmp)"));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    try {
        bytes = ImageFile::readBitmapChecked(path);
    } catch (const DataError &e) {
        Dialogs::instance().information(this, e.message());
        return;
    }
    // Stored as the file's own bytes; the database sees it only with Save.
    cache()->fieldByName(QStringLiteral("LOGO"))->setValue(bytes);
}

void TFEmpresa::Foto1Click() { DBImage1Click(); }
