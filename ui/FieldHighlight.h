#pragma once
#include <QColor>
#include <QObject>
#include <initializer_list>

class QWidget;

// The focused field is painted in the system's tooltip background (light yellow) and
// goes back to plain white when it loses the focus, whatever the colour scheme's base
// colour is. The text is kept black so it stays readable on dark schemes.
class FieldHighlight : public QObject {
    Q_OBJECT
public:
    // Installs the highlight on a widget (a line edit, memo or list); the widget starts white.
    static void install(QWidget *widget);
    static void install(std::initializer_list<QWidget *> widgets)
    {
        for (QWidget *w : widgets)
            install(w);
    }
    static void remove(QWidget *widget);
    static bool isInstalled(const QWidget *widget);

    // The application palette's tooltip background when it is a light yellow; otherwise
    // the standard tooltip colour 255,255,225.
    static QColor focusColor();
    static QColor leaveColor() { return QColor(255, 255, 255); }
    static void paint(QWidget *widget, const QColor &background);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
