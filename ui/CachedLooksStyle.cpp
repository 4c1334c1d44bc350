#include "CachedLooksStyle.h"
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QStyleOption>
#include <iterator>

CachedLooksStyle::CachedLooksStyle(QStyle *base) : QProxyStyle(base) {}

void CachedLooksStyle::install()
{
    if (qobject_cast<CachedLooksStyle *>(QApplication::style()))
        return;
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
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // The colours themselves, not the palette's identity: the field highlight gives each
    // edit a palette of its own, again at every change of focus. The numbers are kept as
    // they lie in memory: the key is only compared.
    static constexpr QPalette::ColorRole kRoles[] = {
        QPalette::Window, QPalette::WindowText, QPalette::Base,     QPalette::Text,
        QPalette::Button, QPalette::ButtonText, QPalette::Light,    QPalette::Midlight,
        QPalette::Mid,    QPalette::Dark,       QPalette::Shadow,   QPalette::Highlight,
        QPalette::HighlightedText};
    quint32 look[6 + std::size(kRoles)] = {quint32(element),
                                          quint32(option.rect.width()),
                                          quint32(option.rect.height()),
                                          quint32(option.state),
                                          quint32(option.direction),
                                          quint32(ratio * 100)};
    for (size_t i = 0; i < std::size(kRoles); ++i)
        look[6 + i] = option.palette.color(kRoles[i]).rgba();
    const QString key =
        QString(reinterpret_cast<const QChar *>(look), qsizetype(sizeof look / sizeof(QChar))) + detail;
    QPixmap copy;
    if (!QPixmapCache::find(key, &copy)) {
        copy = QPixmap((QSizeF(option.rect.size()) * ratio).toSize());
        copy.setDevicePixelRatio(ratio);
        copy.fill(Qt::transparent);
        Option atOrigin = option;
        atOrigin.rect.moveTopLeft(QPoint(0, 0));
        QPainter onCopy(&copy);
        onCopy.setFont(painter->font());
        onCopy.setLayoutDirection(painter->layoutDirection());
        draw(atOrigin, &onCopy);
        onCopy.end();
        QPixmapCache::insert(key, copy);
    }
    painter->drawPixmap(option.rect.topLeft(), copy);
    return true;
}

void CachedLooksStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const
{
    if (element == PE_FrameLineEdit)
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option)) {
            const quint32 shape[] = {quint32(frame->lineWidth), quint32(frame->midLineWidth), quint32(frame->features)};
            const QString detail(reinterpret_cast<const QChar *>(shape), qsizetype(sizeof shape / sizeof(QChar)));
            if (drawCopied(element, *frame, detail, painter, [&](const QStyleOptionFrame &o, QPainter *p) {
                    QProxyStyle::drawPrimitive(element, &o, p, widget);
                }))
                return;
        }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void CachedLooksStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    if (element == CE_PushButton)
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            const qint64 icon = button->icon.isNull() ? 0 : button->icon.cacheKey();
            const quint32 shape[] = {quint32(button->features), quint32(button->iconSize.width()),
                                     quint32(button->iconSize.height()), quint32(icon), quint32(icon >> 32)};
            const QString detail = QString(reinterpret_cast<const QChar *>(shape), qsizetype(sizeof shape / sizeof(QChar)))
                                   + painter->font().key() + u'\n' + button->text;
            if (drawCopied(element, *button, detail, painter, [&](const QStyleOptionButton &o, QPainter *p) {
                    QProxyStyle::drawControl(element, &o, p, widget);
                }))
                return;
        }
    if (element == CE_ComboBoxLabel)
        if (const auto *box = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
            const qint64 icon = box->currentIcon.isNull() ? 0 : box->currentIcon.cacheKey();
            const quint32 shape[] = {quint32(box->editable),         quint32(box->frame),
                                     quint32(box->textAlignment),    quint32(box->iconSize.width()),
                                     quint32(box->iconSize.height()), quint32(icon),
                                     quint32(icon >> 32)};
            const QString detail = QString(reinterpret_cast<const QChar *>(shape), qsizetype(sizeof shape / sizeof(QChar)))
                                   + painter->font().key() + u'\n' + box->currentText;
            if (drawCopied(element, *box, detail, painter, [&](const QStyleOptionComboBox &o, QPainter *p) {
                    QProxyStyle::drawControl(element, &o, p, widget);
                }))
                return;
        }
    QProxyStyle::drawControl(element, option, painter, widget);
}
