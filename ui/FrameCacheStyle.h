#pragma once
#include <QProxyStyle>

// The application's style, with the frames of line edits drawn once per look and then
// copied: the Fusion style strokes each frame as an antialiased rounded path, and a
// movement window repaints some fifteen of them whenever it changes state (about a third
// of what a posting costs the processor). The copy is the style's own drawing, made on a
// transparent pixmap of the same size and state and laid over the panel as the style
// would have drawn it.
class FrameCacheStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit FrameCacheStyle(QStyle *base);

    // Wraps the application's current style.
    static void install();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};
