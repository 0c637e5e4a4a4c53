/*
 * Checks FlowList, which keeps a vertical column of items on a CanvasModel: a start terminal, then
 * spots and block panels in turn, then an end terminal. Each spot is a base object with a
 * selectable marker, and each block panel has a Block record with kind and node text beside it.
 * Edits leave the column laid out at x 70 from y 16. The fixture routes the canvas's selection
 * filter to the flow list and counts deferred selection requests instead of running them, so tests
 * call DeferredSelect themselves.
 */
#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "diagram/flowlist.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace talvex;

namespace {

class FlowchartTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        chart.OnSelection = [this](FcObject* o, FcConnection* c, bool& allow) { flow.SelectionFilter(o, c, allow); };
        // Posting only counts here; the pending selection is applied when a test calls
        // DeferredSelect.
        flow.PostDeferredSelect = [this] { ++posted; };
        flow.BuildNewFlowchart();
    }

    TNormalSpot* Spot(int index) { return static_cast<TNormalSpot*>(flow.Item(index)); }
    PanelItem* Panel(int index) { return static_cast<PanelItem*>(flow.Item(index)); }
    FcRect RectOf(int index) { return Panel(index)->Object->Rect(); }
    // Selects the marker of the spot at spotIndex, so InsertBlock puts the new block right after
    // that spot.
    void InsertAt(int spotIndex, int item)
    {
        chart.SelectExclusively(Spot(spotIndex)->Marker);
        flow.InsertBlock(item);
    }

    CanvasModel chart;
    FlowList flow{chart};
    int posted = 0;
};

} // namespace

TEST_F(FlowchartTest, NewFlowchartGeometry)
{
    ASSERT_EQ(flow.Count(), 3);
    EXPECT_EQ(flow.Item(0)->Class(), ItemClass::StartPanel);
    EXPECT_EQ(flow.Item(1)->Class(), ItemClass::NormalSpot);
    EXPECT_EQ(flow.Item(2)->Class(), ItemClass::EndPanel);
    EXPECT_EQ(chart.SingleSelection(), Spot(1)->Marker);

    // The start terminal is 90 by 32 at 70, 16. The spot base follows at 16 + 32 = 48, the marker
    // sits 25 right and 9 down from the base at 95, 57, and the end terminal starts one spot
    // height lower at 80.
    EXPECT_EQ(RectOf(0).left, 70);
    EXPECT_EQ(RectOf(0).top, 16);
    EXPECT_EQ(RectOf(0).width, 90);
    EXPECT_EQ(RectOf(0).height, 32);
    EXPECT_EQ(Spot(1)->Base->Left(), 70);
    EXPECT_EQ(Spot(1)->Base->Top(), 48);
    EXPECT_EQ(Spot(1)->Marker->Left(), 95);
    EXPECT_EQ(Spot(1)->Marker->Top(), 57);
    EXPECT_EQ(RectOf(2).left, 70);
    EXPECT_EQ(RectOf(2).top, 80);

    ASSERT_EQ(chart.Connections().size(), 2u);
    // The first line runs from the start's bottom middle (70 + 45, 16 + 32 - 1) to the marker's
    // top middle. The second runs from the marker's bottom edge at 70 to the end's top at 80.
    EXPECT_EQ(chart.Connections()[0]->From(), (FcPoint{115, 47}));
    EXPECT_EQ(chart.Connections()[0]->To(), (FcPoint{115, 57}));
    EXPECT_EQ(chart.Connections()[1]->From(), (FcPoint{115, 70}));
    EXPECT_EQ(chart.Connections()[1]->To(), (FcPoint{115, 80}));

    EXPECT_EQ(flow.KindOf(flow.StartObject), bkStart);
    EXPECT_EQ(flow.KindOf(flow.EndObject), bkEnd);
    EXPECT_EQ(flow.StartObject->Text(), Gbk("开始"));
    EXPECT_EQ(flow.StartObject->FillColor(), (Rgb{255, 255, 0}));
    EXPECT_EQ(flow.KindOf(Spot(1)->Marker), bkSpot);
    EXPECT_EQ(Spot(1)->Marker->FillColor(), (Rgb{255, 235, 170}));
    // The spot base is neither a block nor a marker, so its kind is 0.
    EXPECT_EQ(flow.KindOf(Spot(1)->Base), 0);
    EXPECT_EQ(flow.ItemHeight(Spot(1)), 32);
}

TEST_F(FlowchartTest, InsertAfterTheSelectedSpot)
{
    // A new flowchart selects its only marker, so the block goes to index 2 with a new spot after
    // it, and the end moves down two heights from 80 to 144.
    flow.InsertBlock(1);
    ASSERT_EQ(flow.Count(), 5);
    auto* panel = static_cast<TSeqPanel*>(flow.Item(2));
    ASSERT_EQ(panel->Class(), ItemClass::SeqPanel);
    EXPECT_EQ(panel->Object->Text(), Gbk("直行"));
    EXPECT_EQ(flow.KindOf(panel->Object), bkZhiXing);
    EXPECT_EQ(flow.BlockShownBy(panel->Object)->data.nodeText, DefaultCtrlNode(bkZhiXing));
    EXPECT_EQ(panel->Object->FillColor(), (Rgb{0, 128, 128}));
    EXPECT_EQ(RectOf(2).top, 80);
    EXPECT_EQ(Spot(3)->Top, 112);
    EXPECT_EQ(RectOf(4).top, 144);
    EXPECT_EQ(chart.SingleSelection(), panel->Object);

    flow.InsertBlock(2); // a panel, not a marker, is selected: nothing happens
    EXPECT_EQ(flow.Count(), 5);
    flow.InsertBlock(14); // no kind behind item 14
    EXPECT_EQ(flow.Count(), 5);
}

TEST_F(FlowchartTest, InsertPositions)
{
    // Each insert goes after the chosen spot, so items 1, 2 and 3 fill the column in order. Item 5
    // at the first spot goes ahead of them, and item 4 at the last spot goes after them.
    InsertAt(1, 1);
    InsertAt(3, 2);
    InsertAt(5, 3);
    InsertAt(1, 5); // first spot: becomes the first block
    EXPECT_EQ(flow.KindOf(Panel(2)->Object), bkYanShi);
    // The last spot is at Count() - 2, just above the end terminal, and its new panel lands at
    // Count() - 3.
    InsertAt(flow.Count() - 2, 4); // last spot: becomes the last block
    EXPECT_EQ(flow.KindOf(Panel(flow.Count() - 3)->Object), bkTingZhiDJ);
    const int32_t expected[] = {bkYanShi, bkZhiXing, bkZhuanXiang, bkQiDongDJ, bkTingZhiDJ};
    const auto blocks = flow.BlockObjects();
    ASSERT_EQ(blocks.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(flow.KindOf(blocks[i]), expected[i]);
    // Shape: start, spot, (panel, spot)*, end; stacked without gaps.
    int32_t y = 16;
    for (int i = 0; i < flow.Count(); ++i) {
        const ItemClass cls = flow.Item(i)->Class();
        // Between the terminals, odd indices are spots and even indices are panels.
        if (i == 0)
            EXPECT_EQ(cls, ItemClass::StartPanel);
        else if (i == flow.Count() - 1)
            EXPECT_EQ(cls, ItemClass::EndPanel);
        else
            EXPECT_EQ(cls, i % 2 ? ItemClass::NormalSpot : ItemClass::SeqPanel);
        // Each item's top is the previous top plus the previous item's height, starting from the
        // start terminal's 16.
        const int32_t top = cls == ItemClass::NormalSpot ? Spot(i)->Base->Top() : Panel(i)->Object->Top();
        EXPECT_EQ(top, y) << i;
        y += flow.ItemHeight(flow.Item(i));
    }
}

TEST_F(FlowchartTest, DeleteTheOnlyBlockSelectsTheFirstMarkerLater)
{
    flow.InsertBlock(9);
    FcObject* block = Panel(2)->Object;
    // Deleting the last block removes its panel and a spot, clears the selection and posts one
    // deferred request; the pending selection holds the first marker's id.
    flow.DeleteBlock(block);
    EXPECT_EQ(flow.Count(), 3);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(chart.SelectedCount(), 0);
    EXPECT_EQ(flow.PendingSelection, Spot(1)->Marker->Id());
    flow.DeferredSelect();
    EXPECT_EQ(chart.SingleSelection(), Spot(1)->Marker);
    EXPECT_EQ(chart.Connections().size(), 2u); // the removed spot took its lines
    EXPECT_EQ(RectOf(2).top, 80);
}

TEST_F(FlowchartTest, DeleteLeavesTheLoopEndAndIgnoresForeignObjects)
{
    flow.InsertBlock(9);
    InsertAt(3, 10);
    // Items 9 and 10 make separate blocks; deleting the first leaves the other, of kind bkLoopEnd,
    // at index 2.
    flow.DeleteBlock(Panel(2)->Object);
    ASSERT_EQ(flow.Count(), 5);
    EXPECT_EQ(flow.KindOf(Panel(2)->Object), bkLoopEnd);
    // Terminals, markers, spot bases and null are not blocks, so each of these deletes leaves the
    // column alone.
    flow.DeleteBlock(flow.StartObject);
    flow.DeleteBlock(Spot(1)->Marker);
    flow.DeleteBlock(Spot(1)->Base);
    flow.DeleteBlock(nullptr);
    EXPECT_EQ(flow.Count(), 5);
}

TEST_F(FlowchartTest, TallPanelMovesTheRestDownByEight)
{
    // The column is now start, spot 1, panel 2, spot 3, panel 4, spot 5, and the end at 6.
    flow.InsertBlock(20);
    InsertAt(3, 1);
    const int32_t spotTop = Spot(3)->Base->Top();
    const int32_t lastTop = RectOf(6).top;
    // Raising panel 2 from 32 to 40 pushes everything below it down by the difference of 8 once
    // the column is laid out again.
    flow.SetBlockHeight(Panel(2)->Object, 40);
    flow.RelayoutFlowchart();
    EXPECT_EQ(Panel(2)->Height, 40);
    EXPECT_EQ(Spot(3)->Base->Top(), spotTop + 8);
    EXPECT_EQ(Spot(3)->Base->Top(), RectOf(2).top + 40);
    EXPECT_EQ(RectOf(6).top, lastTop + 8);
    flow.SetBlockHeight(flow.StartObject, 50); // terminals are not block panels
    EXPECT_EQ(flow.StartObject->Height(), 32);
}

TEST_F(FlowchartTest, RelayoutPutsDraggedItemsBack)
{
    flow.InsertBlock(1);
    // The panel and a marker are dragged away, and the later insert below them must put both back
    // in the column.
    Panel(2)->Object->SetLeft(300);
    Panel(2)->Object->SetTop(300);
    Spot(1)->Marker->SetLeft(200);
    InsertAt(3, 2);
    EXPECT_EQ(RectOf(2).left, 70);
    EXPECT_EQ(RectOf(2).top, 80);
    EXPECT_EQ(Spot(1)->Marker->Left(), 95);
    EXPECT_EQ(Spot(1)->Marker->Top(), 57);
}

// Every edit leaves the column as a whole relayout would, whether or not an
// object above the edit was dragged away since the last layout.
TEST_F(FlowchartTest, EveryEditLeavesTheWholeColumnLaidOut)
{
    // Each edit runs twice on a fresh column of three blocks: once as laid out, and once after a
    // panel and a marker above the edit were dragged. The result must match a full relayout in the
    // left, top and height of every object.
    const struct {
        const char* what;
        std::function<void()> edit;
    } edits[] = {
        {"insert", [this] { InsertAt(5, 2); }},
        {"delete", [this] { flow.DeleteBlock(Panel(6)->Object); }},
        {"remove", [this] { flow.RemoveBlockAt(4); }},
        {"place", [this] { flow.PlaceBlock(6, flow.RecordAt(2)); }},
        {"restore taller",
         [this] {
             BlockState record = flow.RecordAt(4);
             record.height = kTallPanelHeight;
             flow.RestoreBlock(4, record);
         }},
    };
    auto positions = [this] {
        std::vector<FcRect> rects;
        for (const auto& object : chart.Objects())
            rects.push_back(object->Rect());
        return rects;
    };
    for (const auto& e : edits) {
        for (const bool dragged : {false, true}) {
            flow.ClearFlowchart();
            flow.BuildNewFlowchart();
            // All three go after the first spot, so the column is start, panels at 2, 4 and 6 with
            // spots between, then the end at 8.
            for (int i = 0; i < 3; ++i)
                InsertAt(1, 1 + i);
            if (dragged) {
                // MoveObject moves by id on the canvas, without going through the flow list.
                chart.MoveObject(Panel(2)->Object->Id(), 300, 300);
                chart.MoveObject(Spot(3)->Marker->Id(), 200, 10);
            }
            e.edit();
            const std::vector<FcRect> edited = positions();
            flow.RelayoutFlowchart();
            const std::vector<FcRect> laidOut = positions();
            ASSERT_EQ(edited.size(), laidOut.size()) << e.what;
            for (size_t i = 0; i < edited.size(); ++i) {
                EXPECT_EQ(edited[i].left, laidOut[i].left) << e.what << dragged << i;
                EXPECT_EQ(edited[i].top, laidOut[i].top) << e.what << dragged << i;
                EXPECT_EQ(edited[i].height, laidOut[i].height) << e.what << dragged << i;
            }
        }
    }
}

TEST_F(FlowchartTest, SelectionFilter)
{
    flow.InsertBlock(1);
    struct Case {
        const char* what;
        FcObject* object;
        bool allowed;
    };
    const Case cases[] = {
        {"start terminal", flow.StartObject, false}, {"end terminal", flow.EndObject, false},
        {"spot base", Spot(1)->Base, false},         {"second spot base", Spot(3)->Base, false},
        {"marker", Spot(3)->Marker, true},           {"block panel", Panel(2)->Object, true},
    };
    // Only markers and block panels pass the filter; clicking a terminal or a spot base leaves
    // nothing selected.
    for (const Case& c : cases) {
        chart.ClickSelect(c.object);
        EXPECT_EQ(chart.SingleSelection() == c.object, c.allowed) << c.what;
    }
    bool allow = true;
    // The filter also refuses connections.
    flow.SelectionFilter(nullptr, chart.Connections()[0].get(), allow);
    EXPECT_FALSE(allow);
}

TEST_F(FlowchartTest, Lookups)
{
    flow.InsertBlock(1);
    EXPECT_EQ(flow.IndexOfPanelObject(Panel(2)->Object), 2);
    EXPECT_EQ(flow.IndexOfPanelObject(flow.StartObject), -1);
    EXPECT_EQ(flow.IndexOfPanelObject(Spot(1)->Marker), -1);
    EXPECT_EQ(flow.IndexOfSpotMarker(Spot(3)->Marker), 3);
    EXPECT_EQ(flow.IndexOfSpotMarker(Panel(2)->Object), -1);
    EXPECT_EQ(flow.IndexOfSpotBase(Spot(3)->Base), 3);
    // A null item gives 0 for both left and height.
    EXPECT_EQ(flow.ItemLeft(nullptr), 0);
    EXPECT_EQ(flow.ItemHeight(nullptr), 0);
}

TEST_F(FlowchartTest, AppendBlocks)
{
    flow.AppendBlock(1);
    flow.AppendBlock(2);
    flow.AppendBlock(3);
    EXPECT_EQ(Panel(6)->Object->Top(), 0); // no relayout yet
    flow.RelayoutFlowchart();
    ASSERT_EQ(flow.Count(), 9);
    EXPECT_EQ(flow.KindOf(Panel(2)->Object), bkZhiXing);
    EXPECT_EQ(flow.KindOf(Panel(4)->Object), bkZhuanXiang);
    EXPECT_EQ(flow.KindOf(Panel(6)->Object), bkQiDongDJ);
    EXPECT_EQ(flow.LastAppendedObject, Panel(6)->Object);
    // There are nine items, each 32 high, so the end terminal starts eight heights below 16: 16 +
    // 256 = 272.
    EXPECT_EQ(RectOf(8).top, 16 + 32 * 8);
    EXPECT_EQ(chart.SingleSelection(), Spot(1)->Marker); // selection untouched

    flow.AppendBlock(7);
    EXPECT_EQ(flow.LastAppendedObject->Text(), Gbk("红外线"));
    EXPECT_EQ(flow.KindOf(flow.LastAppendedObject), bkHongWai);
    // Item 7's block starts with empty node text, where item 1's gets the DefaultCtrlNode of its
    // kind.
    EXPECT_TRUE(flow.BlockShownBy(flow.LastAppendedObject)->data.nodeText.empty());
    FcObject* last = flow.LastAppendedObject;
    // Item 14 has no kind, so nothing is added and LastAppendedObject still holds the panel from
    // item 7.
    flow.AppendBlock(14);
    EXPECT_EQ(flow.Count(), 11);
    EXPECT_EQ(flow.LastAppendedObject, last);
}

TEST_F(FlowchartTest, ClearEmptiesListAndCanvas)
{
    flow.InsertBlock(1);
    flow.ClearFlowchart();
    EXPECT_EQ(flow.Count(), 0);
    EXPECT_TRUE(chart.Objects().empty());
    EXPECT_TRUE(chart.Connections().empty());
    // The terminals are gone: a new object at a freed terminal's address must
    // not be taken for one (the new flowchart's marker would stay unselected).
    EXPECT_EQ(flow.StartObject, nullptr);
    EXPECT_EQ(flow.EndObject, nullptr);
    // Clearing an already empty column does nothing.
    flow.ClearFlowchart();
    EXPECT_EQ(flow.Count(), 0);
    flow.BuildNewFlowchart();
    EXPECT_EQ(flow.Count(), 3);
    EXPECT_EQ(chart.Objects().size(), 6u);
    EXPECT_EQ(chart.SingleSelection(), static_cast<TNormalSpot*>(flow.Item(1))->Marker);
}

TEST_F(FlowchartTest, BlocksKeepTheirDataAndIdsBesideTheirPanels)
{
    InsertAt(1, 1);
    InsertAt(3, 5);
    // Node text given here replaces the default for the kind.
    flow.AppendBlock(2, "<CtrlNode type=\"2\"/>");
    const std::vector<const Block*> blocks = flow.Blocks();
    const std::vector<FcObject*> panels = flow.BlockObjects();
    ASSERT_EQ(blocks.size(), 3u);
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i]->panel, panels[i]->Id());
        EXPECT_EQ(flow.BlockShownBy(panels[i]), blocks[i]);
        EXPECT_EQ(flow.KindOf(panels[i]), blocks[i]->data.kindCode);
    }
    EXPECT_EQ(blocks[2]->data, (BlockData{bkZhuanXiang, "<CtrlNode type=\"2\"/>"}));
    // BlockAt takes an item index: 2 is the first panel and 1 is a spot.
    EXPECT_EQ(flow.BlockAt(2), blocks[0]);
    EXPECT_EQ(flow.BlockAt(1), nullptr); // a spot
    EXPECT_EQ(flow.BlockShownBy(Spot(1)->Marker), nullptr);
    EXPECT_EQ(flow.BlockShownBy(nullptr), nullptr);

    // An id names one block for good: a block made again after a removal,
    // with the same data, gets a new one.
    const BlockId removed = blocks[1]->id;
    // The record is taken before the removal, so PlaceBlock can put the same data back at the same
    // index.
    const BlockState record = flow.RecordAt(4);
    ASSERT_TRUE(flow.RemoveBlockAt(4));
    FcObject* again = flow.PlaceBlock(4, record);
    ASSERT_NE(again, nullptr);
    const Block* placed = flow.BlockShownBy(again);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->data, record.data);
    std::vector<BlockId> ids;
    for (const Block* block : flow.Blocks())
        ids.push_back(block->id);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), removed), 0);
    std::sort(ids.begin(), ids.end());
    // Sorting and then finding no duplicate with unique shows that every block id is distinct.
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());

    flow.SetNodeText(again, "<CtrlNode type=\"5\"/>");
    EXPECT_EQ(flow.BlockShownBy(again)->data.nodeText, "<CtrlNode type=\"5\"/>");
    flow.SetNodeText(Spot(1)->Marker, "ignored"); // not a block: nothing to set
    EXPECT_EQ(flow.KindOf(Spot(1)->Marker), bkSpot);
    CanvasModel other;
    // An object from another canvas is unknown to the flow list and has kind 0.
    EXPECT_EQ(flow.KindOf(other.AddShape(0, 0, 1, 1, skRectangle)), 0);
}
