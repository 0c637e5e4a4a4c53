#include "app/breakpoints.h"

#include <gtest/gtest.h>

namespace talvex {
namespace {

// Lines 1-2 the frame, 3-4 block 7, 5 block 9, 6 the frame's end.
const std::vector<ObjectId> kMap = {kNoObject, kNoObject, 7, 7, 9, kNoObject};

TEST(BreakpointsTest, ALineOfABlockStandsForTheBlockOnItsFirstLine)
{
    struct Case {
        std::vector<int> toggled;
        QList<int> lines;
        std::vector<ObjectId> blocks;
    } cases[] = {
        {{4}, {3}, {7}},  // the block's second line: the block, on its first
        {{3, 4}, {}, {}}, // the same block twice: cleared
        {{1}, {1}, {}},   // a frame line keeps its own
        {{5, 6, 1}, {1, 5, 6}, {9}},
    };
    for (const Case& c : cases) {
        Breakpoints breakpoints;
        for (int line : c.toggled)
            breakpoints.ToggleLine(line, kMap);
        EXPECT_EQ(breakpoints.Lines(kMap), c.lines);
        EXPECT_EQ(breakpoints.Blocks(), c.blocks);
    }
}

TEST(BreakpointsTest, ABlockFollowsItsLinesAfterRegenerating)
{
    Breakpoints breakpoints;
    breakpoints.ToggleBlock(9);
    EXPECT_EQ(breakpoints.Lines(kMap), QList<int>{5});
    // A block inserted before it moves its line down.
    const std::vector<ObjectId> moved = {kNoObject, kNoObject, 11, 7, 7, 9, kNoObject};
    EXPECT_EQ(breakpoints.Lines(moved), QList<int>{6});
    // Without generated text in the view, no line stands for it; it stays set.
    EXPECT_TRUE(breakpoints.Lines({}).isEmpty());
    EXPECT_EQ(breakpoints.Blocks(), std::vector<ObjectId>{9});
}

TEST(BreakpointsTest, TheSimulatorsLinesReplaceOnlyWhatItShows)
{
    Breakpoints breakpoints;
    breakpoints.ToggleBlock(9);
    breakpoints.ToggleBlock(42); // a block whose lines this text does not have
    breakpoints.ToggleLine(1, kMap);
    breakpoints.SetLines({4, 6}, kMap);
    EXPECT_EQ(breakpoints.Blocks(), (std::vector<ObjectId>{7, 42}));
    EXPECT_EQ(breakpoints.Lines(kMap), (QList<int>{3, 6}));
}

TEST(BreakpointsTest, ALineOfNoBlockMovesWithItsLine)
{
    Breakpoints breakpoints;
    breakpoints.ToggleLine(1, kMap);
    breakpoints.ToggleLine(6, kMap);
    breakpoints.ToggleBlock(9);
    // Two lines came above the last one; the first line was removed.
    breakpoints.MoveLines({-1, 0, 1, 2, 3, 6});
    EXPECT_EQ(breakpoints.Lines({}), QList<int>{7});
    // The block's breakpoint stays with its block.
    EXPECT_EQ(breakpoints.Blocks(), std::vector<ObjectId>{9});
}

} // namespace
} // namespace talvex
