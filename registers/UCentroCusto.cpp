#include "UCentroCusto.h"
#include "DBEdit.h"
#include "UDM.h"
#include <QLabel>
#include <QVBoxLayout>

TFCentroCusto::TFCentroCusto(QWidget *parent) : RegisterWindow(parent, DM->TBCENTRO, DM->DSCENTRO)
{
    setWindowTitle(QStringLiteral("Cadastro de Centro de Custo"));
    setWindowSize(508, 376, 13);
    removeLegend();

    QFont small = font();
    small.setPixelSize(12); // fields and labels are a size smaller than the window
    auto *form = new QVBoxLayout(fieldsArea());
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(2);
    Label1 = new QLabel(QStringLiteral("CÓDIGO"), fieldsArea());
    DBEdit1 = newEdit("DBEdit1", QStringLiteral("CODIGO"), 80);
    Label2 = new QLabel(QStringLiteral("DESCRIÇÃO"), fieldsArea());
    DBEdit2 = newEdit("DBEdit2", QStringLiteral("DESCRICAO"));
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, DBEdit1, Label2, DBEdit2})
        w->setFont(small);
    form->addWidget(Label1);
    form->addWidget(DBEdit1);
    form->addSpacing(6);
    form->addWidget(Label2);
    form->addWidget(DBEdit2);

    addCodeField(DBEdit1);
    addField(DBEdit2, NoFeatures);
    m_firstField = DBEdit2;
    m_reopenOnShow = true;
    m_sortField = QStringLiteral("DESCRICAO");
    m_newCode = NewCode::Query;
    m_codeQuery = {QStringLiteral("select max(codigo) from CENTRO_CUSTO")};
    m_listInEditing = ListInEditing::Hidden;
    m_listFocus = nullptr;      // no handler for showing the list
    m_gridEnterChooses = false; // only a double-click chooses

    addListColumn(QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), 70);
    addListColumn(QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO"));
}
