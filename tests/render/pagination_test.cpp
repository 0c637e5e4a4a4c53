#include "diagram/canvas.h"
#include "diagram/flowlist.h"
#include "render/flowchartexport.h"
#include "render/pagination.h"

#include <gtest/gtest.h>

namespace talvex {
namespace {

// A canvas with plain rectangles at the given vertical spans [top, bottom).
struct Column {
    explicit Column(std::initializer_list<std::pair<int, int>> spans)
    {
        for (const auto& [top, bottom] : spans)
            canvas.AddShape(10, top, 20, bottom - top, skRectangle);
    }
    CanvasModel canvas;
};

TEST(PaginationTest, CutsOnlyBetweenObjects)
{
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, int>> objects;
        int areaHeight;
        int pageHeight;
        std::vector<PageSlice> pages;
    };
    const Case cases[] = {
        {"everything fits", {{0, 30}, {40, 70}}, 100, 100, {{0, 100}}},
        {"object across the page end moves down", {{0, 30}, {40, 70}, {80, 90}}, 100, 50, {{0, 40}, {40, 90}}},
        {"no page for the margin below the last object", {{0, 30}}, 60, 40, {{0, 40}}},
        // The connector in the gap stays on the page before: the next page
        // starts with its first block, no stub of a line above it.
        {"cut in a gap: next page starts at the next object", {{0, 30}, {60, 70}}, 100, 45, {{0, 45}, {60, 100}}},
        {"gap after the cut longer than a page", {{0, 30}, {130, 140}}, 150, 45, {{0, 45}, {130, 150}}},
        {"touching objects may part", {{0, 30}, {30, 60}}, 60, 40, {{0, 30}, {30, 60}}},
        {"taller than a page is cut at the page end", {{0, 120}}, 130, 50, {{0, 50}, {50, 100}, {100, 130}}},
        {"overlapping objects stay together", {{0, 30}, {20, 50}, {50, 60}}, 60, 45, {{0, 45}, {45, 60}}},
        {"empty canvas", {}, 100, 30, {{0, 30}, {30, 60}, {60, 90}, {90, 100}}},
    };
    for (const Case& c : cases) {
        Column column(c.objects);
        EXPECT_EQ(PaginateRows(column.canvas, QRect(0, 0, 50, c.areaHeight), c.pageHeight), c.pages) << c.what;
    }
}

TEST(PaginationTest, AreaOffsetAndInvisibleObjects)
{
    Column column({{100, 130}, {140, 170}});
    // Shapeless objects never hold a cut back.
    column.canvas.AddShape(10, 100, 20, 100, skNone);
    EXPECT_EQ(PaginateRows(column.canvas, QRect(0, 90, 50, 90), 50), (std::vector<PageSlice>{{90, 140}, {140, 180}}));
    EXPECT_TRUE(PaginateRows(column.canvas, QRect(), 50).empty());
    EXPECT_TRUE(PaginateRows(column.canvas, QRect(0, 0, 10, 10), 0).empty());
}

TEST(PaginationTest, LongFlowchartPagesNeverCutABlock)
{
    CanvasModel canvas;
    FlowList flows(canvas);
    flows.BuildNewFlowchart();
    for (int i = 0; i < 300; ++i)
        flows.AppendBlock(i % 2 == 0 ? 5 : 1);
    flows.RelayoutFlowchart();
    const QRect area = ExportArea(canvas);
    for (int pageHeight : {100, 237, 1000}) {
        const std::vector<PageSlice> pages = PaginateRows(canvas, area, pageHeight);
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.front().top, area.top());
        // The last page reaches the end panel; only the margin below it may be left out.
        EXPECT_GE(pages.back().bottom, flows.EndObject->Top() + flows.EndObject->Height());
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_LE(pages[i].bottom - pages[i].top, pageHeight);
            // Pages follow each other, skipping at most the connector between
            // two blocks, and are never so short that a lone block would have
            // fitted on the page before.
            if (i > 0) {
                EXPECT_GE(pages[i].top, pages[i - 1].bottom);
                EXPECT_LT(pages[i].top - pages[i - 1].bottom, kPanelHeight);
            }
            if (i + 1 < pages.size()) {
                EXPECT_GT(pages[i].bottom - pages[i].top, pageHeight - kTallPanelHeight - kPanelHeight);
            }
            bool startsWithObject = i == 0;
            for (const auto& o : canvas.Objects()) {
                if (o->ShapeKind() == skNone || o->Height() == 0)
                    continue;
                startsWithObject = startsWithObject || o->Top() == pages[i].top;
                if (i > 0) {
                    EXPECT_FALSE(o->Top() < pages[i].top && o->Top() + o->Height() > pages[i - 1].bottom)
                        << "the object at " << o->Top() << " falls between pages " << i - 1 << " and " << i;
                }
                EXPECT_FALSE(o->Top() < pages[i].bottom && pages[i].bottom < o->Top() + o->Height())
                    << "page " << i << " ends inside the object at " << o->Top();
            }
            // A continuation begins with a block, not with a piece of line above it.
            EXPECT_TRUE(startsWithObject) << "page " << i << " starts at " << pages[i].top;
        }
    }
}

TEST(PaginationTest, FooterNamesDocumentAndPage)
{
    EXPECT_EQ(PageFooter(QStringLiteral("robot1.lcc"), 2, 5), QString::fromUtf8(u8"robot1.lcc    第 2 页，共 5 页"));
}

} // namespace
} // namespace talvex
