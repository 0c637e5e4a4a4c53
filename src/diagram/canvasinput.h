#pragma once

#include "diagram/canvas.h"

#include <cstdint>

namespace talvex {

// What the canvas widget changes on the user's behalf. The widget draws a
// const model and hands its view, every click and every drag to whoever owns
// that model, which decides what they do.
class CanvasInput {
  public:
    virtual ~CanvasInput() = default;
    // The view that listens to the model (nullptr: none any more).
    virtual void AttachView(CanvasObserver* view) = 0;
    // A user's click on an object, or on empty space (kNoObject).
    virtual void ClickSelect(ObjectId object) = 0;
    virtual void ClearSelection() = 0;
    // A drag has brought the object's top-left corner here.
    virtual void MoveObject(ObjectId object, int32_t left, int32_t top) = 0;
};

// Clicks and drags straight onto a model that has no owner behind it.
class DirectCanvasInput : public CanvasInput {
  public:
    explicit DirectCanvasInput(CanvasModel& chart) : m_chart(chart) {}
    void AttachView(CanvasObserver* view) override { m_chart.SetView(view); }
    void ClickSelect(ObjectId object) override { m_chart.ClickSelect(m_chart.Find(object)); }
    void ClearSelection() override { m_chart.ClearSelection(); }
    void MoveObject(ObjectId object, int32_t left, int32_t top) override { m_chart.MoveObject(object, left, top); }

  private:
    CanvasModel& m_chart;
};

} // namespace talvex
