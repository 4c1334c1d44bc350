/*
 * The company register. A single column holds a four-column caption-and-field grid and, below it,
 * a logo picture with the record navigator beside it. The fields are the window's own. They are
 * registered as data fields, so the base class enables them only while editing. The logo can be
 * replaced by clicking the picture or pressing F9. Both paths run one handler, and it acts only in
 * the editing state. The chosen file's bytes go into the LOGO column and are written by Save.
 */
#include "UEmpresa.h"
#include "WidgetTools.h"
#include "DBEdit.h"
#include "DBImage.h"
#include "DBNavigator.h"
#include "TableCache.h"
#include "UDM.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFEmpresa::TFEmpresa(QWidget *parent) : RegisterWindow(parent, DM->TBEMPRESA, DM->DSEMPRESA)
{
    setWindowTitle(QStringLiteral("Cadastro de Empresa"));
    setWindowSize(672, 564, 13);
    moveLegendToPanel();

    // The column stacks the grid of fields over the logo row, with no margin of its own.
    auto *column = new QVBoxLayout(fieldsArea());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *form = new QGridLayout;
    column->addLayout(form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(4);
    // Columns: city (stretches), state, phone 1, phone 2; the other fields span them.
    auto edit = [&](const char *name, const QString &caption, const char *column, int row, int col, int span,
                    int width = -1) {
        auto *label = new QLabel(caption, fieldsArea());
        DBEdit *e = newEdit(name, QString::fromLatin1(column), width);
        form->addWidget(label, row, col, 1, span);
        // Captions take the given row and fields the row under it. A field with a fixed width is
        // aligned left so it keeps that width in a wider cell. Without one, the field fills its
        // cell.
        form->addWidget(e, row + 1, col, 1, span, width > 0 ? Qt::AlignLeft : Qt::Alignment());
        return e;
    };
    DBEdit1 = edit("DBEdit1", QStringLiteral("CÓDIGO"), "CODIGO", 0, 0, 1, 80);
    DBEdit2 = edit("DBEdit2", QStringLiteral("RAZÃO SOCIAL"), "RAZAO_SOCIAL", 2, 0, 4);
    DBEdit3 = edit("DBEdit3", QStringLiteral("NOME FANTASIA"), "NOME_FANTASIA", 4, 0, 3);
    DBEdit4 = edit("DBEdit4", QStringLiteral("CNPJ"), "CNPJ", 4, 3, 1, 140);
    DBEdit5 = edit("DBEdit5", QStringLiteral("ENDERECO"), "ENDERECO", 6, 0, 4);
    DBEdit6 = edit("DBEdit6", QStringLiteral("CIDADE"), "CIDADE", 8, 0, 1);
    // UF is a 36 pixel plain edit here, not the state list other registers use.
    DBEdit12 = edit("DBEdit12", QStringLiteral("UF"), "UF", 8, 1, 1, 36);
    DBEdit8 = edit("DBEdit8", QStringLiteral("TELEFONE 1"), "TELEFONE1", 8, 2, 1, 110);
    DBEdit9 = edit("DBEdit9", QStringLiteral("TELEFONE 2"), "TELEFONE2", 8, 3, 1, 140);
    DBEdit10 = edit("DBEdit10", QStringLiteral("EMAIL"), "EMAIL", 10, 0, 2);
    DBEdit11 = edit("DBEdit11", QStringLiteral("SITE"), "SITE", 10, 2, 2);
    // E-mail and site addresses keep the case they are typed in.
    DBEdit10->setUpperCase(false);
    DBEdit11->setUpperCase(false);

    LabelLogo = new QLabel(QStringLiteral("LOGO ( F9 )"), fieldsArea());
    DBImage1 = new DBImage(fieldsArea());
    DBImage1->setObjectName("DBImage1");
    DBImage1->setDataSource(DM->DSEMPRESA, QStringLiteral("LOGO"));
    DBImage1->setFixedSize(200, 110);
    DBImage1->setFrameShape(QFrame::Box);
    DBImage1->setCursor(Qt::PointingHandCursor);
    column->addSpacing(4);
    column->addWidget(LabelLogo);
    auto *logoRow = new QHBoxLayout;
    logoRow->addWidget(DBImage1);
    logoRow->addStretch(1);
    // The navigator leaves the button column and sits at the bottom right of the logo row.
    DBNavigator *navigator = takeNavigator();
    navigator->setParent(fieldsArea());
    logoRow->addWidget(navigator, 0, Qt::AlignBottom);
    column->addLayout(logoRow);
    // Only the city column stretches; the fixed-width state and phone columns keep their size.
    form->setColumnStretch(0, 1);

    addCodeField(DBEdit1);
    for (DBEdit *e : {DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit12, DBEdit8, DBEdit9, DBEdit10, DBEdit11})
        addField(e);
    // The picture is registered without highlight or keys and is not in the tab chain; it is
    // reached by click or F9.
    addField(DBImage1, NoFeatures);
    WidgetTools::setTabChain({DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit12, DBEdit8, DBEdit9, DBEdit10, DBEdit11, Edit1});

    m_firstField = DBEdit2;
    m_reopenOnShow = true;
    m_newCode = NewCode::Query;
    m_codeQuery = {QStringLiteral("select max(codigo)"), QStringLiteral("from TEMPRESA")};
    m_listInEditing = ListInEditing::Hidden;
    m_listFocus = nullptr;
    m_gridEnterChooses = false;

    addListColumn(QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), 60);
    addListColumn(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("RAZÃO SOCIAL"), 250);
    addListColumn(QStringLiteral("NOME_FANTASIA"), QStringLiteral("NOME FANTASIA"), 170);
    addListColumn(QStringLiteral("CNPJ"), QStringLiteral("CNPJ"));

    // The F9 item is always enabled, unlike the button shortcuts, so DBImage1Click makes its own
    // editing check.
    Foto1 = addShortcutItem("Foto1", QStringLiteral("Logo"), QKeySequence(Qt::Key_F9), [this] { Foto1Click(); });
    connect(DBImage1, &DBImage::clicked, this, [this] { DBImage1Click(); });
}

void TFEmpresa::DBImage1Click()
{
    // Save is enabled only while editing, so its state tells whether the logo may change.
    if (!btnSalvar->isEnabled())
        return; // only while a company is being edited
    // Stored as the file's own bytes; the database sees it only with Save.
    if (const std::optional<QByteArray> bytes = choosePictureFile())
        cache()->fieldByName(QStringLiteral("LOGO"))->setValue(*bytes);
}

void TFEmpresa::Foto1Click()
{
    DBImage1Click();
}
