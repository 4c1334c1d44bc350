/*
 * Helpers the windows share. They give a window its name, title and font, switch lists of widgets
 * on or off or show and hide them (skipping null entries), chain the tab order, and find the
 * caption a user reads beside a field. The caption search climbs the parent chain and, at each
 * level, looks at buddy labels and grid layouts.
 */
#include "WidgetTools.h"
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>

namespace {

// Turns a label's text into a plain caption: "&Nome :" loses the mnemonic, then the trailing
// colon, then the spaces, and becomes "Nome".
QString cleanCaption(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// The grid (possibly nested in the parent's layout) that holds `field`.
QGridLayout *gridHolding(QLayout *layout, const QWidget *field)
{
    if (!layout)
        return nullptr;
    if (auto *grid = qobject_cast<QGridLayout *>(layout); grid && grid->indexOf(field) >= 0)
        return grid;
    // Widget items have no layout, so the recursive call returns null for them; only nested
    // layouts are searched further.
    for (int i = 0; i < layout->count(); ++i)
        if (QGridLayout *g = gridHolding(layout->itemAt(i)->layout(), field))
            return g;
    return nullptr;
}

} // namespace

namespace WidgetTools {

void frame(QWidget *window, const char *name, const QString &caption)
{
    window->setObjectName(QString::fromLatin1(name));
    window->setWindowTitle(caption);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    window->setFont(f);
}

void setEnabled(std::initializer_list<QWidget *> widgets, bool on)
{
    for (QWidget *w : widgets)
        if (w)
            w->setEnabled(on);
}

void setEnabled(const QList<QWidget *> &widgets, bool on)
{
    for (QWidget *w : widgets)
        if (w)
            w->setEnabled(on);
}

void setVisible(std::initializer_list<QWidget *> widgets, bool on)
{
    for (QWidget *w : widgets)
        if (w)
            w->setVisible(on);
}

// Each widget is linked after the one before it, so {a, b, c} gives a→b→c. The first widget only
// starts the chain.
void setTabChain(std::initializer_list<QWidget *> widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *w : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace WidgetTools

namespace WidgetTools {

QString captionOf(const QWidget *field)
{
    if (!field)
        return {};
    if (const QVariant c = field->property("caption"); c.isValid())
        return c.toString();
    // A field may sit in a row with its list and button; the caption is then the row's.
    for (const QWidget *w = field; w && !w->isWindow(); w = w->parentWidget()) {
        // Each step up the chain tries the same two sources for the widget that holds the field. A
        // field inside a row widget therefore finds the label attached to the row.
        const QWidget *parent = w->parentWidget();
        if (!parent)
            break;
        for (const QLabel *label : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == w)
                return cleanCaption(label->text());
        // The grid label is read from the row above, in the same column as the item's top-left
        // cell. A field in row 0 has no grid caption.
        if (QGridLayout *grid = gridHolding(parent->layout(), w)) {
            int row, column, rows, columns;
            grid->getItemPosition(grid->indexOf(w), &row, &column, &rows, &columns);
            if (QLayoutItem *above = row > 0 ? grid->itemAtPosition(row - 1, column) : nullptr)
                if (auto *label = qobject_cast<QLabel *>(above->widget()))
                    return cleanCaption(label->text());
        }
    }
    return {};
}

} // namespace WidgetTools
