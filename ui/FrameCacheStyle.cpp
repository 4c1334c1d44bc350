/*
 * Wraps the application's style and draws line-edit frames from a pixmap cache. drawPrimitive()
 * passes every other element, and any frame drawn under scaling or rotation, straight to the base
 * style. For the rest it builds a key from the frame's size, state, direction, line width,
 * features, device pixel ratio and eleven palette colours. It then draws the frame once at the
 * origin on a transparent pixmap and reuses that pixmap for every frame with the same key.
 */
#include "FrameCacheStyle.h"
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOption>
#include <iterator>

FrameCacheStyle::FrameCacheStyle(QStyle *base) : QProxyStyle(base) {}

void FrameCacheStyle::install()
{
    // The style is already wrapped; installing twice would stack proxies.
    if (qobject_cast<FrameCacheStyle *>(QApplication::style()))
        return;
    // A fresh copy of the current style, made by name, becomes the proxy's base; when the name
    // gives no style, nothing changes.
    if (QStyle *base = QStyleFactory::create(QApplication::style()->name()))
        QApplication::setStyle(new FrameCacheStyle(base));
}

void FrameCacheStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                    const QWidget *widget) const
{
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    // Only where a copy is the same drawing: whole pixels, no scaling or rotation.
    if (element != PE_FrameLineEdit || !frame || option->rect.isEmpty()
        || painter->transform().type() > QTransform::TxTranslate) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // A painter without a device falls back to a ratio of 1.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // The colours themselves, not the palette's identity: the field highlight gives each
    // edit a palette of its own, again at every change of focus. The key is these numbers
    // as they lie in memory: it is only compared.
    static constexpr QPalette::ColorRole kRoles[] = {
        QPalette::Window, QPalette::WindowText, QPalette::Base,   QPalette::Text,
        QPalette::Button, QPalette::Light,      QPalette::Midlight, QPalette::Mid,
        QPalette::Dark,   QPalette::Shadow,     QPalette::Highlight};
    // Eight leading words, then one ARGB word per role. The ratio enters as hundredths, so 1.25
    // and 1.5 give 125 and 150 and therefore different keys.
    quint32 look[8 + std::size(kRoles)] = {0x7A46u,
                                          quint32(option->rect.width()),
                                          quint32(option->rect.height()),
                                          quint32(option->state),
                                          quint32(option->direction),
                                          quint32(frame->lineWidth),
                                          quint32(frame->features),
                                          quint32(ratio * 100)};
    for (size_t i = 0; i < std::size(kRoles); ++i)
        look[8 + i] = option->palette.color(kRoles[i]).rgba();
    // Each 32-bit word fills two QChars, so 19 words give a 38-character key.
    const QString key(reinterpret_cast<const QChar *>(look), qsizetype(sizeof look / sizeof(QChar)));
    QPixmap copy;
    if (!QPixmapCache::find(key, &copy)) {
        // Sized in device pixels and then given the ratio, so it covers the same logical rectangle
        // the direct drawing would.
        copy = QPixmap((QSizeF(option->rect.size()) * ratio).toSize());
        copy.setDevicePixelRatio(ratio);
        copy.fill(Qt::transparent);
        QStyleOptionFrame atOrigin = *frame;
        // Drawn at the origin so that one copy can be laid at any position.
        atOrigin.rect.moveTopLeft(QPoint(0, 0));
        QPainter onCopy(&copy);
        QProxyStyle::drawPrimitive(element, &atOrigin, &onCopy, widget);
        // The painter is ended before caching, so the stored pixmap holds the finished drawing.
        onCopy.end();
        QPixmapCache::insert(key, copy);
    }
    // Laid at the frame's logical top-left, where the style would have drawn it.
    painter->drawPixmap(option->rect.topLeft(), copy);
}
