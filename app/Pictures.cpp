/*
 * Loads the pictures compiled into the program by file name under ":/tarvelo/", registering the
 * resources once on the first lookup. It also paints the program's emblem on a transparent square:
 * three rows of boxes, three, two and one, centred and standing on the bottom edge.
 */
#include "Pictures.h"
#include <QPainter>
#include <QPainterPath>

// Outside any namespace, as Q_INIT_RESOURCE requires; the resources live in a static
// library, so nothing else would pull them into the program.
static void initResources() { Q_INIT_RESOURCE(tarvelo_app); }

namespace Pictures {

static QString path(const QString &name)
{
    // A function-local static is initialised exactly once, on the first call to `pixmap` or
    // `icon`, so the resources are registered before any path is used and never twice.
    static const bool ready = (initResources(), true);
    Q_UNUSED(ready)
    return QStringLiteral(":/tarvelo/") + name;
}

QPixmap pixmap(const QString &name) { return QPixmap(path(name)); }
QIcon icon(const QString &name) { return QIcon(path(name)); }

QPixmap emblem(int side)
{
    QPixmap pix(side, side);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // Three rows (3, 2, 1 boxes) standing on the bottom edge.
    const qreal box = side / 3.3;
    const qreal gap = box * 0.08;
    const QColor face(0xc9, 0x9a, 0x5b), edge(0x7a, 0x55, 0x2b), tape(0xe8, 0xcf, 0x9f);
    for (int row = 0; row < 3; ++row) {
        const int count = 3 - row;
        const qreal width = count * box + (count - 1) * gap;
        const qreal left = (side - width) / 2;
        const qreal top = side - (row + 1) * (box + gap);
        for (int i = 0; i < count; ++i) {
            const QRectF r(left + i * (box + gap), top, box, box);
            p.setPen(QPen(edge, std::max<qreal>(1, box / 28)));
            p.setBrush(face);
            p.drawRoundedRect(r, box / 14, box / 14);
            p.setPen(Qt::NoPen);
            p.setBrush(tape);
            // A tape strip a fifth of the box wide, centred, running from just below the top edge
            // to 45% of the way down.
            p.drawRect(QRectF(r.center().x() - box / 10, r.top() + 1, box / 5, box * 0.45));
            p.setBrush(QColor(255, 255, 255, 200));
            // A pale label in the lower left corner, drawn at 200 of 255 opacity.
            p.drawRect(QRectF(r.left() + box * 0.12, r.bottom() - box * 0.3, box * 0.32, box * 0.18));
        }
    }
    return pix;
}

} // namespace Pictures
