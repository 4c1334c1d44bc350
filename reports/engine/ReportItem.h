#pragma once
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>

class RowSource;

// What an item shows.
enum class ItemKind {
    Label,       // a fixed text, which band handlers may change
    DataText,    // the text of one column of the band's row
    DataPicture, // a picture in its box, scaled down to fit, never distorted
    Shape,       // a thin rectangle: a rule when one side is 0
};

// How a data text turns its value into text.
struct ValueFormat {
    enum Kind { Plain, Currency, Pattern } kind = Plain;
    QString pattern; // for Pattern
    static ValueFormat plain() { return {}; }
    static ValueFormat currency() { return {Currency, {}}; }
    static ValueFormat withPattern(const QString &p) { return {Pattern, p}; }
    QString apply(const QVariant &value) const;
};

// One item on a band. Positions and sizes in millimetres from the band's top-left
// corner. A width of 0 lets the text run as far as it needs (to the band's right edge);
// a fixed width cuts the text there.
struct ReportItem {
    ItemKind kind = ItemKind::Label;
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    QString text;        // Label: the text; DataText: set from the row before painting
    QString column;      // DataText
    ValueFormat format;  // DataText
    QImage picture;      // DataPicture
    QString fontFamily = QStringLiteral("Arial");
    double fontPoints = 7;
    bool bold = false;
    QColor color = Qt::black;
    QColor background;   // invalid: transparent
    double penWidth = 0.2; // Shape, in millimetres
    // Texts that must print whole (amounts): wider than this many millimetres, the text
    // prints smaller on the same baseline instead (ReportText::fit). 0: no limit.
    double fitWidth = 0;

    // A rule (one side 0) or a thin frame.
    static ReportItem shape(double left, double top, double width, double height, double penWidth = 0.2,
                            const QColor &color = Qt::black);
    // A box for a picture, set before painting.
    static ReportItem pictureBox(const QString &name, double left, double top, double width, double height);
};
