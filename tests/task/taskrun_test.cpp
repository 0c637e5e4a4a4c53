/*
 * Runs a program against a task in a simulated arena and checks what a run reports: which goals
 * hold, whether a failure condition cut it short, why and when it ended, and the robot's path.
 * RunInSetup takes a task, the index of its start setup and the program text. Each test builds its
 * task from a shared arena head plus its own goal, fail and time lines. Region geometry is checked
 * on its own through CentreInside and BodyWithin.
 */
#include "task/taskfile.h"
#include "task/taskrun.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace talvex::task {
namespace {

// An empty walled room, the robot at (400, 750) facing right; regions every
// case may name. Straight on, the robot covers 235 mm a second.
const std::string kTaskHead = "talvex-task 1\n"
                              "title T\n"
                              "arena\n"
                              "size 2000 1500\n"
                              "start 400 750 0\n"
                              "wall 10 10 1990 10\n"
                              "wall 1990 10 1990 1490\n"
                              "wall 1990 1490 10 1490\n"
                              "wall 10 1490 10 10\n"
                              "end\n"
                              "region 方框 rect 1050 600 1350 900\n"
                              "region 窄 rect 1150 600 1250 900\n"
                              "region 起点 disc 400 750 100\n"
                              "region 房间 rect 0 0 2000 1500\n"
                              "region 右 disc 580 930 60\n"
                              "region 左 disc 220 930 60\n";

// The time line comes after the regions, then the test's lines; a parse failure prints the message
// and yields an empty Task.
Task MakeTask(const std::string& lines, int seconds)
{
    const Result<Task> task = ParseTask(Gbk(kTaskHead + "time " + std::to_string(seconds) + "\n" + lines), "");
    EXPECT_TRUE(task) << FromGbk(task.Message()).toStdString();
    return task ? *task : Task{};
}

std::string Program(const std::string& body)
{
    // Same wrapper as in the grading tests but with LF line ends, which the runner takes as well.
    return "qzrobot\nstart\n" + body + "end\n";
}

// Each case holds one goal kind, a program and a time limit, and says whether that single goal is
// met.
struct ConditionCase {
    const char* name;
    const char* goal; // after "goal 1 "
    const char* body; // program lines between start and end
    int seconds;
    bool met;
};

class ConditionTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionTest, IsMetOrNot)
{
    const ConditionCase& c = GetParam();
    // The task has a single goal worth 1, so goalsMet must have exactly one entry.
    const Task task = MakeTask(std::string("goal 1 ") + c.goal + "\n", c.seconds);
    ASSERT_EQ(task.goals.size(), 1u);
    const RunResult run = RunInSetup(task, 0, Program(c.body));
    // Every case runs without failing, so a false result comes from the goal alone and not from a
    // cut-short run.
    EXPECT_FALSE(run.failed) << FromGbk(run.failText).toStdString();
    ASSERT_EQ(run.goalsMet.size(), 1u);
    EXPECT_EQ(run.goalsMet[0], c.met);
}

// A circle to the left of radius 180 mm round (400, 930), once in about 6.4 s:
// it passes 右 (its rightmost point) and 左 (its leftmost).
constexpr const char* kCircle = "motor(100,200);\nlim_loop\n{\n}\n";

// fd(340) takes the centre from x 400 to 1200, the middle of 方框: 800 mm at 235 mm/s, with the
// centre entering at x 1050 after about 2.8 s. So the box is reached by 4 s but not by 2. With a
// 75 mm body reach the body spans 1125 to 1275, inside 方框 but not within 窄. For masked port goals,
// 170 & 15 is 10. In 14 s the circle turns about 2.2 times, so it makes two laps and two visits to
// 左, but not three, nor exactly one.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ConditionTest,
    ::testing::Values(ConditionCase{"InsideAtEnd", "end inside 方框", "fd(340);\n", 10, true},
                      ConditionCase{"InsideAtEndShort", "end inside 方框", "fd(100);\n", 10, false},
                      ConditionCase{"WithinWide", "end within 方框", "fd(340);\n", 10, true},
                      // The centre stops in the narrow region, the body sticks out.
                      ConditionCase{"WithinNarrow", "end within 窄", "fd(340);\n", 10, false},
                      ConditionCase{"InsideEverPassingThrough", "ever inside 方框", "fd(600);\n", 10, true},
                      ConditionCase{"InsideAtEndPassingThrough", "end inside 方框", "fd(600);\n", 10, false},
                      ConditionCase{"ByInTime", "by 4 inside 方框", "fd(340);\n", 10, true},
                      ConditionCase{"ByTooLate", "by 2 inside 方框", "fd(340);\n", 10, false},
                      ConditionCase{"AlwaysInRoom", "always inside 房间", "fd(340);\n", 10, true},
                      ConditionCase{"AlwaysAtStart", "always inside 起点", "fd(340);\n", 10, false},
                      ConditionCase{"NeverWall", "never wall", "fd(340);\n", 10, true},
                      ConditionCase{"NeverWallDrivingOn", "never wall", "fdx();\nwait(1000);\n", 10, false},
                      ConditionCase{"EverWall", "ever wall", "fdx();\nwait(1000);\n", 10, true},
                      ConditionCase{"Ended", "end ended", "fd(10);\n", 10, true},
                      ConditionCase{"EndedNeverInALoop", "end ended", "lim_loop\n{\n}\n", 2, false},
                      ConditionCase{"EndedByInTime", "by 1 ended", "wait(50);\n", 10, true},
                      ConditionCase{"EndedByTooLate", "by 1 ended", "wait(150);\n", 10, false},
                      ConditionCase{"StoppedAtEnd", "end stopped", "motor(100,100);\nwait(100);\n", 10, true},
                      ConditionCase{"StoppedAtTimeLimit", "end stopped", "motor(50,50);\nlim_loop\n{\n}\n", 2, false},
                      ConditionCase{"AlwaysStopped", "always stopped", "wait(100);\nfd(10);\n", 10, false},
                      ConditionCase{"Leds", "end leds 5", "led(5);\n", 10, true},
                      ConditionCase{"LedsOther", "end leds 7", "led(5);\n", 10, false},
                      ConditionCase{"LedsEver", "ever leds 0", "led(0);\nwait(10);\nled(7);\n", 10, true},
                      ConditionCase{"Port", "end port b 170", "ddrb(255);\nportb(170);\n", 10, true},
                      ConditionCase{"PortMasked", "end port b 10 15", "ddrb(255);\nportb(170);\n", 10, true},
                      ConditionCase{"PortMaskedOther", "end port b 0 15", "ddrb(255);\nportb(170);\n", 10, false},
                      // An input pin reads its wiring, not what portX drives.
                      ConditionCase{"PortInputPin", "end port b 170", "ddrb(0);\nportb(170);\n", 10, false},
                      ConditionCase{"Melody", "end melody 8292", "play(\"728292A2\");\n", 10, true},
                      ConditionCase{"MelodyOtherOrder", "end melody 9282", "play(\"728292A2\");\n", 10, false},
                      ConditionCase{"MelodyAnySound", "end melody", "play(\"8201\");\n", 10, true},
                      ConditionCase{"MelodyRestsOnly", "end melody", "play(\"0202\");\n", 10, false},
                      ConditionCase{"Route", "end route 起点 方框", "fd(340);\n", 10, true},
                      ConditionCase{"RouteWrongOrder", "end route 方框 起点", "fd(340);\n", 10, false},
                      ConditionCase{"Laps", "end laps 2 右 左", kCircle, 14, true},
                      ConditionCase{"LapsTooFew", "end laps 3 右 左", kCircle, 14, false},
                      ConditionCase{"LapsExactly", "end laps =2 右 左", kCircle, 14, true},
                      ConditionCase{"Visits", "end visits 2 左", kCircle, 14, true},
                      ConditionCase{"VisitsExactlyOne", "end visits =1 左", kCircle, 14, false},
                      ConditionCase{"Blinks", "end blinks =2",
                                    "loop(2)\n{\nled(0);\nwait(20);\nled(7);\nwait(20);\n}\n", 10, true},
                      ConditionCase{"BlinksTooFew", "end blinks 3",
                                    "loop(2)\n{\nled(0);\nwait(20);\nled(7);\nwait(20);\n}\n", 10, false},
                      // Flashes of a statement's length are no blinks.
                      ConditionCase{"BlinksTooShort", "end blinks 2", "loop(5)\n{\nled(0);\nled(7);\n}\n", 10, false},
                      // Lit at the end: the last one is no blink yet.
                      ConditionCase{"BlinksStillLit", "end blinks =2",
                                    "loop(2)\n{\nled(7);\nwait(20);\nled(0);\nwait(20);\n}\n", 10, false}),
    [](const ::testing::TestParamInfo<ConditionCase>& info) { return std::string(info.param.name); });

TEST(TaskRunTest, ABrokenFailureConditionEndsTheRunAtOnceAndNoGoalCounts)
{
    const Task task = MakeTask("goal 1 ever inside 方框\nfail never wall\n", 20);
    // Through the box, then into the right wall at about 6.4 s.
    const RunResult run = RunInSetup(task, 0, Program("fdx();\nwait(1500);\n"));
    // With a 75 mm body reach, the centre meets the wall at x 1990 after 1515 mm. At 235 mm/s that
    // takes about 6.4 s, which is why the end time lies between 6 and 7 s.
    EXPECT_TRUE(run.failed);
    EXPECT_EQ(run.endReason, "fail");
    EXPECT_GT(run.endUs, 6000000);
    EXPECT_LT(run.endUs, 7000000);
    EXPECT_EQ(FromGbk(run.failText).toStdString(), "没有做到: 从不碰到墙");
    // The box was passed through before the crash, yet the goal is reported unmet because the run
    // failed.
    EXPECT_EQ(run.goalsMet, std::vector<bool>{false});

    const RunResult clean = RunInSetup(task, 0, Program("fd(340);\n"));
    EXPECT_FALSE(clean.failed);
    EXPECT_EQ(clean.goalsMet, std::vector<bool>{true});
}

TEST(TaskRunTest, AFailureWithADeadlineFailsWhenTheDeadlinePasses)
{
    const Task task = MakeTask("goal 1 end ended\nfail by 1 inside 方框\n", 20);
    const RunResult run = RunInSetup(task, 0, Program("fd(340);\n"));
    EXPECT_TRUE(run.failed);
    // The failure is found within 2 ms after the 1 s deadline. By then the centre has come only
    // about 235 mm and is far from the box.
    EXPECT_GT(run.endUs, 1000000);
    EXPECT_LE(run.endUs, 1002000);
    // One at the end of the run is decided there.
    const Task atEnd = MakeTask("goal 1 end ended\nfail end inside 方框\n", 20);
    // fd(100) stops short of the box, so the end-time failure holds; fd(340) reaches the box and
    // the run does not fail.
    EXPECT_TRUE(RunInSetup(atEnd, 0, Program("fd(100);\n")).failed);
    EXPECT_FALSE(RunInSetup(atEnd, 0, Program("fd(340);\n")).failed);
}

TEST(TaskRunTest, AProgramWithErrorsFailsWithItsFirstError)
{
    const Task task = MakeTask("goal 1 never wall\n", 5);
    const RunResult run = RunInSetup(task, 0, Program("fd(10);\nfly();\n"));
    EXPECT_TRUE(run.failed);
    EXPECT_EQ(run.endReason, "error");
    EXPECT_EQ(FromGbk(run.failText).toStdString().rfind("第4行", 0), 0u);
    EXPECT_EQ(run.goalsMet, std::vector<bool>{false});
}

TEST(TaskRunTest, ARunTimeErrorEndsTheRunButGoalsAreJudged)
{
    const Task task = MakeTask("goal 1 end inside 方框\ngoal 1 end ended\n", 10);
    // Division by zero stops the program after the robot has reached the box. The run is not
    // failed and the box goal is judged as usual, but the ended goal is not met because the
    // program never reached its end.
    const RunResult run = RunInSetup(task, 0, Program("fd(340);\na=0;\nb=1/a;\n"));
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(run.endReason, "error");
    EXPECT_EQ(run.goalsMet, (std::vector<bool>{true, false}));
}

TEST(TaskRunTest, ThePathFollowsTheRobotAndTheRunIsTheSameEveryTime)
{
    const Task task = MakeTask("goal 1 end inside 方框\n", 10);
    const RunResult first = RunInSetup(task, 0, Program(kCircle));
    ASSERT_GT(first.path.size(), 100u);
    EXPECT_NEAR(first.path.front().x, 400, 1e-9);
    double highest = 0;
    for (const sim::Vec2& p : first.path)
        highest = std::max(highest, p.y);
    // The circle's centre is 180 mm above the start at (400, 750), so its highest point is 750 + 2
    // × 180 = 1110, checked to within 15 mm.
    EXPECT_NEAR(highest, 750 + 2 * 180, 15);
    const RunResult second = RunInSetup(task, 0, Program(kCircle));
    // The second run is compared point by point with exact equality, not a tolerance.
    ASSERT_EQ(first.path.size(), second.path.size());
    for (size_t i = 0; i < first.path.size(); ++i) {
        EXPECT_EQ(first.path[i].x, second.path[i].x);
        EXPECT_EQ(first.path[i].y, second.path[i].y);
    }
}

TEST(TaskRunTest, RegionTests)
{
    // A rectangle spans min to max; a disc uses min as its centre.
    Region rect;
    rect.min = {0, 0};
    rect.max = {200, 200};
    // Edges count as inside: (0, 200) is a corner of the square.
    EXPECT_TRUE(CentreInside(rect, {0, 200}));
    EXPECT_FALSE(CentreInside(rect, {-0.1, 100}));
    // BodyWithin needs the centre at least the body's reach from every edge. In the 0 to 200
    // square, 100 is far enough and 74 is not. In the disc of radius 100, 25 off centre leaves 75
    // and 26 leaves 74, so the reach is 75 mm.
    EXPECT_TRUE(BodyWithin(rect, {100, 100}));
    EXPECT_FALSE(BodyWithin(rect, {74, 100}));
    Region disc;
    disc.shape = Region::Shape::kDisc;
    disc.min = {0, 0};
    disc.radius = 100;
    // (60, 80) lies exactly 100 from the centre, so the circle counts as inside; (61, 80) is just
    // beyond it.
    EXPECT_TRUE(CentreInside(disc, {60, 80}));
    EXPECT_FALSE(CentreInside(disc, {61, 80}));
    EXPECT_TRUE(BodyWithin(disc, {25, 0}));
    EXPECT_FALSE(BodyWithin(disc, {26, 0}));
    disc.radius = 70; // smaller than the body
    EXPECT_FALSE(BodyWithin(disc, {0, 0}));
}

} // namespace
} // namespace talvex::task
