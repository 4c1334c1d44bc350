#pragma once
#include "RegisterWindow.h"

class DBEdit;
class QLabel;

// A register that keeps a code and a description and nothing else (groups, cost
// centres): the two fields one under the other, each under its caption; the description
// is the first field of the editing state and the order of the list.
class CodeDescriptionWindow : public RegisterWindow {
    Q_OBJECT
public:
    QLabel *Label1, *Label2;
    DBEdit *DBEdit1; // CODIGO
    DBEdit *DBEdit2; // DESCRICAO

protected:
    // descriptionFeatures: the description field's features, as addField() takes them.
    CodeDescriptionWindow(QWidget *parent, TableCache *cache, DataSource *source, int descriptionFeatures);
};
