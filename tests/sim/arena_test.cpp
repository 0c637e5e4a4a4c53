/*
 * Tests for reading the line-based arena text format and for querying the parsed arena. Parsed
 * values, and the parser's GBK error messages converted to UTF-8 with FromGbk, are checked against
 * expected text. Floor grey lookups and disc-against-wall tests run on parsed arenas. Loading is
 * tested by shipped name, by file path and through ReadArenaFile, whose limits on size, devices
 * and pipes are also covered.
 */
#include "sim/arena.h"
#include "sim/arenafiles.h"
#include "sim/robotbody.h"
#include "sim/simconstants.h"
#include "text/gbk.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace talvex::sim {
namespace {

// Smallest valid start of an arena: the header line and a 1000 by 800 size. Tests append their own
// lines to it.
const char kHeader[] = "talvex-arena 1\nsize 1000 800\n";

TEST(ArenaTest, ReadsEveryKindOfLine)
{
    // The comment line comes before the header, the lines mix CRLF and LF endings, and the size
    // line ends in a trailing # comment. All of these must be accepted.
    const Result<Arena> arena = ParseArena("# a comment line\n"
                                           "talvex-arena 1\r\n"
                                           "name " +
                                           Gbk("小场地") +
                                           "\r\n"
                                           "size 1000 800   # millimetres\n"
                                           "start 100 200 -90\n"
                                           "floor 250\n"
                                           "wall 0 0 1000 0\n"
                                           "wall 500 0 500 400 40\n"
                                           "box 700 600 650 500\n"
                                           "line 0 25 100 100 300 100 300 300\n"
                                           "rect 128 10 20 30 40\n"
                                           "disc 60 800 700 50\n"
                                           "arc 0 20 500 400 100 0 90\n");
    ASSERT_TRUE(arena) << arena.Message();
    EXPECT_EQ(arena->name, Gbk("小场地"));
    EXPECT_EQ(arena->width, 1000);
    EXPECT_EQ(arena->height, 800);
    EXPECT_EQ(arena->start.x, 100);
    EXPECT_EQ(arena->start.y, 200);
    // A heading of -90 is stored as 270, so headings end up in the range 0 to 359.
    EXPECT_EQ(arena->start.headingDeg, 270);
    EXPECT_EQ(arena->floorGrey, 250);
    ASSERT_EQ(arena->walls.size(), 2u);
    // The first wall gives no thickness and reads as 20; the second gives 40.
    EXPECT_EQ(arena->walls[0].thickness, 20);
    EXPECT_EQ(arena->walls[1].thickness, 40);
    ASSERT_EQ(arena->obstacles.size(), 1u);
    // The box corners are given as (700, 600) and (650, 500), and are stored as min (650, 500) and
    // max (700, 600) whatever order they come in.
    EXPECT_EQ(arena->obstacles[0].min.x, 650);
    EXPECT_EQ(arena->obstacles[0].max.y, 600);
    // The four marks keep file order: line, rect, disc, arc. The line has grey 0, width 25 and
    // three points.
    ASSERT_EQ(arena->marks.size(), 4u);
    EXPECT_EQ(arena->marks[0].points.size(), 3u);
    // A quarter circle in 5-degree steps: 18 pieces.
    EXPECT_EQ(arena->marks[3].points.size(), 19u);
}

// One bad arena text, and the exact message its parse must give, written in UTF-8 so it can be
// compared after FromGbk.
struct BadArena {
    const char* text;
    const char* message; // UTF-8
};

class ArenaErrorTest : public ::testing::TestWithParam<BadArena> {};

TEST_P(ArenaErrorTest, NamesTheFault)
{
    const Result<Arena> arena = ParseArena(GetParam().text);
    EXPECT_FALSE(arena);
    EXPECT_EQ(FromGbk(arena.Message()).toStdString(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ArenaErrorTest,
    ::testing::Values(
        BadArena{"", "这不是场地文件: 文件是空的"},
        BadArena{"<?xml version=\"1.0\"?>\n", "这不是场地文件: 第一行应是“talvex-arena 1”"},
        BadArena{"talvex-arena 1\nstart 1 1 0\n", "场地文件缺少“size”行(场地的宽和高)"},
        BadArena{"talvex-arena 1\nsize 1000 800\nwal 0 0 1 1\n", "第3行: 不认识的关键字“wal”"},
        BadArena{"talvex-arena 1\nsize 1000 x\n", "第2行: “x”不是一个数"},
        BadArena{"talvex-arena 1\nsize 1000\n", "第2行: “size”需要2个数: 宽 高"},
        BadArena{"talvex-arena 1\nsize 10 800\n", "第2行: “size”的宽和高应在100到100000毫米之间"},
        BadArena{"talvex-arena 1\nsize 1000 800\nrect 300 0 0 10 10\n", "第3行: “rect”的灰度应是0到255的整数"},
        BadArena{"talvex-arena 1\nsize 1000 800\nline 0 10 5 5\n", "第3行: “line”需要灰度、宽度和至少两个点(x y)"},
        BadArena{"talvex-arena 1\nsize 1000 800\nwall 0 0 10 10 0\n", "第3行: “wall”的厚度应大于0"},
        BadArena{"talvex-arena 1\nsize 1000 800\nstart 1200 100 0\n",
                 "第3行: 机器人在起始位置(start)碰到墙、障碍或场地边缘"},
        BadArena{"talvex-arena 1\nsize 1000 800\nstart 100 100 0\nbox 50 50 150 150\n",
                 "第3行: 机器人在起始位置(start)碰到墙、障碍或场地边缘"},
        // The centre is free but the body reaches over the edge, a wall or a box.
        BadArena{"talvex-arena 1\nsize 1000 800\nstart 50 400 0\n",
                 "第3行: 机器人在起始位置(start)碰到墙、障碍或场地边缘"},
        BadArena{"talvex-arena 1\nsize 1000 800\n\nstart 500 400 0\nwall 560 0 560 800\n",
                 "第4行: 机器人在起始位置(start)碰到墙、障碍或场地边缘"},
        BadArena{"talvex-arena 1\nsize 1000 800\nbox 520 380 600 420\nstart 450 400 90\n",
                 "第4行: 机器人在起始位置(start)碰到墙、障碍或场地边缘"},
        // Without a start line the robot stands in the middle, which must be free.
        BadArena{"talvex-arena 1\nsize 1000 800\nwall 0 400 1000 400\n",
                 "没有“start”行, 机器人在场地中央的默认起始位置碰到墙、障碍或场地边缘; 请加一行“start X Y 朝向”"},
        BadArena{"talvex-arena 1\nsize 1000 800\narc 0 10 0 0 10 0 3601\n", "第3行: “arc”的角度太大"}));

// With no start line, the robot stands at half the size, (500, 400) for 1000 by 800, facing 0.
TEST(ArenaTest, WithoutStartTheRobotStandsInTheMiddle)
{
    const Result<Arena> arena = ParseArena("talvex-arena 1\nsize 1000 800\n");
    ASSERT_TRUE(arena) << arena.Message();
    EXPECT_EQ(arena->start.x, 500);
    EXPECT_EQ(arena->start.y, 400);
    EXPECT_EQ(arena->start.headingDeg, 0);
}

// An arc of ten turns is one ring; a file of many is refused by its corners,
// not read into gigabytes.
TEST(ArenaTest, ArcsAreBoundedPerArcAndInTotal)
{
    // A 3600-degree arc of radius 100 keeps at most 73 points. At 5-degree steps that is one full
    // circle, 72 pieces.
    const Result<Arena> one = ParseArena("talvex-arena 1\nsize 1000 800\narc 0 1 500 400 100 0 3600\n");
    ASSERT_TRUE(one) << one.Message();
    ASSERT_EQ(one->marks.size(), 1u);
    EXPECT_LE(one->marks[0].points.size(), 73u);

    // At up to 73 points each, these 30000 arcs could reach 2190000 points, which is past the
    // 2000000-point limit that the refusal message names.
    std::string many = "talvex-arena 1\nsize 1000 800\n";
    for (int i = 0; i < 30000; ++i)
        many += "arc 0 1 9 9 1 0 3600\n";
    const Result<Arena> refused = ParseArena(many);
    ASSERT_FALSE(refused);
    EXPECT_NE(FromGbk(refused.Message()).indexOf(QString::fromUtf8(u8"超过2000000个")), -1)
        << FromGbk(refused.Message()).toStdString();
}

TEST(ArenaTest, LaterFloorMarksPaintOverEarlierOnes)
{
    const Result<Arena> arena = ParseArena(std::string(kHeader) + "floor 255\n"
                                                                  "rect 100 0 0 500 500\n"
                                                                  "disc 30 250 250 50\n"
                                                                  "line 0 20 600 100 900 100\n");
    ASSERT_TRUE(arena) << arena.Message();
    EXPECT_EQ(FloorGreyAt(*arena, {700, 700}), 255);
    EXPECT_EQ(FloorGreyAt(*arena, {100, 100}), 100);
    EXPECT_EQ(FloorGreyAt(*arena, {260, 260}), 30);
    // The 20-wide line reaches 10 either side of y = 100, so y = 109 is on it and y = 111 is bare
    // floor.
    EXPECT_EQ(FloorGreyAt(*arena, {700, 109}), 0);
    EXPECT_EQ(FloorGreyAt(*arena, {700, 111}), 255);
    // A point outside the arena reads grey 0.
    EXPECT_EQ(FloorGreyAt(*arena, {-1, 100}), 0);
}

TEST(ArenaTest, ArenaEdgesWallsAndBoxesStopADisc)
{
    const Result<Arena> arena =
        ParseArena(std::string(kHeader) + "start 200 600 0\nwall 500 0 500 400 20\nbox 700 600 800 700\n");
    ASSERT_TRUE(arena) << arena.Message();
    // The centre is 200 from the wall's middle line at x = 500 and 300 from the left edge, so
    // radius 50 touches nothing.
    EXPECT_FALSE(DiscHitsWall(*arena, {300, 300}, 50));
    // The centre is 30 from the left edge, which is less than the radius of 50.
    EXPECT_TRUE(DiscHitsWall(*arena, {30, 300}, 50));   // the arena's edge
    EXPECT_TRUE(DiscHitsWall(*arena, {450, 300}, 50));  // 50 to the wall's middle line, 40 to its face
    EXPECT_FALSE(DiscHitsWall(*arena, {439, 300}, 50)); // 61 and 51
    // The box's lower side is at y = 600; the centre is 40 from it, inside the radius of 50.
    EXPECT_TRUE(DiscHitsWall(*arena, {750, 560}, 50));  // below the box
    EXPECT_TRUE(DiscHitsWall(*arena, {750, 650}, 0));   // inside it
    EXPECT_FALSE(DiscHitsWall(*arena, {650, 550}, 50)); // off its corner: 70.7 away
}

// Each of the three shipped names must be listed, must load, must have a name, and must start the
// robot's full body radius clear of walls.
TEST(ArenaFilesTest, ShippedArenasLoadByName)
{
    const std::vector<std::string> names = ShippedArenaNames();
    for (const char* name : {"room", "maze", "line"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        const Result<Arena> arena = LoadArena(name);
        ASSERT_TRUE(arena) << name << ": " << FromGbk(arena.Message()).toStdString();
        EXPECT_FALSE(arena->name.empty());
        EXPECT_FALSE(DiscHitsWall(*arena, {arena->start.x, arena->start.y}, kBodyRadiusMm)) << name;
    }
}

// A string that names an existing file is read as that file.
TEST(ArenaFilesTest, AFilePathWinsAndUnknownNamesListTheShippedOnes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mine.arena"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("talvex-arena 1\nsize 500 500\nstart 250 250 0\n");
    file.close();
    const Result<Arena> arena = LoadArena(path.toStdString());
    ASSERT_TRUE(arena) << arena.Message();
    EXPECT_EQ(arena->width, 500);

    // A string that is neither a file nor a shipped name fails. Its message quotes the string and
    // lists the shipped names, room among them.
    const Result<Arena> unknown = LoadArena("no-such-arena");
    EXPECT_FALSE(unknown);
    const std::string message = FromGbk(unknown.Message()).toStdString();
    EXPECT_NE(message.find("找不到场地“no-such-arena”"), std::string::npos) << message;
    EXPECT_NE(message.find("room"), std::string::npos) << message;

    EXPECT_FALSE(LoadArena(dir.filePath(QStringLiteral("missing.arena")).toStdString()));
}

TEST(ArenaFilesTest, ABrokenFileNamesItselfAndTheLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.arena"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // "wall 1 2 3" gives three numbers. The message must name both the file and its third line.
    file.write("talvex-arena 1\nsize 500 500\nwall 1 2 3\n");
    file.close();
    const Result<Arena> arena = ReadArenaFile(path.toStdString());
    EXPECT_FALSE(arena);
    const std::string message = FromGbk(arena.Message()).toStdString();
    EXPECT_NE(message.find("bad.arena"), std::string::npos) << message;
    EXPECT_NE(message.find("第3行: “wall”需要4个数"), std::string::npos) << message;
}

// A huge file is refused by its size before it is read; an endless device
// and a pipe nobody writes are read no further than the limit, never waited on.
TEST(ArenaFilesTest, HugeFilesDevicesAndPipesAreRefusedWithoutReadingThemWhole)
{
    QTemporaryDir dir;
    const QString huge = dir.filePath(QStringLiteral("huge.arena"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("talvex-arena 1\nsize 500 500\n");
        // The file is resized to 1 GiB (1 << 30 bytes) after a valid header, so only its size can
        // make it fail.
        ASSERT_TRUE(file.resize(qint64(1) << 30)); // sparse: nothing on the disk
    }
    std::vector<std::pair<QString, const char*>> cases = {{huge, "太大"}};
#ifndef _WIN32
    const QString pipe = dir.filePath(QStringLiteral("pipe.arena"));
    // The FIFO is created with mode 0600 and nothing ever writes to it. Reading it gives no bytes,
    // so it fails as an empty file.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // /dev/zero never ends, so reading it must stop at the 4 MB limit and fail with that message.
    cases.push_back({QStringLiteral("/dev/zero"), "larger than 4 MB"});
    cases.push_back({pipe, "文件是空的"});
#endif
    for (const auto& [path, expected] : cases) {
        const Result<Arena> arena = ReadArenaFile(path.toStdString());
        ASSERT_FALSE(arena) << path.toStdString();
        const std::string message = FromGbk(arena.Message()).toStdString();
        EXPECT_NE(message.find(expected), std::string::npos) << message;
    }
}

} // namespace
} // namespace talvex::sim
