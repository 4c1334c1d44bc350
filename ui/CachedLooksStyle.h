#pragma once
#include <QProxyStyle>

// The application's style, with line edit frames, tab widget frames, push buttons and the
// texts of drop-down lists drawn once per look and then copied. The Fusion style strokes
// each edit frame as an antialiased rounded path and lays out each text anew, and a
// movement window repaints some fifteen edits, ten buttons and three lists whenever it
// changes state: about half of what a posting cost the processor. The copy is the style's
// own drawing, made on a transparent pixmap of the same size, state, colours and text, and
// laid where the style would have drawn it.
class CachedLooksStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit CachedLooksStyle(QStyle *base);

    // Wraps the application's current style.
    static void install();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;

private:
    // Draws through `draw` onto a copy kept under the look of `option` and the extra
    // `detail`, or lays the kept copy; false when a copy would not be the same drawing.
    template <class Option, class Draw>
    bool drawCopied(int element, const Option &option, const QString &detail, QPainter *painter, Draw draw) const;
};
