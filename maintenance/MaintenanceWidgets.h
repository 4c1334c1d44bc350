#pragma once
#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

// Pieces the two maintenance windows share.
namespace MaintenanceWidgets {

// A picture button that opens a file dialog, with the hint "Abrir".
inline QToolButton *openButton(const char *name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(QStringLiteral("Abrir"));
    b->setAutoRaise(false);
    return b;
}

// An edit filled only through its "Abrir" button.
inline QLineEdit *pathEdit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setEnabled(false);
    return e;
}

// Ends the program after a change that is read only at start.
void endProgram(QWidget *window);

} // namespace MaintenanceWidgets
