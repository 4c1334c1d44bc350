#include "UCentroCusto.h"
#include "DBEdit.h"
#include "UDM.h"
#include <QLabel>

TFCentroCusto::TFCentroCusto(QWidget *parent) : CodeDescriptionWindow(parent, DM->TBCENTRO, DM->DSCENTRO, NoFeatures)
{
    setWindowTitle(QStringLiteral("Cadastro de Centro de Custo"));
    setWindowSize(508, 376, 13);
    removeLegend();

    QFont small = font();
    small.setPixelSize(12); // fields and labels are a size smaller than the window
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, DBEdit1, Label2, DBEdit2})
        w->setFont(small);

    m_reopenOnShow = true;
    m_newCode = NewCode::Query;
    m_codeQuery = {QStringLiteral("select max(codigo) from CENTRO_CUSTO")};
    m_listInEditing = ListInEditing::Hidden;
    m_listFocus = nullptr;      // no handler for showing the list
    m_gridEnterChooses = false; // only a double-click chooses

    addListColumn(QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), 70);
    addListColumn(QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO"));
}
