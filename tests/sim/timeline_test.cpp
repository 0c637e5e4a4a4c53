/*
 * Checks that a Timeline wrapped around a Simulation shows past moments exactly. Each test drives
 * the run through the timeline, seeks back, and compares the same Simulation object with a fresh
 * one run straight to that time with the same inputs. The timeline moves the simulation it was
 * given, so every check after a seek reads that object. The tests cover replayed inputs, claps and
 * steps, dropping the recorded future when the run goes on from the past, breakpoint stops, and
 * keyframes kept within a memory budget.
 */
#include "sim/simconstants.h"
#include "sim/simulation.h"
#include "sim/timeline.h"
#include "simprogram.h"

#include <gtest/gtest.h>

namespace talvex::sim {
namespace {

using testing::Framed;
using testing::Room;

// Drives, turns, bumps into walls, counts and blinks, forever.
const std::string kBusyProgram =
    Framed("lim_loop\n{\nfd(30);\na=a+1;\nlt(20);\nif(pc2()==1)\n{\nbk(40);\n}\nb=adc1();\nled(a%8);\n"
           "play(\"8131\");\n}");

// Path recording is on so PathPoints can be compared. The limit of 3600 * 1000 ms lies far beyond
// the longest run here, which is 60 s.
RunOptions Recording()
{
    RunOptions options;
    options.recordPath = true;
    options.limitUs = int64_t{3600} * 1000 * kUsPerMs;
    return options;
}

// What the window shows of a moment.
void ExpectSameMoment(const Simulation& shown, const Simulation& fresh)
{
    EXPECT_EQ(shown.At().timeUs, fresh.At().timeUs);
    EXPECT_EQ(shown.At().statements, fresh.At().statements);
    EXPECT_EQ(shown.Body().GetPose().x, fresh.Body().GetPose().x);
    EXPECT_EQ(shown.Body().GetPose().y, fresh.Body().GetPose().y);
    EXPECT_EQ(shown.Body().GetPose().headingDeg, fresh.Body().GetPose().headingDeg);
    EXPECT_EQ(shown.GetOutputs().led, fresh.GetOutputs().led);
    EXPECT_EQ(shown.CurrentLine(), fresh.CurrentLine());
    EXPECT_EQ(shown.Variable(0), fresh.Variable(0));
    EXPECT_EQ(shown.Variable(1), fresh.Variable(1));
    // ASSERT rather than EXPECT, so a length mismatch returns before the loop indexes past the
    // shorter path.
    ASSERT_EQ(shown.PathSize(), fresh.PathSize());
    for (size_t i = 0; i < shown.PathSize(); ++i) {
        ASSERT_EQ(shown.PathPoints()[i].x, fresh.PathPoints()[i].x) << i;
        ASSERT_EQ(shown.PathPoints()[i].y, fresh.PathPoints()[i].y) << i;
    }
}

TEST(TimelineTest, ASeekShowsTheRunAsItWasThen)
{
    Simulation simulation(kBusyProgram, Room(), Recording());
    int heard = 0;
    // The sink counts trace records, so the check after the seeks can show that replaying calls it
    // no more.
    simulation.SetSink([&](const TraceRecord&) { ++heard; });
    Timeline timeline(simulation);
    timeline.RunUntil(20 * 1000 * kUsPerMs);
    const int heardLive = heard;
    // More than 50 keyframes over 20 s means they lie under 400 ms apart on average.
    EXPECT_GT(timeline.KeyframeCount(), 50u);
    // The start, either side of one second, an arbitrary millisecond, and 1 ms before the recorded
    // 20 s end.
    for (const int64_t ms : {0, 1, 999, 1000, 7353, 12000, 19999}) {
        timeline.SeekTo(ms * kUsPerMs);
        EXPECT_FALSE(timeline.AtEnd());
        Simulation fresh(kBusyProgram, Room(), Recording());
        fresh.RunUntil(ms * kUsPerMs);
        SCOPED_TRACE(ms);
        ExpectSameMoment(simulation, fresh);
    }
    EXPECT_EQ(heard, heardLive); // a replay tells the sink nothing
    // 25 s lies past the recorded end, so the seek stops at 20 s instead of running on.
    timeline.SeekTo(25 * 1000 * kUsPerMs);
    EXPECT_TRUE(timeline.AtEnd());
    EXPECT_EQ(simulation.NowUs(), 20 * 1000 * kUsPerMs);
}

// Inputs given during the run (a clap, an input set by hand after a step)
// come back in a replay at the points where they were given.
TEST(TimelineTest, InputsAndStepsAreReplayedWhereTheyCame)
{
    // a+b > 300 switches the LED to 0, so whether it happened depends on when each input was
    // given.
    const std::string program = Framed("lim_loop\n{\na=mic();\nb=adc1();\nif(a+b>300)\n{\nled(0);\nfd(5);\n}\n}");
    Simulation simulation(program, Room(), Recording());
    Timeline timeline(simulation);
    timeline.RunUntil(500 * kUsPerMs);
    timeline.StepStatement();
    timeline.SetManualInput(1, 1000);
    timeline.RunUntil(1200 * kUsPerMs);
    timeline.SetManualInput(1, std::nullopt);
    timeline.RunUntil(1500 * kUsPerMs);
    timeline.Clap();
    timeline.RunUntil(3000 * kUsPerMs);
    const Simulation::Snapshot end = simulation.TakeSnapshot();

    // Rebuilds on a fresh run only the inputs given before ms, in the same order, then seeks the
    // timeline there and compares.
    auto replayTo = [&](int64_t ms) {
        Simulation fresh(program, Room(), Recording());
        fresh.RunUntil(500 * kUsPerMs);
        fresh.StepStatement();
        fresh.SetManualInput(1, 1000);
        if (ms >= 1200) {
            fresh.RunUntil(1200 * kUsPerMs);
            fresh.SetManualInput(1, std::nullopt);
        }
        if (ms >= 1500) {
            fresh.RunUntil(1500 * kUsPerMs);
            fresh.Clap();
        }
        fresh.RunUntil(ms * kUsPerMs);
        timeline.SeekTo(ms * kUsPerMs);
        SCOPED_TRACE(ms);
        ExpectSameMoment(simulation, fresh);
    };
    // One time in each span: after the step and first input, after the input is cleared, after the
    // clap, and 1 ms before the end.
    for (const int64_t ms : {900, 1300, 1600, 2999})
        replayTo(ms);
    EXPECT_EQ(simulation.GetOutputs().led, 0);

    // 3000 ms is the recorded end, so the seek comes back to the state saved in end.
    timeline.SeekTo(3000 * kUsPerMs);
    EXPECT_TRUE(timeline.AtEnd());
    EXPECT_EQ(simulation.At().statements, end.At().statements);
}

TEST(TimelineTest, GoingOnFromThePastDiscardsTheRecordedFuture)
{
    // Both the counter and the path grow with time, so an earlier moment shows a smaller count and
    // a shorter path.
    Simulation simulation(Framed("lim_loop\n{\na=a+1;\nfd(10);\n}"), Room(), Recording());
    Timeline timeline(simulation);
    timeline.RunUntil(10 * 1000 * kUsPerMs);
    const size_t fullPath = simulation.PathSize();
    const int generation = simulation.PathGeneration();
    timeline.SeekTo(4 * 1000 * kUsPerMs);
    const int32_t countThen = simulation.Variable(0);
    EXPECT_LT(simulation.PathSize(), fullPath);
    // Setting an input after seeking back to 4 s cuts the recording there and starts a new path
    // generation.
    timeline.SetManualInput(0, 0); // giving an input is going on, too
    EXPECT_TRUE(timeline.AtEnd());
    EXPECT_EQ(timeline.EndUs(), 4 * 1000 * kUsPerMs);
    EXPECT_NE(simulation.PathGeneration(), generation);
    timeline.RunUntil(5 * 1000 * kUsPerMs);
    EXPECT_EQ(timeline.EndUs(), 5 * 1000 * kUsPerMs);
    EXPECT_GT(simulation.Variable(0), countThen);
    // The cut-off 5–10 s stretch is gone, so 9 s clamps to the new 5 s end.
    timeline.SeekTo(9 * 1000 * kUsPerMs); // beyond the new end
    EXPECT_TRUE(timeline.AtEnd());
    EXPECT_EQ(simulation.NowUs(), 5 * 1000 * kUsPerMs);
}

TEST(TimelineTest, AtABreakpointTheRecordingStopsAndAfterASeekTheRunGoesOn)
{
    // 3 lim_loop, 4 {, 5 wait(100);, 6 led(a);, 7 a=a+1;, 8 }
    Simulation simulation(Framed("lim_loop\n{\nwait(100);\nled(a);\na=a+1;\n}"), Room(), Recording());
    simulation.SetBreakpoints({6});
    Timeline timeline(simulation);
    timeline.RunUntil(60 * 1000 * kUsPerMs);
    EXPECT_TRUE(simulation.AtBreakpoint());
    timeline.RunUntil(60 * 1000 * kUsPerMs);
    EXPECT_TRUE(simulation.AtBreakpoint());
    EXPECT_EQ(simulation.Variable(0), 1);
    const int64_t stopped = simulation.NowUs();
    // One statement back and forward again must bring back the breakpoint stop itself, not only
    // the time, so the next run goes on to a=2.
    timeline.SeekTo(stopped - kStatementCostUs);
    timeline.SeekTo(stopped);
    EXPECT_TRUE(timeline.AtEnd());
    EXPECT_TRUE(simulation.AtBreakpoint());
    EXPECT_EQ(simulation.NextLine(), 6);
    timeline.RunUntil(60 * 1000 * kUsPerMs);
    EXPECT_EQ(simulation.Variable(0), 2);
}

// A keyframe budget far too small for the run: the keyframes thin out, the
// spacing grows, and a seek is still exact.
TEST(TimelineTest, TheKeyframesStayWithinTheirBudget)
{
    Simulation simulation(kBusyProgram, Room(), Recording());
    Timeline::Options options;
    // 10 ms spacing over 60 s would ask for 6000 keyframes, far more than 64 KiB holds.
    options.keyframeSpacingUs = 10 * kUsPerMs;
    options.keyframeBudgetBytes = 64 * 1024;
    Timeline timeline(simulation, options);
    timeline.RunUntil(60 * 1000 * kUsPerMs);
    EXPECT_GT(timeline.KeyframeSpacingUs(), options.keyframeSpacingUs);
    // The path's own storage is left out; what the keyframes take must stay below twice the
    // budget.
    EXPECT_LT(timeline.MemoryBytes() - simulation.PathCapacityBytes(), 2 * options.keyframeBudgetBytes);
    timeline.SeekTo(31234 * kUsPerMs);
    Simulation fresh(kBusyProgram, Room(), Recording());
    fresh.RunUntil(31234 * kUsPerMs);
    ExpectSameMoment(simulation, fresh);
}

} // namespace
} // namespace talvex::sim
