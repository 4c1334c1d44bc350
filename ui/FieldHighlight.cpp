#include "FieldHighlight.h"
#include "FieldLink.h"
#include <QFocusEvent>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace {

const char *kFilterName = "tarvelo_field_highlight";

bool isLightYellow(const QColor &c)
{
    return c.red() >= 235 && c.green() >= 235 && c.blue() >= 150 && c.blue() < std::min(c.red(), c.green()) - 10;
}

} // namespace

QColor FieldHighlight::focusColor()
{
    const QColor tip = QApplication::palette().color(QPalette::Active, QPalette::ToolTipBase);
    // A scheme whose tooltips are not light yellow (a dark theme) still gets the classic
    // tooltip yellow: the highlight has to stand out against the white of the other fields.
    return isLightYellow(tip) ? tip : QColor(255, 255, 225);
}

void FieldHighlight::paint(QWidget *widget, const QColor &background)
{
    QPalette p = widget->palette();
    // A disabled field keeps the style's disabled background, so it looks disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Base, background);
        if (qobject_cast<QComboBox *>(widget))
            p.setColor(group, QPalette::Button, background);
    }
    // The background is always light, so the text must be dark whatever the scheme says.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Text, Qt::black);
        p.setColor(group, QPalette::ButtonText, Qt::black);
    }
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    widget->setPalette(p);
}

void FieldHighlight::install(QWidget *widget)
{
    if (!widget || isInstalled(widget))
        return;
    auto *filter = new FieldHighlight(widget);
    filter->setObjectName(QString::fromLatin1(kFilterName));
    widget->installEventFilter(filter);
    paint(widget, widget->hasFocus() ? focusColor() : leaveColor());
}

void FieldHighlight::remove(QWidget *widget)
{
    if (!widget)
        return;
    if (auto *filter = widget->findChild<FieldHighlight *>(QString::fromLatin1(kFilterName), Qt::FindDirectChildrenOnly)) {
        widget->removeEventFilter(filter);
        delete filter;
    }
}

bool FieldHighlight::isInstalled(const QWidget *widget)
{
    return widget && widget->findChild<FieldHighlight *>(QString::fromLatin1(kFilterName), Qt::FindDirectChildrenOnly);
}

bool FieldHighlight::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        paint(static_cast<QWidget *>(watched), focusColor());
    else if (event->type() == QEvent::FocusOut && !isFocusKeptInWindow(static_cast<QFocusEvent *>(event)))
        paint(static_cast<QWidget *>(watched), leaveColor()); // another window or a menu: the field stays entered
    return false;
}
