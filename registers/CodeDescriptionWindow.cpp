/*
 * Builds the fields of a code-and-description register on top of RegisterWindow: two captioned
 * edits stacked in the fields area, with the code added as the code field and the description
 * added with the caller's features.
 */
#include "CodeDescriptionWindow.h"
#include "DBEdit.h"
#include <QLabel>
#include <QVBoxLayout>

CodeDescriptionWindow::CodeDescriptionWindow(QWidget *parent, TableCache *cache, DataSource *source,
                                             int descriptionFeatures)
    : RegisterWindow(parent, cache, source)
{
    auto *form = new QVBoxLayout(fieldsArea());
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(2);
    Label1 = new QLabel(QStringLiteral("CÓDIGO"), fieldsArea());
    DBEdit1 = newEdit("DBEdit1", QStringLiteral("CODIGO"), 80);
    Label2 = new QLabel(QStringLiteral("DESCRIÇÃO"), fieldsArea());
    DBEdit2 = newEdit("DBEdit2", QStringLiteral("DESCRICAO"));
    form->addWidget(Label1);
    form->addWidget(DBEdit1);
    form->addSpacing(6);
    form->addWidget(Label2);
    form->addWidget(DBEdit2);

    addCodeField(DBEdit1);
    addField(DBEdit2, descriptionFeatures);
    // The description, not the code, gets focus first when editing and orders the list.
    m_firstField = DBEdit2;
    m_sortField = QStringLiteral("DESCRICAO");
}
