/*
 * Tests the task file reader: ParseTask on text in memory, ReadTaskFile on files in a temporary
 * folder, and the lookups KindsNamed, ShippedTaskNames and FindTask. Texts are written as UTF-8
 * literals and turned into GBK before parsing; GBK results and messages are turned back into UTF-8
 * for comparison. One large task checks each kind of line, including variants that change the
 * start, the regions and the marks. A parameterised table checks that each bad line gives its
 * Chinese message with the right line number. Folder tests check that the arena and starter beside
 * a task are found.
 */
#include "catalog/catalog.h"
#include "sim/simconstants.h"
#include "task/taskfile.h"
#include "text/gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace talvex::task {
namespace {

// A task's text from UTF-8 source lines, as a teacher's editor saves it (GBK).
std::string TaskText(const std::string& utf8)
{
    // The parser reads GBK bytes, so every literal passes through here; the Chinese keywords and
    // names would not match otherwise.
    return Gbk(utf8);
}

std::string Utf8(const std::string& gbk)
{
    // Reverses TaskText, so that GBK messages and names compare against UTF-8 literals.
    return FromGbk(gbk).toStdString();
}

// An inline arena: a bare "arena" opens a block that runs to "end". The start x of 400 is what
// setups[0] is checked against below.
constexpr const char* kArenaLines = "arena\n"
                                    "size 2000 1500\n"
                                    "start 400 750 0\n"
                                    "wall 10 10 1990 10\n"
                                    "end\n";

TEST(TaskFileTest, ReadsEveryPartOfAGoodTask)
{
    // "#" after a keyword stays part of the value, as the title check shows. The rect corners are
    // given as high then low and come out as min and max.
    const Result<Task> task = ParseTask(TaskText("talvex-task 1\n"
                                                 "# a comment\n"
                                                 "title 开进方框 # 标题可以有#号\n"
                                                 "text 第一行\n"
                                                 "text 第二行\n" +
                                                 std::string(kArenaLines) +
                                                 "time 12.5\n"
                                                 "region 方框 rect 1300 900 1000 600\n"
                                                 "region 圆 disc 500 500 100\n"
                                                 "goal 4 end within 方框\n"
                                                 "goal must by 10 ended\n"
                                                 "goal 2 ever laps =2 方框 圆\n"
                                                 "fail never wall\n"
                                                 "allow 直行 循环\n"
                                                 "rule 1 max-blocks 3\n"
                                                 "rule 2 require 如果 条件循环头\n"
                                                 "pass 5\n"
                                                 "variant 右边出发\n"
                                                 "start 1600 750 180\n"
                                                 "region 圆 disc 600 600 50\n"
                                                 "line 0 20 100 100 200 200\n"
                                                 "end\n"
                                                 "variant\n"
                                                 "end\n"),
                                        "");
    ASSERT_TRUE(task) << Utf8(task.Message());
    EXPECT_EQ(Utf8(task->title), "开进方框 # 标题可以有#号");
    EXPECT_EQ(Utf8(task->description), "第一行\n第二行");
    // 12.5 seconds are kept in microseconds: 12.5 × 1000000 = 12500000.
    EXPECT_EQ(task->limitUs, 12500000);
    ASSERT_EQ(task->regions.size(), 2u);
    EXPECT_EQ(task->regions[0].min.x, 1000);
    EXPECT_EQ(task->regions[0].max.y, 900);
    EXPECT_EQ(task->regions[1].shape, Region::Shape::kDisc);
    ASSERT_EQ(task->goals.size(), 3u);
    // The first goal's keyword "within" becomes kWithin, checked at the end of the run.
    EXPECT_EQ(task->goals[0].predicate, Predicate::kWithin);
    EXPECT_EQ(task->goals[0].when, When::kEnd);
    EXPECT_TRUE(task->goals[1].must);
    // "by 10" becomes a 10000000 µs deadline.
    EXPECT_EQ(task->goals[1].deadlineUs, 10000000);
    EXPECT_EQ(task->goals[2].predicate, Predicate::kLaps);
    // "=2" means exactly two laps, not at least two.
    EXPECT_TRUE(task->goals[2].exactly);
    // Region names turn into indices in declaration order: 方框 is 0 and 圆 is 1.
    EXPECT_EQ(task->goals[2].regions, (std::vector<int>{0, 1}));
    ASSERT_EQ(task->failures.size(), 1u);
    EXPECT_EQ(task->failures[0].when, When::kNever);
    // The parser writes a Chinese sentence for each goal and failure.
    EXPECT_EQ(Utf8(task->goals[0].text), "结束时机器人整个在“方框”里");
    EXPECT_EQ(Utf8(task->failures[0].text), "从不碰到墙");

    // An allowed head brings its tail; "循环" is every loop.
    for (int32_t code : {bkZhiXing, bkLoopBegin, bkLoopEnd, bkLimLoopBegin, bkLimLoopEnd, bkWhileBegin, bkWhileEnd})
        EXPECT_TRUE(std::count(task->allowed.begin(), task->allowed.end(), code)) << code;
    EXPECT_FALSE(std::count(task->allowed.begin(), task->allowed.end(), bkLED));
    // The allow list is a rule that must hold, before the file's own rules.
    ASSERT_EQ(task->rules.size(), 3u);
    EXPECT_EQ(task->rules[0].kind, Rule::Kind::kOnlyAllowed);
    EXPECT_TRUE(task->rules[0].must);
    // The two names after require become the codes of an if head and a conditional loop head, in
    // the order written.
    EXPECT_EQ(task->rules[2].kinds, (std::vector<int32_t>{bkIfBegin, bkWhileBegin}));
    // Must-goals and must-rules add no points, so the full score is goals 4 + 2 plus rules 1 + 2 =
    // 9, and the file's pass 5 is kept.
    EXPECT_EQ(task->MaxPoints(), 4 + 2 + 1 + 2);
    EXPECT_EQ(task->passMark, 5);

    // The base setup is named 基本. The unnamed second variant, at index 2, gets the name 变体2.
    ASSERT_EQ(task->setups.size(), 3u);
    EXPECT_EQ(Utf8(task->setups[0].name), "基本");
    EXPECT_EQ(task->setups[0].arena.start.x, 400);
    EXPECT_EQ(Utf8(task->setups[1].name), "右边出发");
    EXPECT_EQ(task->setups[1].arena.start.x, 1600);
    EXPECT_EQ(task->setups[1].arena.start.headingDeg, 180);
    // A variant's line and moved region change only its own setup: its arena has one mark and
    // radius 50, while the base keeps no marks and radius 100.
    EXPECT_EQ(task->setups[1].arena.marks.size(), 1u);
    EXPECT_EQ(task->setups[0].arena.marks.size(), 0u);
    EXPECT_EQ(task->setups[1].regions[1].radius, 50);
    EXPECT_EQ(task->setups[0].regions[1].radius, 100);
    EXPECT_EQ(Utf8(task->setups[2].name), "变体2");
}

// Without time or pass lines: the limit is kDefaultRunSeconds in µs, and the pass mark is 5, here
// also the full score of 3 + 2. "arena room" loads the shipped room, whose walls are checked.
TEST(TaskFileTest, DefaultsWithoutTimeAndPassMark)
{
    const Result<Task> task =
        ParseTask(TaskText("talvex-task 1\ntitle T\narena room\ngoal 3 end ended\nrule 2 max-blocks 4\n"), "");
    ASSERT_TRUE(task) << Utf8(task.Message());
    EXPECT_EQ(task->limitUs, int64_t{sim::kDefaultRunSeconds} * 1000000);
    EXPECT_EQ(task->passMark, 5);
    EXPECT_EQ(task->setups.size(), 1u);
    EXPECT_GT(task->setups[0].arena.walls.size(), 0u); // the shipped room
}

struct BadTask {
    const char* name;
    // The whole file except its header line, so line numbers in message start at 2.
    std::string text; // UTF-8, after the first line
    const char* message;
};

class BadTaskTest : public ::testing::TestWithParam<BadTask> {};

TEST_P(BadTaskTest, NamesTheLineInChinese)
{
    const BadTask& bad = GetParam();
    const Result<Task> task = ParseTask(TaskText("talvex-task 1\n" + bad.text), "");
    ASSERT_FALSE(task);
    EXPECT_EQ(Utf8(task.Message()), bad.message);
}

// Each case that starts with kHead has valid title and arena lines before its bad line.
const std::string kHead = "title T\narena room\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, BadTaskTest,
    ::testing::Values(
        BadTask{"UnknownKeyword", kHead + "goals 3 end ended\n", "第4行: 不认识的关键字“goals”"},
        BadTask{"UnknownRegion", kHead + "goal 3 end inside 终点\n",
                "第4行: 没有叫“终点”的区域; 区域要先用“region”行定义"},
        BadTask{"BadPoints", kHead + "goal -1 end ended\n",
                "第4行: 分数“-1”应是0到1000的整数, 或者“must”(必须满足, 不计分)"},
        BadTask{"BadWhen", kHead + "goal 1 sometimes ended\n",
                "第4行: 不认识的检查时机“sometimes”; 可用 end, ever, by 秒数, always, never"},
        BadTask{"BadDeadline", kHead + "goal 1 by soon ended\n", "第4行: “by”后面应是0到3600之间的秒数"},
        BadTask{"UnknownCondition", kHead + "goal 1 end flying\n",
                "第4行: 不认识的条件“flying”; 可用 inside within wall ended stopped leds port melody route laps "
                "visits blinks"},
        BadTask{"LedsRange", kHead + "goal 1 end leds 8\n", "第4行: “leds”的值应是0到7的整数, 同led(V)的V"},
        BadTask{"PortName", kHead + "goal 1 end port e 1\n", "第4行: 端口“e”应是a、b、c或d"},
        BadTask{"BadNotes", kHead + "goal 1 end melody 8G\n",
                "第4行: 音符“8G”无效: 每个音符两个字符, 音高0到F, 时值1到8, 同play(\"…\")"},
        BadTask{"BadCount", kHead + "goal 1 end blinks 0\n",
                "第4行: 次数“0”应是1到10000的整数(前面加“=”表示恰好这么多次)"},
        BadTask{"UnknownKind", kHead + "allow 飞行\n", "第4行: 不认识的模块“飞行”; 请用模块栏里的名称"},
        BadTask{"BadRegion", "title T\nregion A circle 1 2 3\n",
                "第3行: 区域的形状应是“rect x1 y1 x2 y2”或“disc x y 半径”(半径大于0)"},
        BadTask{"TwoArenas", kHead + "arena maze\n", "第4行: 场地只能有一个; 其他场地请写在变体(variant)里"},
        BadTask{"UnknownArena", "title T\narena nowhere-at-all\n",
                "第3行: 找不到场地“nowhere-at-all”, 自带的场地有: line, maze, room"},
        BadTask{"StartInWall", kHead + "start 20 750 0\ngoal 1 end ended\n",
                "第4行: 机器人在起始位置(start)碰到墙、障碍或场地边缘"},
        BadTask{"InlineArenaLine", "title T\narena\nsize 2000 1500\nwall 1 2 3\nend\n",
                "第5行: “wall”需要4个数 x1 y1 x2 y2, 可再加厚度"},
        BadTask{"InlineArenaWithoutSize", "title T\narena\nstart 1 1 0\nend\n",
                "第3行: 场地文件缺少“size”行(场地的宽和高)"},
        BadTask{"OpenArena", "title T\narena\nsize 2000 1500\n", "第3行: 场地缺少结尾的“end”行"},
        BadTask{"VariantLine", kHead + "goal 1 end ended\nvariant V\nwall 1 2\nend\n",
                "第6行: “wall”需要4个数 x1 y1 x2 y2, 可再加厚度"},
        BadTask{
            "VariantKeyword", kHead + "variant V\ngoal 1 end ended\nend\n",
            "第5行: 变体里不能用“goal”; 可用 start, arena, region 和场地的 wall box line arc rect disc floor, 以 end "
            "结束"},
        BadTask{"VariantStartInWall", kHead + "goal 1 end ended\nvariant V\nbox 300 600 500 900\nend\n",
                "第5行: 这个变体里机器人在起始位置碰到墙、障碍或场地边缘"},
        BadTask{"VariantNewRegion", kHead + "goal 1 end ended\nvariant V\nregion Z disc 1 1 1\nend\n",
                "第6行: 变体只能移动任务里已有的区域; 没有叫“Z”的区域"},
        BadTask{"OpenVariant", kHead + "goal 1 end ended\nvariant V\n", "第5行: 变体缺少结尾的“end”行"},
        BadTask{"PassAboveMax", kHead + "goal 3 end ended\npass 4\n", "第5行: 及格分数比满分(3分)还高"},
        BadTask{"NoTitle", "arena room\ngoal 1 end ended\n", "任务缺少“title”行(任务的标题)"},
        BadTask{"NoArena", "title T\ngoal 1 end ended\n", "任务缺少“arena”行(在哪个场地里运行)"},
        BadTask{"NothingToCheck", kHead, "任务里没有要检查的东西: 请至少写一行“goal”或“rule”"},
        BadTask{"MissingStarter", kHead + "starter none.lcc\n", "第4行: 找不到起始流程图“none.lcc”(应在任务文件旁边)"}),
    [](const ::testing::TestParamInfo<BadTask>& info) { return std::string(info.param.name); });

// The header must be the first line. A file of only a comment and a blank line counts as empty,
// not as a file with a wrong header.
TEST(TaskFileTest, RefusesAFileThatIsNoTask)
{
    EXPECT_EQ(Utf8(ParseTask("talvex-arena 1\n", "").Message()), "这不是任务文件: 第一行应是“talvex-task 1”");
    EXPECT_EQ(Utf8(ParseTask("# nothing\n\n", "").Message()), "这不是任务文件: 文件是空的");
}

class TaskFolderTest : public ::testing::Test {
  protected:
    // Writes raw bytes into the test's own temporary folder and returns the full path.
    QString Write(const QString& name, const std::string& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(TaskFolderTest, FindsArenaAndStarterBesideTheTaskAndNamesTheFileOnFailure)
{
    // An arena of 900 by 800 named like the shipped "room". The starter only has to exist beside
    // the task.
    Write(QStringLiteral("room.arena"), "talvex-arena 1\nsize 900 800\n");
    Write(QStringLiteral("start.lcc"), "<?xml version=\"1.0\"?><TALVEX/>");
    const QString path =
        Write(QStringLiteral("t.task"), TaskText("talvex-task 1\ntitle T\narena room\nstarter start.lcc\n"
                                                 "goal 1 end ended\n"));
    const Result<Task> task = ReadTaskFile(path.toStdString());
    ASSERT_TRUE(task) << Utf8(task.Message());
    // The arena beside the task wins over the shipped one of the same name.
    EXPECT_EQ(task->setups[0].arena.width, 900);
    // The starter path is resolved beside the task file.
    EXPECT_EQ(QFileInfo(QString::fromStdString(task->starter)).fileName(), QStringLiteral("start.lcc"));

    const QString bad = Write(QStringLiteral("bad.task"), TaskText("talvex-task 1\ntitle T\ntime -1\n"));
    EXPECT_EQ(Utf8(ReadTaskFile(bad.toStdString()).Message()),
              "任务文件“" + bad.toStdString() + "”: 第3行: “time”需要0到3600之间的秒数");
    const QString missing = m_dir.filePath(QStringLiteral("missing.task"));
    // rfind(..., 0) == 0 tests only that the message starts with the path, so what follows it is
    // not pinned.
    EXPECT_EQ(Utf8(ReadTaskFile(missing.toStdString()).Message()).rfind("无法读取任务文件“" + missing.toStdString(), 0),
              0u);
}

TEST(TaskFileTest, KindNamesAreTheCatalogsCaptionsAndTwoGroups)
{
    // KindsNamed maps catalog captions to kind codes. 循环 is a group of three loop heads and gives
    // only heads, no ends.
    EXPECT_EQ(KindsNamed(Gbk("直行")), std::vector<int32_t>{bkZhiXing});
    EXPECT_EQ(KindsNamed(Gbk("循环")), (std::vector<int32_t>{bkLoopBegin, bkLimLoopBegin, bkWhileBegin}));
    EXPECT_EQ(KindsNamed(Gbk("判断")), std::vector<int32_t>{bkIfBegin});
    // A kind no block carries is no name.
    EXPECT_TRUE(KindsNamed(Gbk("结束程序")).empty());
    EXPECT_TRUE(KindsNamed("bkZhiXing").empty());
}

TEST(TaskFileTest, ShippedTasksAreFoundByName)
{
    // There are at least eight shipped tasks, and each is found by name and parses.
    const std::vector<std::string> names = ShippedTaskNames();
    EXPECT_GE(names.size(), 8u);
    for (const std::string& name : names) {
        const std::string path = FindTask(name);
        ASSERT_FALSE(path.empty()) << name;
        const Result<Task> task = ReadTaskFile(path);
        EXPECT_TRUE(task) << name << ": " << Utf8(task.Message());
    }
    // An unknown name gives an empty path.
    EXPECT_TRUE(FindTask("no-such-task").empty());
}

} // namespace
} // namespace talvex::task
