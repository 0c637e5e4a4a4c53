/*
 * Checks that FlowList finds each block both from its panel object and from its id through
 * inserts, removals, placements, whole replacements and a rebuild. The fixture starts from a new
 * flowchart. ExpectEveryBlockFound walks the item column and cross-checks BlockShownBy, BlockAt,
 * FindBlock, IndexOfBlock and KindOf for each item.
 */
#include "catalog/catalog.h"
#include "diagram/flowlist.h"

#include <gtest/gtest.h>

#include <vector>

using namespace talvex;

namespace {

// Every block is found from its panel object and from its id, whatever the
// column went through; a removed block, a spot marker, a terminal and another
// canvas's object with a block panel's id are not blocks.
class BlockLookupTest : public ::testing::Test {
  protected:
    void SetUp() override { flow.BuildNewFlowchart(); }

    // InsertBlock adds after the selected marker, so the spot's marker is selected first and the
    // new block lands at spotIndex + 1.
    void InsertAfterMarker(int spotIndex, int item)
    {
        chart.SelectExclusively(static_cast<TNormalSpot*>(flow.Item(spotIndex))->Marker);
        flow.InsertBlock(item);
    }

    // Every block of the column, checked both ways and by its kind.
    void ExpectEveryBlockFound()
    {
        for (int i = 0; i < flow.Count(); ++i) {
            const FlowItem* item = flow.Item(i);
            if (item->Class() == ItemClass::NormalSpot) {
                const FcObject* marker = static_cast<const TNormalSpot*>(item)->Marker;
                EXPECT_EQ(flow.BlockShownBy(marker), nullptr) << i;
                EXPECT_EQ(flow.KindOf(marker), bkSpot) << i;
                continue;
            }
            const FcObject* object = static_cast<const PanelItem*>(item)->Object;
            const Block* block = flow.BlockAt(i);
            EXPECT_EQ(flow.BlockShownBy(object), block) << i;
            // The only panels without a block are the start and end terminals.
            if (!block) {
                EXPECT_EQ(flow.KindOf(object), item->Class() == ItemClass::StartPanel ? bkStart : bkEnd) << i;
                continue;
            }
            EXPECT_EQ(flow.FindBlock(block->id), block) << i;
            EXPECT_EQ(flow.IndexOfBlock(block->id), i);
            EXPECT_EQ(block->panel, object->Id()) << i;
            EXPECT_EQ(flow.KindOf(object), block->data.kindCode) << i;
        }
    }

    CanvasModel chart;
    // Members are built in declaration order, so chart exists before flow takes it and is
    // destroyed after it.
    FlowList flow{chart};
};

} // namespace

TEST_F(BlockLookupTest, BlocksAreFoundThroughInsertsRemovalsAndReplacements)
{
    flow.AppendBlock(1);
    flow.AppendBlock(5);
    flow.RelayoutFlowchart();
    // After two appends and a relayout the column is start, spot 1, block, spot 3, block, spot 5,
    // end. Spot 1 puts the new block at index 2, which shifts the appended ones to 4 and 8, and
    // spot 5 then sits between them.
    InsertAfterMarker(1, 20); // before every block made earlier
    InsertAfterMarker(5, 10); // in the middle
    ExpectEveryBlockFound();

    // Index 4 is the first appended block at this point.
    const Block* removed = flow.BlockAt(4);
    ASSERT_NE(removed, nullptr);
    const BlockId removedId = removed->id;
    ASSERT_TRUE(flow.RemoveBlockAt(4));
    EXPECT_EQ(flow.FindBlock(removedId), nullptr);
    EXPECT_EQ(flow.IndexOfBlock(removedId), -1);
    ExpectEveryBlockFound();

    const std::vector<BlockState> records = flow.BlockRecords();
    // The last block's record is placed again at index 2, beside the block it came from.
    ASSERT_NE(flow.PlaceBlock(2, records.back()), nullptr); // as an undo puts a block back
    ExpectEveryBlockFound();
    std::vector<BlockId> before;
    for (const Block* block : flow.Blocks())
        before.push_back(block->id);
    // ReplaceBlocks rebuilds the blocks from the records: none of the ids gathered before survive,
    // and the count follows the records.
    flow.ReplaceBlocks(records);
    for (BlockId id : before)
        EXPECT_EQ(flow.FindBlock(id), nullptr) << id;
    ASSERT_EQ(flow.Blocks().size(), records.size());
    ExpectEveryBlockFound();

    flow.ClearFlowchart();
    EXPECT_EQ(flow.FindBlock(before.back()), nullptr);
    flow.BuildNewFlowchart();
    flow.AppendBlock(9);
    flow.RelayoutFlowchart();
    ExpectEveryBlockFound();
}

TEST_F(BlockLookupTest, AnotherCanvasesObjectWithAPanelsIdIsNoBlock)
{
    flow.AppendBlock(1);
    flow.RelayoutFlowchart();
    const ObjectId panel = flow.Blocks().front()->panel;
    CanvasModel other;
    const FcObject* stranger = nullptr;
    // Shapes are added to the other canvas until its ids reach the panel's id, giving a foreign
    // object with the same id, so a lookup matching on id alone would wrongly find a block.
    while (!stranger || stranger->Id() < panel)
        stranger = other.AddShape(0, 0, 10, 10, skRectangle);
    ASSERT_EQ(stranger->Id(), panel);
    EXPECT_EQ(flow.BlockShownBy(stranger), nullptr);
    // KindOf answers 0 for an object the column does not show.
    EXPECT_EQ(flow.KindOf(stranger), 0);
    EXPECT_EQ(flow.FindBlock(kNoBlock), nullptr);
}
