#pragma once

// Comparing what a window last put on the screen with what a widget paints
// when asked afresh: repaints of only what changed, and scrolls, must leave
// the first equal to the second.

#include <QImage>
#include <QPoint>
#include <QScreen>
#include <QWidget>

namespace talvex::testing {

// What the window last put on the screen where the widget is (the offscreen
// screen hands back the window's backing store).
inline QImage OnScreen(QWidget& widget)
{
    QWidget* window = widget.window();
    const QPoint at = widget.mapTo(window, QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// What the widget paints when asked afresh.
inline QImage Fresh(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace talvex::testing
