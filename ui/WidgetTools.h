#pragma once
#include <initializer_list>
#include <QList>
#include <QString>

class QWidget;

// Small helpers the windows use over and over.
namespace WidgetTools {

void setEnabled(std::initializer_list<QWidget *> widgets, bool on);
void setEnabled(const QList<QWidget *> &widgets, bool on);
void setVisible(std::initializer_list<QWidget *> widgets, bool on);
// A window's object name, caption and the Arial 13 px its controls are laid out for.
void frame(QWidget *window, const char *name, const QString &caption);
// Tab order through the widgets in the order given.
void setTabChain(std::initializer_list<QWidget *> widgets);
// The caption the user reads for a field: its "caption" property, else the label whose
// buddy it is, else the label right above it in its grid; empty when it has none.
QString captionOf(const QWidget *field);

} // namespace WidgetTools
