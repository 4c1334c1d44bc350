#pragma once
#include "FieldLink.h"
#include <QImage>
#include <QLabel>
#include <QPixmap>

class DataSource;

// Shows a binary column (PNG, JPEG or BMP) as a picture as large as the control holds,
// in its own proportions, centred. Loading a picture is the window's business (it sets
// the field); clicked() tells it the user clicked.
class DBImage : public QLabel {
    Q_OBJECT
public:
    explicit DBImage(QWidget *parent = nullptr);

    void setDataSource(DataSource *source, const QString &fieldName);
    DataSource *dataSource() const { return m_link.dataSource(); }
    Field *field() const { return m_link.field(); }

    QImage image() const { return m_image; } // null when the column holds no picture
    QRect pictureRect() const;               // where it is drawn; empty when none

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    // The picture in full colour in every state (a disabled label would grey it).
    void paintEvent(QPaintEvent *e) override;

private:
    void showValue();

    FieldLink m_link;
    QImage m_image;
    QPixmap m_pixmap;
};
