#include "catalog/catalog.h"
#include "diagram/canvas.h"
#include "diagram/flowlist.h"
#include "render/canvasindex.h"
#include "render/canvaspainter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace talvex {
namespace {

// Boxes an index must not lose: ordinary ones, one of no height, one of a
// negative height, one far above the origin, one far below everything else
// (which stretches the bands), two linked across the whole column, and
// boxes that end exactly on the band edges.
class CanvasIndexTest : public ::testing::Test {
  protected:
    CanvasIndexTest()
    {
        for (int i = 0; i < 40; ++i)
            m_canvas.AddShape(20, 30 * i, 80, 24, skRectangle);
        m_canvas.AddShape(10, 500, 60, 0, skRectangle);
        m_canvas.AddShape(10, 700, 60, -40, skRectangle);
        m_canvas.AddShape(-50, -9000, 40, 40, skRoundRect);
        m_canvas.AddShape(0, 255, 10, 1, skRectangle);
        m_canvas.AddShape(0, 256, 10, 256, skRectangle);
        FcObject* top = m_canvas.Objects().front().get();
        FcObject* far = m_canvas.AddShape(30, 2000000000, 40, 40, skRectangle);
        m_canvas.AddLink(top, 2, far, 8);
        m_canvas.AddLink(m_canvas.Objects()[3].get(), 6, m_canvas.Objects()[30].get(), 6);
    }

    CanvasModel m_canvas;
};

TEST_F(CanvasIndexTest, FindsEveryItemThatReachesTheRowsInDrawingOrder)
{
    CanvasIndex index;
    index.Build(m_canvas);
    const struct {
        int32_t top, bottom;
    } strips[] = {{0, 1},       {255, 256}, {256, 257},     {511, 513},
                  {480, 520},   {660, 700}, {-9000, -8999}, {-20000, 0},
                  {100, 100},   {600, 500}, {0, 1200},      {1999999990, 2000000001},
                  {1500, 1600}, {-1, 0},    {700, 701},     {-1000000000, 1000000000}};
    for (const auto& strip : strips) {
        SCOPED_TRACE(::testing::Message() << strip.top << ".." << strip.bottom);
        const FcRect clip{-100000, strip.top, 200000, strip.bottom - strip.top};
        std::vector<uint32_t> objects;
        std::vector<uint32_t> connections;
        index.ObjectsIn(clip.top, clip.Bottom(), objects);
        index.ConnectionsIn(clip.top, clip.Bottom(), connections);
        EXPECT_TRUE(std::is_sorted(objects.begin(), objects.end()));
        EXPECT_EQ(std::adjacent_find(objects.begin(), objects.end()), objects.end());
        EXPECT_TRUE(std::is_sorted(connections.begin(), connections.end()));
        for (uint32_t i = 0; i < m_canvas.Objects().size(); ++i) {
            if (m_canvas.Objects()[i]->Rect().Intersects(clip)) {
                EXPECT_TRUE(std::binary_search(objects.begin(), objects.end(), i)) << "object " << i;
            }
        }
        for (uint32_t i = 0; i < m_canvas.Connections().size(); ++i) {
            if (AroundConnection(*m_canvas.Connections()[i]).Intersects(clip)) {
                EXPECT_TRUE(std::binary_search(connections.begin(), connections.end(), i)) << "connection " << i;
            }
        }
    }
    // A strip far from everything finds nothing to look at.
    std::vector<uint32_t> found;
    index.ObjectsIn(1000000, 1000500, found);
    EXPECT_TRUE(found.empty());
}

// The canvas widget's painter keeps its index between strips; what it draws
// must be what a painter that walks every object draws, also after a move it
// was told of and after an object it was not told of came in.
QImage PaintStrip(CanvasPainter& painter, const QRect& strip)
{
    QImage image(strip.size(), QImage::Format_RGB32);
    QPainter p(&image);
    p.translate(-strip.topLeft());
    painter.Paint(p, strip);
    return image;
}

TEST(CanvasPainterIndexTest, StripsDrawAsWithoutTheIndex)
{
    CanvasModel canvas;
    FlowList flowchart(canvas);
    flowchart.BuildNewFlowchart();
    for (int i = 0; i < 60; ++i)
        flowchart.AppendBlock(bkBiaoDaShi - kBlockKindBase);
    flowchart.RelayoutFlowchart();
    canvas.SelectExclusively(flowchart.LastAppendedObject);
    CanvasPainter indexed(canvas);
    indexed.KeepIndex();
    const QRect drawn = CanvasPainter::DrawnBounds(canvas);
    auto expectSame = [&] {
        for (int top = drawn.top() - 100; top < drawn.bottom() + 100; top += 173) {
            const QRect strip(drawn.left() - 20, top, drawn.width() + 40, 211);
            SCOPED_TRACE(top);
            CanvasPainter walking(canvas);
            ASSERT_EQ(PaintStrip(indexed, strip), PaintStrip(walking, strip));
        }
    };
    expectSame();

    FcObject* moved = canvas.Objects()[canvas.Objects().size() / 2].get();
    moved->SetTop(moved->Top() + 700);
    indexed.ModelChanged();
    expectSame();

    canvas.AddShape(drawn.left(), drawn.top() + 300, 120, 60, skRoundRect)->SetText("a=1");
    expectSame();
}

} // namespace
} // namespace talvex
