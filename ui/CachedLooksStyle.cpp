/*
 * Speeds up repainting by drawing line edit frames, tab widget frames, push buttons and combo box
 * labels once, onto a pixmap kept in QPixmapCache, and then copying that pixmap. drawPrimitive and
 * drawControl build a key from the widget's shape, palette colours, text and icon, and pass it
 * with a drawing callback to drawCopied. drawCopied draws through the base style only on a cache
 * miss. It falls back to normal drawing when the painter scales or rotates or the rectangle is
 * empty. install must run after the application's style is set, and it wraps that style at most
 * once.
 */
#include "CachedLooksStyle.h"
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOption>
#include <iterator>

namespace {

// Numbers that tell two looks apart, as the text of a cache key (only ever compared).
template <size_t N> QString shapeKey(const quint32 (&shape)[N])
{
    // Each quint32 becomes two QChars, so a 3-word shape gives a 6-character key part.
    return QString(reinterpret_cast<const QChar *>(shape), qsizetype(N * sizeof(quint32) / sizeof(QChar)));
}

// Primitive elements and controls are numbered each from zero.
constexpr int kPrimitive = 0x10000, kControl = 0x20000;

// low and high split a 64-bit icon cache key into two words, so 0x0000000500000007 gives 7 and 5.
quint32 low(qint64 v) { return quint32(v); }
quint32 high(qint64 v) { return quint32(quint64(v) >> 32); }

} // namespace

// QProxyStyle takes ownership of base.
CachedLooksStyle::CachedLooksStyle(QStyle *base) : QProxyStyle(base) {}

void CachedLooksStyle::install()
{
    // A second call would otherwise wrap the proxy in another proxy.
    if (qobject_cast<CachedLooksStyle *>(QApplication::style()))
        return;
    // A fresh instance of the same style is made by name because setStyle deletes the style it
    // replaces. If the name cannot be created, nothing changes.
    if (QStyle *base = QStyleFactory::create(QApplication::style()->name()))
        QApplication::setStyle(new CachedLooksStyle(base));
}

template <class Option, class Draw>
bool CachedLooksStyle::drawCopied(int element, const Option &option, const QString &detail, QPainter *painter,
                                  Draw draw) const
{
    // Only where a copy is the same drawing: whole pixels, no scaling or rotation.
    if (option.rect.isEmpty() || painter->transform().type() > QTransform::TxTranslate)
        return false;
    // ratio * 100 goes into the key, so 1.25 and 1.5 screens keep separate copies (125 vs 150).
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // The colours themselves, not the palette's identity: the field highlight gives each
    // edit a palette of its own, again at every change of focus. The numbers are kept as
    // they lie in memory: the key is only compared.
    static constexpr QPalette::ColorRole kRoles[] = {
        QPalette::Window, QPalette::WindowText, QPalette::Base,     QPalette::Text,
        QPalette::Button, QPalette::ButtonText, QPalette::Light,    QPalette::Midlight,
        QPalette::Mid,    QPalette::Dark,       QPalette::Shadow,   QPalette::Highlight,
        QPalette::HighlightedText};
    // The first six words plus thirteen colours give 19 words, or 38 characters. This fixed-length
    // part means the appended detail always starts at the same place.
    quint32 look[6 + std::size(kRoles)] = {quint32(element),
                                          quint32(option.rect.width()),
                                          quint32(option.rect.height()),
                                          quint32(option.state),
                                          quint32(option.direction),
                                          quint32(ratio * 100)};
    for (size_t i = 0; i < std::size(kRoles); ++i)
        look[6 + i] = option.palette.color(kRoles[i]).rgba();
    const QString key = shapeKey(look) + detail;
    QPixmap copy;
    // Only on a miss does the base style draw.
    if (!QPixmapCache::find(key, &copy)) {
        // The pixmap is sized in device pixels: a 100x24 rect at ratio 1.5 gives 150x36.
        copy = QPixmap((QSizeF(option.rect.size()) * ratio).toSize());
        // With the ratio set, drawPixmap covers the logical rect rather than the device-pixel
        // size.
        copy.setDevicePixelRatio(ratio);
        // Transparent, so whatever the style leaves unpainted still shows the background under the
        // widget.
        copy.fill(Qt::transparent);
        Option atOrigin = option;
        // The style draws at the rect's position, so the copy's rect is moved to the pixmap's
        // corner.
        atOrigin.rect.moveTopLeft(QPoint(0, 0));
        QPainter onCopy(&copy);
        // Text drawn on the copy must match what the target painter would draw. The button and
        // label keys include the font key for this reason.
        onCopy.setFont(painter->font());
        onCopy.setLayoutDirection(painter->layoutDirection());
        draw(atOrigin, &onCopy);
        // The painter is ended so the pixmap is complete before it is cached.
        onCopy.end();
        QPixmapCache::insert(key, copy);
    }
    // A copy is laid even when insert did not keep it, for example when it exceeds the cache
    // limit.
    painter->drawPixmap(option.rect.topLeft(), copy);
    return true;
}

void CachedLooksStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const
{
    if (element == PE_FrameLineEdit)
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option)) {
            // Line widths and frame features change the stroke, so two edits share a copy only
            // when all three match.
            const quint32 shape[] = {quint32(frame->lineWidth), quint32(frame->midLineWidth), quint32(frame->features)};
            if (drawCopied(kPrimitive | element, *frame, shapeKey(shape), painter, [&](const QStyleOptionFrame &o, QPainter *p) {
                    QProxyStyle::drawPrimitive(element, &o, p, widget);
                }))
                return;
        }
    // The page frame of a tab widget, drawn again whenever anything on the page changes.
    if (element == PE_FrameTabWidget)
        if (const auto *frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame *>(option)) {
            // Tab bar and selected tab positions are keyed relative to the frame, so the same
            // frame at another spot on screen reuses the copy.
            const QRect &bar = frame->tabBarRect, &tab = frame->selectedTabRect;
            const quint32 shape[] = {quint32(frame->lineWidth),
                                     quint32(frame->midLineWidth),
                                     quint32(frame->shape),
                                     quint32(frame->tabBarSize.width()),
                                     quint32(frame->tabBarSize.height()),
                                     quint32(frame->leftCornerWidgetSize.width()),
                                     quint32(frame->leftCornerWidgetSize.height()),
                                     quint32(frame->rightCornerWidgetSize.width()),
                                     quint32(frame->rightCornerWidgetSize.height()),
                                     quint32(bar.x() - frame->rect.x()),
                                     quint32(bar.y() - frame->rect.y()),
                                     quint32(bar.width()),
                                     quint32(bar.height()),
                                     quint32(tab.x() - frame->rect.x()),
                                     quint32(tab.y() - frame->rect.y()),
                                     quint32(tab.width()),
                                     quint32(tab.height())};
            if (drawCopied(kPrimitive | element, *frame, shapeKey(shape), painter,
                           [&](const QStyleOptionTabWidgetFrame &o, QPainter *p) {
                               // The tab bar's rectangles are in the widget's coordinates,
                               // like the frame's own: they move with it to the origin.
                               QStyleOptionTabWidgetFrame moved = o;
                               // by is the shift to the origin: a frame at (10,40) gives
                               // (-10,-40), moving a tab bar at (12,20) to (2,-20).
                               const QPoint by = o.rect.topLeft() - frame->rect.topLeft();
                               moved.tabBarRect.translate(by);
                               moved.selectedTabRect.translate(by);
                               QProxyStyle::drawPrimitive(element, &moved, p, widget);
                           }))
                return;
        }
    // Other elements and options of an unexpected type are drawn normally.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void CachedLooksStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    if (element == CE_PushButton)
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            // Two different icons differ in cacheKey. A null icon gets 0.
            const qint64 icon = button->icon.isNull() ? 0 : button->icon.cacheKey();
            const quint32 shape[] = {quint32(button->features), quint32(button->iconSize.width()),
                                     quint32(button->iconSize.height()), low(icon), high(icon)};
            // The newline separates the font key from the button text.
            const QString detail = shapeKey(shape) + painter->font().key() + u'\n' + button->text;
            if (drawCopied(kControl | element, *button, detail, painter, [&](const QStyleOptionButton &o, QPainter *p) {
                    QProxyStyle::drawControl(element, &o, p, widget);
                }))
                return;
        }
    if (element == CE_ComboBoxLabel)
        if (const auto *box = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
            // A null current icon is keyed as 0.
            const qint64 icon = box->currentIcon.isNull() ? 0 : box->currentIcon.cacheKey();
            const quint32 shape[] = {quint32(box->editable),          quint32(box->frame),
                                     quint32(box->textAlignment),     quint32(box->iconSize.width()),
                                     quint32(box->iconSize.height()), low(icon),
                                     high(icon)};
            // The label key adds the current text after the font key, separated by a newline.
            const QString detail = shapeKey(shape) + painter->font().key() + u'\n' + box->currentText;
            if (drawCopied(kControl | element, *box, detail, painter, [&](const QStyleOptionComboBox &o, QPainter *p) {
                    QProxyStyle::drawControl(element, &o, p, widget);
                }))
                return;
        }
    // Other controls are drawn normally.
    QProxyStyle::drawControl(element, option, painter, widget);
}
