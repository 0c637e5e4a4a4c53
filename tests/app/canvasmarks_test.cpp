#include "app/canvasmarks.h"
#include "app/canvasview.h"
#include "app/mainwindow.h"
#include "app/programcheck.h"
#include "catalog/catalog.h"

#include "blockfill.h"

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace talvex {
namespace {

// A loop tail without its head, which "检查" marks, before a drive block.
class CanvasMarksTest : public ::testing::Test {
  protected:
    CanvasMarksTest()
    {
        m_form.resize(1400, 900);
        m_form.Splitter1()->setSizes({1100, 200});
        m_form.show();
        m_form.CurrentDocument().LoadBlocks(testing::KindBlocks({bkLoopEnd, bkZhiXing}));
        m_blocks = m_form.Flows().BlockObjects();
        m_form.SpeedButton7Click();
        m_form.Check().Run();
    }

    TdxFlowChart* Canvas() { return m_form.dxFlowChart1(); }

    // The box around the red outline's pixels as the viewport shows them.
    QRect RedBox()
    {
        QApplication::processEvents();
        const QImage shot = Canvas()->viewport()->grab().toImage();
        QRect box;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                    box |= QRect(x, y, 1, 1);
            }
        }
        return box;
    }

    TForm1 m_form;
    std::vector<FcObject*> m_blocks;
};

TEST_F(CanvasMarksTest, OutlineFollowsTheZoom)
{
    ASSERT_EQ(m_form.Marks()->Marked(), std::vector<ObjectId>{m_blocks[0]->Id()});
    const FcObject& block = *m_blocks[0];
    for (int zoom : {50, 100, 300}) {
        SCOPED_TRACE(zoom);
        Canvas()->SetZoom(zoom);
        const double scale = zoom / 100.0;
        const QPoint topLeft = Canvas()->ToViewport(block.Left(), block.Top());
        const QPoint bottomRight = Canvas()->ToViewport(block.Left() + block.Width(), block.Top() + block.Height());
        // Four pixels around the block, in a pen three pixels wide: all scaled.
        const double reach = (4 + 1.5) * scale;
        const double slack = 1.5 * scale + 2;
        const QRect box = RedBox();
        ASSERT_FALSE(box.isEmpty());
        EXPECT_NEAR(box.left(), topLeft.x() - reach, slack);
        EXPECT_NEAR(box.top(), topLeft.y() - reach, slack);
        EXPECT_NEAR(box.right() + 1, bottomRight.x() + reach, slack);
        EXPECT_NEAR(box.bottom() + 1, bottomRight.y() + reach, slack);
    }
}

TEST_F(CanvasMarksTest, MarksGoWhenTheFlowchartChanges)
{
    ASSERT_FALSE(m_form.Marks()->Marked().empty());
    ASSERT_TRUE(m_form.Marks()->isVisible());
    // Dragging, selecting and zooming change nothing the check saw.
    m_form.CurrentDocument().Select(m_blocks[1]->Id());
    Canvas()->ZoomIn();
    EXPECT_FALSE(m_form.Marks()->Marked().empty());

    // The missing head goes in: the outline must not stay until the next check.
    m_form.CurrentDocument().Select(m_form.Flows().ColumnNeighbour(m_blocks[0], -1)->Id());
    m_form.CurrentDocument().InsertBlock(bkLoopBegin - kBlockKindBase);
    EXPECT_TRUE(m_form.Marks()->Marked().empty());
    EXPECT_FALSE(m_form.Marks()->isVisible());
    EXPECT_TRUE(RedBox().isEmpty());

    // Undo brings the fault back, but not the old check's marks.
    m_form.Check().Run();
    m_form.CurrentDocument().Undo();
    EXPECT_TRUE(m_form.Marks()->Marked().empty());
}

} // namespace
} // namespace talvex
