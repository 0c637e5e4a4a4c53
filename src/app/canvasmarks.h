#pragma once

#include "diagram/canvas.h"

#include <QWidget>
#include <vector>

namespace talvex {

class TdxFlowChart;

// Marks drawn over the canvas, after its normal painting, on some blocks: a
// red outline around the blocks whose begin and end do not pair, a tinted
// background with a blue outline on the block a simulation is running, a red
// dot on blocks with a breakpoint. Only a view: nothing stored changes, and
// the owner says when the marked blocks change.
class CanvasMarks : public QWidget {
    Q_OBJECT
  public:
    enum class Look { Unpaired, Running, Breakpoint };
    explicit CanvasMarks(TdxFlowChart& canvas, Look look = Look::Unpaired);

    void SetMarked(std::vector<ObjectId> blocks);
    const std::vector<ObjectId>& Marked() const { return m_marked; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FollowViewport();
    // Where a block's mark may paint, in the viewport's pixels.
    QRect AroundInView(ObjectId id) const;

    TdxFlowChart& m_canvas;
    Look m_look;
    std::vector<ObjectId> m_marked;
};

} // namespace talvex
