#pragma once

#include "diagram/canvas.h"
#include "diagram/canvasinput.h"
#include "render/canvaspainter.h"

#include <QAbstractScrollArea>
#include <QPoint>

#include <memory>

namespace talvex {

// The diagram canvas on screen: draws a const CanvasModel and forwards clicks
// and drags to its input (the document that owns the model), double clicks to
// its owner. All state lives in the model; the widget keeps only the gesture
// in progress.
class TdxFlowChart : public QAbstractScrollArea, public CanvasObserver {
    Q_OBJECT
  public:
    TdxFlowChart(const CanvasModel& chart, CanvasInput& input, QWidget* parent = nullptr);
    // A canvas with nothing behind it: clicks and drags go straight to the model.
    explicit TdxFlowChart(CanvasModel& chart, QWidget* parent = nullptr);
    ~TdxFlowChart() override;

    const CanvasModel& Chart() const { return *m_chart; }

    // Canvas point under a viewport point and back (zoom and scroll offset applied).
    QPoint ToCanvas(const QPoint& viewportPos) const;
    QPoint ToViewport(int32_t x, int32_t y) const;

    // Zoom of the view in percent, kMinZoom..kMaxZoom. Only the view scales:
    // the model keeps its coordinates, and 100 draws exactly as without zoom.
    static constexpr int kMinZoom = 50;
    static constexpr int kMaxZoom = 300;
    int Zoom() const { return m_zoom; }
    // Keeps the canvas point under the viewport point anchor where it was.
    void SetZoom(int percent, const QPoint& anchor = QPoint(0, 0));
    void ZoomIn();
    void ZoomOut();
    void ResetZoom();

    // Draws the part of the diagram that covers rect (canvas coordinates)
    // with its top-left corner at the painter's origin, selection mark included.
    void PaintCanvas(QPainter& painter, const QRect& rect);

    // CanvasObserver
    void CanvasChanged() override;
    void CanvasScrollIntoView(const FcRect& rect) override;
    void CanvasDestroyed() override;

    // Brings the scroll bars in line with the diagram's extent now rather than
    // on the next turn of the event loop.
    void UpdateScrollRanges();

  signals:
    // A double click with the left button, after the click has chosen the
    // selection; the property dispatcher answers it.
    void OnDblClick();
    // Up (-1) or Down (+1) pressed: the owner moves the selection along the column.
    void OnStepSelection(int step);
    void zoomChanged(int percent);
    // The diagram changed; once after the event that changed it, however
    // many of its objects changed.
    void diagramChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // A tooltip over an object shows its whole text.
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Init();
    void ScheduleRangeUpdate();
    int Scaled(int32_t canvasCoordinate) const;

    const CanvasModel* m_chart; // nullptr once the model has gone
    std::unique_ptr<DirectCanvasInput> m_directInput;
    CanvasInput* m_input;
    CanvasPainter m_painter;
    bool m_rangeUpdatePending = false;
    int m_zoom = 100;
    // A wheel turns in eighths of a degree; a notch is 120 of them, and
    // touchpads send fractions that add up.
    int m_wheelRemainder = 0;

    // Drag gesture: the object under the press and where it started.
    ObjectId m_dragObject = kNoObject;
    QPoint m_pressCanvasPos;
    QPoint m_dragOrigin;
    bool m_dragging = false;
};

} // namespace talvex
