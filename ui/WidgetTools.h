#pragma once
#include <initializer_list>
#include <QList>

class QWidget;

// Small helpers the windows use over and over.
namespace WidgetTools {

void setEnabled(std::initializer_list<QWidget *> widgets, bool on);
void setEnabled(const QList<QWidget *> &widgets, bool on);
void setVisible(std::initializer_list<QWidget *> widgets, bool on);
// Tab order through the widgets in the order given.
void setTabChain(std::initializer_list<QWidget *> widgets);

} // namespace WidgetTools
