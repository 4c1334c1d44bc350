#include "MaintenanceWidgets.h"
#include <QCoreApplication>

namespace MaintenanceWidgets {

void endProgram(QWidget *window)
{
    window->close();
    QCoreApplication::quit(); // leaves every modal loop and the main one
}

} // namespace MaintenanceWidgets
