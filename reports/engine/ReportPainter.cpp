/*
 * Paints placed bands on any canvas. Each band fills its background first and then paints its
 * items in order, so later items cover earlier ones. Texts are cut to their box, aligned in it and
 * optionally backed by a fill. Pictures keep their proportions, and shapes become rules or frames.
 * The last font sent to the canvas is remembered, so setFont runs only when the canvas or the font
 * changes.
 */
#include "ReportPainter.h"
#include "ReportCanvas.h"
#include <QImage>

void ReportPainter::paintPage(const ReportPage &page, ReportCanvas &canvas)
{
    for (const PlacedBand &b : page.bands)
        band(b, canvas);
}

void ReportPainter::band(const PlacedBand &b, ReportCanvas &canvas)
{
    if (b.background.isValid())
        canvas.fillRect(b.rect, b.background);
    for (const ReportItem &i : b.items) {
        switch (i.kind) {
        case ItemKind::Label:
        case ItemKind::DataText: text(i, b, canvas); break;
        case ItemKind::DataPicture: picture(i, canvas); break;
        case ItemKind::Shape: shape(i, canvas); break;
        }
    }
}

void ReportPainter::text(const ReportItem &i, const PlacedBand &band, ReportCanvas &canvas)
{
    if (i.text.isEmpty())
        return;
    // The canvas pointer is compared too, because the font belongs to the canvas: a new canvas
    // always gets setFont.
    if (m_fontCanvas != &canvas || i.fontFamily != m_family || i.fontPoints != m_points || i.bold != m_bold) {
        m_fontCanvas = &canvas;
        m_family = i.fontFamily;
        m_points = i.fontPoints;
        m_bold = i.bold;
        canvas.setFont(i.fontFamily, i.fontPoints, i.bold);
    }
    // A fixed width cuts the text there (with a hair of tolerance for rounding); a width
    // of 0 lets it run to the band's right edge.
    const bool fixed = i.width > 0;
    const double boxWidth = fixed ? i.width : band.rect.right() - i.left;
    qsizetype shown = 0;
    // -1 asks for the whole text; a fixed width gets 0.02 mm of slack.
    const double width = canvas.fit(i.text, fixed ? boxWidth + 0.02 : -1, shown);
    if (shown == 0)
        return;
    double x = i.left;
    // In a 30 mm box with a 20 mm text, centring adds 5 and right alignment adds 10. With width 0
    // the box runs to the band's right edge.
    if (i.alignment & Qt::AlignHCenter)
        x += (boxWidth - width) / 2;
    else if (i.alignment & Qt::AlignRight)
        x += boxWidth - width;
    const double height = i.height > 0 ? i.height : canvas.lineHeight();
    // An item painted in its band's own colour inside the band adds nothing to see.
    const QRectF box(x, i.top, width, height);
    if (i.background.isValid() && !(i.background == band.background && band.rect.contains(box)))
        canvas.fillRect(box, i.background);
    canvas.drawText(QPointF(x, i.top + canvas.ascent()), QStringView(i.text).left(shown), i.color);
}

void ReportPainter::picture(const ReportItem &i, ReportCanvas &canvas)
{
    if (i.picture.isNull())
        return;
    QSizeF size = i.picture.size();
    // The picture is scaled to fit within the box: a 400×200 image in a 30×30 box becomes 30×15,
    // drawn from the box's top-left corner.
    size.scale(QSizeF(i.width, i.height), Qt::KeepAspectRatio);
    canvas.drawImage(QRectF(QPointF(i.left, i.top), size), i.picture);
}

void ReportPainter::shape(const ReportItem &i, ReportCanvas &canvas)
{
    const QRectF r(i.left, i.top, i.width, i.height);
    // With a zero side the diagonal from top-left to bottom-right is a horizontal or vertical
    // rule.
    if (i.height == 0 || i.width == 0)
        canvas.drawLine(r.topLeft(), r.bottomRight(), i.penWidth, i.color);
    else
        canvas.drawFrame(r, i.penWidth, i.color);
}
