// Watching a run: breakpoints, stepping by block, the variables, inputs set
// by hand, and line numbers that are the user's.

#include "sim/robottext.h"
#include "sim/simconstants.h"
#include "sim/simulation.h"
#include "simprogram.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace talvex::sim {
namespace {

using testing::Framed;
using testing::Room;

TEST(RunControlTest, ARunStopsBeforeABreakpointsStatementAndGoesOnFromIt)
{
    // 3 lim_loop, 4 {, 5 a=a+1;, 6 wait(10);, 7 }
    Simulation simulation(Framed("lim_loop\n{\na=a+1;\nwait(10);\n}"), Room());
    simulation.SetBreakpoints({5});
    simulation.RunUntil(10 * 1000 * kUsPerMs);
    EXPECT_TRUE(simulation.AtBreakpoint());
    EXPECT_EQ(simulation.NextLine(), 5);
    EXPECT_EQ(simulation.Variable(0), 0);
    const int64_t first = simulation.NowUs();
    EXPECT_LT(first, kUsPerMs);

    // Going on runs the statement at the breakpoint, then stops there on the next pass.
    simulation.RunUntil(10 * 1000 * kUsPerMs);
    EXPECT_TRUE(simulation.AtBreakpoint());
    EXPECT_EQ(simulation.Variable(0), 1);
    EXPECT_EQ(simulation.NowUs(), first + 100 * kUsPerMs + 3 * kStatementCostUs);

    simulation.SetBreakpoints({});
    simulation.RunUntil(1000 * kUsPerMs);
    EXPECT_FALSE(simulation.AtBreakpoint());
    EXPECT_EQ(simulation.NowUs(), 1000 * kUsPerMs);
    EXPECT_GT(simulation.Variable(0), 5);
}

TEST(RunControlTest, AWhileLoopsNextPassStopsAtItsHead)
{
    // 3 while(a<3), 4 {, 5 a=a+1;, 6 }
    Simulation simulation(Framed("while(a<3)\n{\na=a+1;\n}"), Room());
    simulation.SetBreakpoints({3});
    int stops = 0;
    while (!simulation.Ended() && stops < 10) {
        simulation.RunToEnd();
        stops += simulation.AtBreakpoint() ? 1 : 0;
    }
    EXPECT_EQ(stops, 4); // entering, and before each test after a pass
}

// The line-to-block map of: 1 qzrobot, 2 start, 3..4 block 0 (key and play),
// 5 lim_loop and 6 { block 1, 7 led block 2, 8 } block 3, 9 end.
const std::vector<int> kBlockOfLine = {-1, -1, 0, 0, 1, 1, 2, 3, -1};

TEST(RunControlTest, AStepByBlockRunsUntilAnotherBlockRuns)
{
    Simulation simulation(Framed("key(2);\nplay(\"8182\");\nlim_loop\n{\nled(a);\n}"), Room());
    struct Step {
        int line;
        bool changed;
    };
    // The melody's block: both its statements, and the step waits out both
    // notes before the next block starts.
    const Step steps[] = {{3, true}, {5, true}, {7, true}, {8, true}, {7, true}};
    for (const Step& step : steps) {
        EXPECT_EQ(simulation.StepBlock(kBlockOfLine), step.changed);
        EXPECT_EQ(simulation.CurrentLine(), step.line);
    }
    EXPECT_GE(simulation.NowUs(), 2 * 125 * kUsPerMs);

    // Without a map every line is a block of its own.
    Simulation plain(Framed("a=1;\nb=2;"), Room());
    EXPECT_TRUE(plain.StepBlock({}));
    EXPECT_EQ(plain.CurrentLine(), 3);
    EXPECT_TRUE(plain.StepBlock({}));
    EXPECT_EQ(plain.CurrentLine(), 4);
}

TEST(RunControlTest, AStepByBlockEndsAtABreakpointTheEndOrItsLimit)
{
    // One block of three statements; the step runs the next statement even
    // on a breakpoint, and stops before the following one on a breakpoint.
    const std::vector<int> oneBlock = {-1, -1, 0, 0, 0, -1};
    Simulation stopped(Framed("a=1;\nb=2;\nc=3;"), Room());
    stopped.SetBreakpoints({4, 5});
    stopped.StepStatement();
    EXPECT_FALSE(stopped.StepBlock(oneBlock));
    EXPECT_EQ(stopped.CurrentLine(), 4);
    EXPECT_TRUE(stopped.AtBreakpoint());

    Simulation ending(Framed("a=1;"), Room());
    EXPECT_TRUE(ending.StepBlock({-1, -1, 0, -1}));
    EXPECT_TRUE(ending.StepBlock({-1, -1, 0, -1})); // on to "end", no block
    EXPECT_TRUE(ending.Ended());
    EXPECT_FALSE(ending.StepBlock({-1, -1, 0, -1}));

    // An endless loop inside one block: the step gives up.
    Simulation endless(Framed("lim_loop\n{\n}"), Room());
    EXPECT_TRUE(endless.StepBlock(oneBlock));
    EXPECT_FALSE(endless.StepBlock(oneBlock, 1000));
    EXPECT_FALSE(endless.Ended());
    EXPECT_EQ(endless.At().statements, 1001);
}

TEST(RunControlTest, TheVariablesInUseAndTheOnesTheLastStatementChanged)
{
    Simulation simulation(Framed("a=1;\nz=a+b;\nz=1;\nled(c);"), Room());
    EXPECT_EQ(simulation.UsedVariables(), (1u << 0) | (1u << 1) | (1u << 2) | (1u << 25));
    const uint32_t changed[] = {1u << 0, 1u << 25, 0, 0};
    for (const uint32_t expected : changed) {
        simulation.StepStatement();
        EXPECT_EQ(simulation.ChangedVariables(), expected) << simulation.CurrentLine();
    }
}

TEST(RunControlTest, WithRecordVariablesAChangeMakesARecordThatNamesIt)
{
    RunOptions options;
    options.recordVariables = true;
    Simulation simulation(Framed("a=1;\na=1;\nb=2;\nc=3;\nled(0);"), Room(), options);
    std::vector<TraceRecord> records;
    simulation.SetSink([&](const TraceRecord& record) { records.push_back(record); });
    simulation.RunToEnd();
    std::vector<uint32_t> changed;
    for (const TraceRecord& record : records)
        changed.push_back(record.changedVariables);
    EXPECT_EQ(changed, (std::vector<uint32_t>{0, 1u << 0, 1u << 1, 1u << 2, 0, 0}));
    EXPECT_EQ(records[3].variables[2], 3);
}

TEST(RunControlTest, AnInputSetByHandIsWhatTheProgramReads)
{
    // The floor under the room is grey 200; the switches are open.
    Simulation simulation(Framed("a=adc1();\nb=pc2();\nc=pinc();\nd=mic();\na=adc1();"), Room());
    simulation.SetManualInput(1, 5000); // adc1, brought to 1023
    simulation.SetManualInput(kManualSwitch0 + 2, 1);
    simulation.SetManualInput(kManualMic, 1);
    EXPECT_EQ(simulation.ManualInput(1), kMaxAdcValue);
    for (int i = 0; i < 4; ++i)
        simulation.StepStatement();
    EXPECT_EQ(simulation.Variable(0), kMaxAdcValue);
    EXPECT_EQ(simulation.Variable(1), 1);
    EXPECT_EQ(simulation.Variable(2), 1 << 2);
    EXPECT_EQ(simulation.Variable(3), 1);
    simulation.SetManualInput(1, std::nullopt);
    EXPECT_EQ(simulation.ManualInput(1), std::nullopt);
    simulation.StepStatement();
    EXPECT_EQ(simulation.Variable(0), 200);
}

// The simulator runs what the robot receives and speaks of the user's lines:
// its current line, its breakpoints and the line its messages name.
TEST(RunControlTest, LinesAreTheUsersAfterCleaning)
{
    const RobotText robot =
        CleanViewText(QStringLiteral("qzrobot\nstart\n/* 说明\n\na=1;\n   /* 空\nb=a/0;   /* 出错\nend\n"));
    RunOptions options;
    options.sourceLines = robot.sourceLines;
    Simulation simulation(robot.text, Room(), options);
    EXPECT_FALSE(simulation.HasProgramErrors()); // a warning only
    simulation.SetBreakpoints({7});
    simulation.RunToEnd();
    EXPECT_TRUE(simulation.AtBreakpoint());
    EXPECT_EQ(simulation.CurrentLine(), 5);
    EXPECT_EQ(simulation.NextLine(), 7);
    simulation.RunToEnd();
    EXPECT_EQ(simulation.EndReason(), sim::EndReason::kError);
    EXPECT_EQ(FromGbk(simulation.ErrorMessage()), QStringLiteral("第7行: 除数是0, 程序运行到这里会停止"));

    const RobotText bad = CleanViewText(QStringLiteral("qzrobot\n\nstart\n\nfd(;\nend\n"));
    options.sourceLines = bad.sourceLines;
    Simulation refused(bad.text, Room(), options);
    EXPECT_TRUE(FromGbk(refused.FirstError()).startsWith(QStringLiteral("第5行")));
}

} // namespace
} // namespace talvex::sim
