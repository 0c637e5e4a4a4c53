/*
 * Checks how a task's goals and rules turn a submitted program into points and a pass or fail, and
 * how a batch of files becomes report rows. GradeSubmission runs the program once per start pose
 * and keeps a goal only if every run meets it, then adds the rule checks. CheckRule makes those
 * same rule checks one at a time on the block kinds of a Submission. GradeFiles grades many paths
 * on a given number of threads, and a path that cannot be read still gets a Grade with a reason.
 * GradeLine, CsvReport and HtmlReport turn the grades into GBK text.
 */
#include "catalog/catalog.h"
#include "task/taskfile.h"
#include "task/taskgrade.h"
#include "task/taskreport.h"
#include "text/gbk.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace talvex::task {
namespace {

// The robot must stop in the box from two start poses; a loop and at most
// four blocks score too; the allow list keeps to driving, waiting and loops.
const char* const kTask = "talvex-task 1\n"
                          "title 方框\n"
                          "arena room\n"
                          "time 15\n"
                          "region 方框 rect 1050 600 1350 900\n"
                          "goal 4 end inside 方框\n"
                          "goal 2 never wall\n"
                          "allow 直行 延时 停止电机 多次循环头 条件循环头\n"
                          "rule 1 require 循环\n"
                          "rule 1 max-blocks 4\n"
                          "pass 6\n"
                          "variant 近一些\n"
                          "start 700 750 0\n"
                          "end\n";

// Parses the GBK form of the task text. On failure the expectation prints the parser's message and
// an empty Task is returned, so the test goes on and fails on its own checks instead of crashing.
Task LoadTask(const char* text = kTask)
{
    const Result<Task> task = ParseTask(Gbk(text), "");
    EXPECT_TRUE(task) << FromGbk(task.Message()).toStdString();
    return task ? *task : Task{};
}

// Wraps statements in the header and closing lines a program text needs, with CRLF line ends; the
// body must end in its own CRLF.
std::string Program(const std::string& body)
{
    return "qzrobot\r\nstart\r\n" + body + "end\r\n";
}

// Drives until the front switch closes, which stops it in front of the right
// wall, not in the box: a program that works from every start but misses.
const std::string kToTheWall = "fdx();\r\nwhile(pc2()==0)\r\n{\r\n}\r\nstx();\r\n";

TEST(TaskGradeTest, AGoalCountsOnlyWhenEveryRunMeetsIt)
{
    const Task task = LoadTask();
    // Tuned to the first start: 800 mm. From the variant's it stops 300 mm on.
    const Grade tuned = GradeSubmission(task, SubmissionOfText(Program("fd(340);\r\n")));
    // There are two runs: one from the task's own start and one from the variant's start at (700,
    // 750).
    ASSERT_EQ(tuned.runs.size(), 2u);
    EXPECT_EQ(tuned.runs[0].goalsMet, (std::vector<bool>{true, true}));
    EXPECT_EQ(tuned.runs[1].goalsMet, (std::vector<bool>{false, true}));
    // The overall list joins the per-run lists with AND. The box goal holds only in the first run,
    // so it does not count.
    EXPECT_EQ(tuned.goalsMet, (std::vector<bool>{false, true}));
    // never wall 2 + only allowed (must, 0) + max-blocks 1; no loop.
    EXPECT_EQ(tuned.points, 3);
    // Full marks are goals 4 + 2, plus 1 for the loop rule and 1 for the block limit. The allow
    // list scores nothing, so the total is 8 against a pass mark of 6.
    EXPECT_EQ(tuned.maxPoints, 8);
    EXPECT_FALSE(tuned.passed);
}

TEST(TaskGradeTest, PassingNeedsThePassMarkAndEveryMust)
{
    Task task = LoadTask();
    const Submission wall = SubmissionOfText(Program(kToTheWall));
    Grade grade = GradeSubmission(task, wall);
    EXPECT_EQ(grade.goalsMet, (std::vector<bool>{false, true}));
    // The box goal is missed. The wall goal (2), the loop rule met by the while loop (1) and the
    // block limit, kept with four blocks (1), still score.
    EXPECT_EQ(grade.points, 2 + 1 + 1);
    EXPECT_FALSE(grade.passed);
    // Lowering the mark to the points already earned turns the same grade into a pass, because
    // every must holds.
    task.passMark = 4;
    grade = GradeSubmission(task, wall);
    EXPECT_TRUE(grade.passed);
    // The same points with a kind the task does not allow: the must fails.
    const Grade withLed = GradeSubmission(task, SubmissionOfText(Program("led(0);\r\n" + kToTheWall)));
    // The added LED block makes five blocks, so the block limit is lost too; only the wall goal
    // and the loop rule score.
    EXPECT_EQ(withLed.points, 2 + 1);
    EXPECT_FALSE(withLed.rules[0].met);
    EXPECT_EQ(FromGbk(withLed.rules[0].detail).toStdString(), "用了不允许的模块“发光二极管”");
    task.passMark = 0;
    // Even with no mark to reach, a failed must keeps the grade from passing.
    EXPECT_FALSE(GradeSubmission(task, SubmissionOfText(Program("led(0);\r\n" + kToTheWall))).passed);
}

// One row of the rule table: block kinds handed to CheckRule directly, with no program text, and
// the expected result of each task rule in the order the task lists them.
struct RuleCase {
    const char* name;
    std::vector<int32_t> kinds;
    std::vector<bool> met; // only allowed, require loop, max 4 blocks
};

class RuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleTest, ChecksTheBlocks)
{
    const Task task = LoadTask();
    Submission submission;
    submission.kinds = GetParam().kinds;
    std::vector<bool> met;
    for (const Rule& rule : task.rules)
        met.push_back(CheckRule(task, rule, submission).met);
    EXPECT_EQ(met, GetParam().met);
}

// An empty program meets the allow list and the block limit but has no loop. The endless loop
// counts as a loop but is not on the allow list. Five blocks break the limit of four. A servo
// block is neither allowed nor a loop.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleTest,
    ::testing::Values(RuleCase{"Empty", {}, {true, false, true}},
                      RuleCase{"LoopWithItsTail", {bkLoopBegin, bkZhiXing, bkLoopEnd}, {true, true, true}},
                      RuleCase{"WhileLoop", {bkWhileBegin, bkWhileEnd}, {true, true, true}},
                      RuleCase{
                          "FiveBlocks", {bkLoopBegin, bkZhiXing, bkYanShi, bkZhiXing, bkLoopEnd}, {true, true, false}},
                      RuleCase{"EndlessLoopNotAllowed", {bkLimLoopBegin, bkLimLoopEnd}, {false, true, true}},
                      RuleCase{"OtherKind", {bkZhiXing, bkServo}, {false, false, true}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST(TaskGradeTest, AProgramTextThatIsNoFlowchartFailsTheRulesWithTheReason)
{
    const Task task = LoadTask();
    // The text has no end line, so it cannot be turned into blocks and the submission carries a
    // reason instead.
    const Submission text = SubmissionOfText("qzrobot\r\nstart\r\nfd(340);\r\n");
    EXPECT_FALSE(text.blocksProblem.empty());
    // The third rule is the block limit. With no blocks to count it fails, and its detail begins
    // with the reason the flowchart could not be made.
    const RuleResult rule = CheckRule(task, task.rules[2], text);
    EXPECT_FALSE(rule.met);
    EXPECT_EQ(FromGbk(rule.detail).toStdString().rfind("程序不能转成流程图", 0), 0u);
}

class GradeFilesTest : public ::testing::Test {
  protected:
    // Writes the bytes as they are to a file of that name in the temporary directory and returns
    // its path; the directory and its files go away with the fixture.
    std::string Write(const char* name, const std::string& bytes)
    {
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path.toStdString();
    }
    QTemporaryDir m_dir;
};

TEST_F(GradeFilesTest, UnreadableFilesGetARowAndTheOthersAreGraded)
{
    const Task task = LoadTask();
    const std::vector<std::string> paths = {
        Write("a.txt", Program(kToTheWall)),
        m_dir.filePath(QStringLiteral("missing.lcc")).toStdString(),
        Write("broken.lcc", "<TALVEX><record>"),
        Write("b.txt", Program("fd(340);\r\n")),
    };
    // Four paths go on two threads: a graded file, a path with no file, an .lcc file cut short
    // after its opening tags, and another graded file. The grades are read back by the index of
    // their path.
    const std::vector<Grade> grades = GradeFiles(task, paths, 2);
    ASSERT_EQ(grades.size(), 4u);
    EXPECT_TRUE(grades[0].problem.empty());
    EXPECT_EQ(grades[0].points, 4);
    // Both unreadable files get a row with a reason, and such a row does not pass.
    EXPECT_FALSE(grades[1].problem.empty());
    EXPECT_FALSE(grades[2].problem.empty());
    EXPECT_FALSE(grades[1].passed);
    // A file after the unreadable ones is still graded, with the same three points as in the
    // single-submission test.
    EXPECT_EQ(grades[3].points, 3);
    // The line gives the points over full marks, then the verdict.
    EXPECT_EQ(FromGbk(GradeLine(Gbk("a.txt"), grades[0])).toStdString(), "a.txt: 4/8分 不通过");
    const std::string line = FromGbk(GradeLine(Gbk("m.lcc"), grades[1])).toStdString();
    EXPECT_EQ(line.rfind("m.lcc: 无法检查: ", 0), 0u);
    // The reason stays on one line, so each file keeps to one line of output.
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST_F(GradeFilesTest, TheCsvHasARowPerFileWithEveryGoalRuleAndRun)
{
    const Task task = LoadTask();
    const std::vector<std::string> paths = {Write("a.txt", Program(kToTheWall)),
                                            m_dir.filePath(QStringLiteral("missing.lcc")).toStdString()};
    const std::vector<Grade> grades = GradeFiles(task, paths, 1);
    // Labels are passed apart from the grades and must line up with them by index.
    const std::string csv = FromGbk(CsvReport(task, {"a.txt", "missing.lcc"}, grades)).toStdString();
    // Columns are file, points, full marks and verdict, then one per goal, one per rule and one
    // per run, then a note. The unreadable row shows every check as failed and starts its note in
    // quotes.
    const std::string expectedHead = "文件,得分,满分,结果,结束时机器人中心在“方框”里,从不碰到墙,只用任务允许的模块,"
                                     "用到“循环”,最多用4个模块,运行: 基本,运行: 近一些,说明\r\n"
                                     "a.txt,4,8,不通过,×,√,√,√,√,×,×,\r\n"
                                     "missing.lcc,0,8,无法检查,×,×,×,×,×,×,×,\"";
    EXPECT_EQ(csv.substr(0, expectedHead.size()), expectedHead);
    EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
    // There are three line ends, for the head and the two rows, so the quoted note adds no line
    // break of its own.
    EXPECT_EQ(QString::fromStdString(csv).count(QStringLiteral("\n")), 3);
}

TEST_F(GradeFilesTest, GradesDoNotDependOnTheThreads)
{
    const Task task = LoadTask();
    std::vector<std::string> paths;
    const char* bodies[] = {"fd(340);\r\n", "fd(200);\r\n", "led(0);\r\nfd(340);\r\n",
                            "lim_loop\r\n{\r\nfdx();\r\n}\r\n"};
    std::vector<std::string> labels;
    // Eight files use each of the four bodies twice.
    for (int i = 0; i < 8; ++i) {
        const std::string name = "p" + std::to_string(i) + ".txt";
        paths.push_back(Write(name.c_str(), Program(bodies[i % 4])));
        labels.push_back(name);
    }
    const std::vector<Grade> one = GradeFiles(task, paths, 1);
    size_t lastDone = 0;
    size_t calls = 0;
    // The total is 16, one step per run: eight files with two start poses each. With two threads
    // the steps may arrive out of order, hence the maximum.
    const std::vector<Grade> two = GradeFiles(task, paths, 2, [&](size_t done, size_t total) {
        EXPECT_EQ(total, 16u);
        lastDone = std::max(lastDone, done);
        ++calls;
    });
    EXPECT_EQ(calls, 16u);
    EXPECT_EQ(lastDone, 16u);
    // The reports are compared whole, so any difference in order or result caused by the thread
    // count shows up here.
    EXPECT_EQ(CsvReport(task, labels, one), CsvReport(task, labels, two));
    EXPECT_EQ(HtmlReport(task, labels, one), HtmlReport(task, labels, two));
}

TEST_F(GradeFilesTest, TheHtmlReportDrawsEachRunsPathOnItsArena)
{
    const Task task = LoadTask();
    const std::vector<Grade> grades = GradeFiles(task, {Write("a.txt", Program("fd(340);\r\n"))}, 1);
    // The label holds angle brackets to check that the report escapes it.
    const std::string html = HtmlReport(task, {Gbk("小明<1>.txt")}, grades);
    EXPECT_NE(html.find("<meta charset=\"GBK\">"), std::string::npos);
    EXPECT_NE(html.find(Gbk("小明&lt;1&gt;.txt")), std::string::npos);
    // The raw label must not appear anywhere.
    EXPECT_EQ(html.find(Gbk("小明<1>")), std::string::npos);
    size_t svgs = 0;
    for (size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1))
        ++svgs;
    EXPECT_EQ(svgs, 2u); // one per run
    // The first run's path ends in the box, where the robot stopped.
    EXPECT_NE(html.find(" 1200,750\"/>"), std::string::npos);
}

} // namespace
} // namespace talvex::task
