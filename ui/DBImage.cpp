/*
 * Shows a bound binary field as a picture: the link's valueChanged runs showValue, which decodes
 * the bytes into m_image and a pixmap, and paintEvent draws that pixmap into pictureRect.
 */
#include "DBImage.h"
#include "DataSource.h"
#include "Field.h"
#include "TableCache.h"
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

DBImage::DBImage(QWidget *parent) : QLabel(parent)
{
    setFrameShape(QFrame::Box);
    setMinimumSize(1, 1);
    // Ignored policies keep a large picture from making the layout grow to its size.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    connect(&m_link, &FieldLink::valueChanged, this, &DBImage::showValue);
}

void DBImage::setDataSource(DataSource *source, const QString &fieldName)
{
    m_link.setDataSource(source, fieldName);
}

void DBImage::showValue()
{
    Field *f = m_link.field();
    const QByteArray bytes = f ? f->asBytes() : QByteArray();
    // Bytes that do not decode leave a null image, so only the frame is drawn.
    m_image = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
    m_pixmap = m_image.isNull() ? QPixmap() : QPixmap::fromImage(m_image);
    update();
}

void DBImage::paintEvent(QPaintEvent *e)
{
    QFrame::paintEvent(e); // the frame only; the label holds no pixmap of its own
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(pictureRect(), m_pixmap);
}

QRect DBImage::pictureRect() const
{
    if (m_image.isNull())
        return {};
    QSize size = m_image.size();
    // Example: a 400×200 image in 100×100 contents scales to 100×50, centred with 25 pixels above
    // and below.
    size.scale(contentsRect().size(), Qt::KeepAspectRatio);
    QRect r(QPoint(), size);
    r.moveCenter(contentsRect().center());
    return r;
}

void DBImage::mouseReleaseEvent(QMouseEvent *e)
{
    QLabel::mouseReleaseEvent(e);
    // Only a release inside the control counts, so pressing and dragging off does not click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}
