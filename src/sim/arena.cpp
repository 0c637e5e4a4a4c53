/*
 * Reads the line-based arena format into an Arena and answers the two questions the simulator asks
 * of it: the floor's grey at a point, and whether a disc collides. ParseArena splits the text into
 * lines and drops everything after '#'. It demands the magic line first and takes 'name' as raw
 * text. Every other line goes through ParseLine, which handles size, start, floor, wall and box
 * and hands the rest to ParseMark for line, arc, rect and disc paint. After parsing it builds the
 * index and rejects a start pose whose body touches a wall. FloorGreyAt and DiscHitsWall use the
 * index while it still matches the arena, and otherwise scan every wall, obstacle and mark.
 */
#include "sim/arena.h"

#include "lang/syntax.h"

#include "project/filebytes.h"
#include "sim/arenaindex.h"
#include "sim/arenashapes.h"
#include "sim/simconstants.h"
#include "text/gbk.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace talvex::sim {

namespace {

constexpr const char* kMagic = "talvex-arena";
// Largest arena side in millimetres; any number in a file may be at most ten times this.
constexpr double kMaxSideMm = 100000;
// Cap on the bytes ReadArenaFile reads, 4 MB.
constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;
// Degrees between the corners an arc is cut into: a 90 degree arc becomes 18 segments and 19
// points.
constexpr double kArcStepDeg = 5;
// Corners of all floor lines and arcs together: 32 MB of points at most, and
// a floor sensor's look stays cheap.
constexpr size_t kMaxMarkPoints = 2000000;

// Puts the line-number prefix before the text; both parts go through Gbk, so utf8 must be UTF-8.
std::string LineMessage(int line, const std::string& utf8)
{
    return Gbk("第" + std::to_string(line) + "行: ") + Gbk(utf8);
}

// One non-empty line split into words, with its line number; word 0 is the keyword and numbers are
// indexed from 0 after it, so Number(0) reads word 1. Callers check Count before reading, since
// the indexes are not checked here.
class LineReader {
  public:
    LineReader(int number, std::vector<std::string> words) : m_number(number), m_words(std::move(words)) {}

    const std::string& Keyword() const { return m_words[0]; }
    // Never underflows here: ParseArena and ParseArenaLine skip lines with no words.
    size_t Count() const { return m_words.size() - 1; }

    // Reads the i-th number after the keyword.
    bool Number(size_t i, double& value, std::string* error) const
    {
        const std::string& word = m_words[i + 1];
        // Cleared so that an ERANGE from strtod is not confused with an earlier error.
        errno = 0;
        char* end = nullptr;
        value = std::strtod(word.c_str(), &end);
        // Refuses an empty parse, trailing characters such as "12mm", overflow, infinities, NaN
        // and magnitudes above 1,000,000 (ten times kMaxSideMm).
        if (end == word.c_str() || *end != '\0' || errno != 0 || !std::isfinite(value) ||
            std::fabs(value) > kMaxSideMm * 10) {
            *error = LineMessage(m_number, "") + Gbk("“") + word + Gbk("”不是一个数");
            return false;
        }
        return true;
    }

    bool Numbers(size_t first, size_t count, std::vector<double>& values, std::string* error) const
    {
        // Stops at the first bad word, with the error already set by Number.
        values.resize(count);
        for (size_t i = 0; i < count; ++i) {
            if (!Number(first + i, values[i], error))
                return false;
        }
        return true;
    }

    // Names the line, quotes the keyword, then appends the text; always returns false so callers
    // can return it directly.
    bool Fail(const std::string& utf8, std::string* error) const
    {
        *error = LineMessage(m_number, "“") + Keyword() + Gbk("”") + Gbk(utf8);
        return false;
    }

    bool Grey(double value, int& grey, std::string* error) const
    {
        // The floor test rejects fractions: 127 passes, 127.5 fails, as do -1 and 256.
        if (value < 0 || value > 255 || value != std::floor(value))
            return Fail("的灰度应是0到255的整数", error);
        grey = static_cast<int>(value);
        return true;
    }

    int Number() const { return m_number; }

  private:
    int m_number;
    std::vector<std::string> m_words;
};

// Grows the box around the points by half a line's width or a disc's radius; a rect has width 0,
// so its box is its two corners. A disc at (100, 50) with radius 20 gets (80, 30) to (120, 70).
// points must not be empty, and every branch of ParseMark adds at least one.
void SetBounds(FloorMark& mark)
{
    const double margin = mark.shape == FloorMark::Shape::kDisc ? mark.radius : mark.width / 2;
    mark.boundsMin = mark.boundsMax = mark.points[0];
    for (const Vec2& p : mark.points) {
        mark.boundsMin = {std::min(mark.boundsMin.x, p.x), std::min(mark.boundsMin.y, p.y)};
        mark.boundsMax = {std::max(mark.boundsMax.x, p.x), std::max(mark.boundsMax.y, p.y)};
    }
    mark.boundsMin = mark.boundsMin - Vec2{margin, margin};
    mark.boundsMax = mark.boundsMax + Vec2{margin, margin};
}

bool ParseMark(const LineReader& line, Arena& arena, std::string* error)
{
    const std::string& key = line.Keyword();
    std::vector<double> v;
    FloorMark mark;
    if (key == "line") {
        if (line.Count() < 6 || line.Count() % 2 != 0)
            return line.Fail("需要灰度、宽度和至少两个点(x y)", error);
        if (!line.Numbers(0, line.Count(), v, error) || !line.Grey(v[0], mark.grey, error))
            return false;
        if (v[1] <= 0)
            return line.Fail("的宽度应大于0", error);
        mark.shape = FloorMark::Shape::kLine;
        mark.width = v[1];
        for (size_t i = 2; i + 1 < v.size(); i += 2)
            mark.points.push_back({v[i], v[i + 1]});
    } else if (key == "arc") {
        if (line.Count() != 7)
            return line.Fail("需要7个数: 灰度 宽度 圆心x 圆心y 半径 起始角 终止角", error);
        if (!line.Numbers(0, 7, v, error) || !line.Grey(v[0], mark.grey, error))
            return false;
        if (v[1] <= 0 || v[4] <= 0)
            return line.Fail("的宽度和半径应大于0", error);
        // The sweep is signed, so an end angle below the start runs the other way; more than ten
        // turns is refused.
        double sweep = v[6] - v[5];
        if (std::fabs(sweep) > 3600)
            return line.Fail("的角度太大", error);
        // More than a full turn paints the same ring again: one turn is drawn.
        sweep = std::clamp(sweep, -360.0, 360.0);
        mark.shape = FloorMark::Shape::kLine;
        mark.width = v[1];
        // A sweep of 90 gives 18 steps; a zero sweep still gives one step, two equal points.
        const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / kArcStepDeg)));
        for (int i = 0; i <= steps; ++i) {
            const double a = DegToRad(v[5] + sweep * i / steps);
            mark.points.push_back({v[2] + v[4] * std::cos(a), v[3] + v[4] * std::sin(a)});
        }
    } else if (key == "rect") {
        if (line.Count() != 5)
            return line.Fail("需要5个数: 灰度 x1 y1 x2 y2", error);
        if (!line.Numbers(0, 5, v, error) || !line.Grey(v[0], mark.grey, error))
            return false;
        mark.shape = FloorMark::Shape::kRect;
        // Corners are sorted so points[0] is the minimum and points[1] the maximum, whatever order
        // the file gives.
        mark.points = {{std::min(v[1], v[3]), std::min(v[2], v[4])}, {std::max(v[1], v[3]), std::max(v[2], v[4])}};
    } else if (key == "disc") {
        if (line.Count() != 4)
            return line.Fail("需要4个数: 灰度 圆心x 圆心y 半径", error);
        if (!line.Numbers(0, 4, v, error) || !line.Grey(v[0], mark.grey, error))
            return false;
        if (v[3] <= 0)
            return line.Fail("的半径应大于0", error);
        mark.shape = FloorMark::Shape::kDisc;
        mark.points = {{v[1], v[2]}};
        mark.radius = v[3];
    } else {
        *error = LineMessage(line.Number(), "不认识的关键字“") + key + Gbk("”");
        return false;
    }
    // The count lives on the arena, so the limit covers all marks together, across ParseArenaLine
    // calls too, and includes the mark being added.
    size_t& points = arena.markPoints;
    points += mark.points.size();
    if (points > kMaxMarkPoints)
        return line.Fail("使场地的线条点数超过2000000个，场地太复杂", error);
    SetBounds(mark);
    arena.marks.push_back(std::move(mark));
    return true;
}

// sized and startLine tell the caller whether a size line was seen and on which line start stood.
bool ParseLine(const LineReader& line, Arena& arena, bool& sized, int& startLine, std::string* error)
{
    const std::string& key = line.Keyword();
    std::vector<double> v;
    if (key == "size") {
        if (line.Count() != 2)
            return line.Fail("需要2个数: 宽 高", error);
        if (!line.Numbers(0, 2, v, error))
            return false;
        // Each side must lie between 100 mm and kMaxSideMm.
        if (v[0] < 100 || v[1] < 100 || v[0] > kMaxSideMm || v[1] > kMaxSideMm)
            return line.Fail("的宽和高应在100到100000毫米之间", error);
        arena.width = v[0];
        arena.height = v[1];
        sized = true;
    } else if (key == "start") {
        if (line.Count() != 3)
            return line.Fail("需要3个数: x y 朝向(度)", error);
        if (!line.Numbers(0, 3, v, error))
            return false;
        arena.start = {v[0], v[1], NormalizeHeading(v[2])};
        startLine = line.Number();
    } else if (key == "floor") {
        if (line.Count() != 1)
            return line.Fail("需要1个数: 灰度", error);
        // Returns at once: floor adds nothing to the lists.
        return line.Numbers(0, 1, v, error) && line.Grey(v[0], arena.floorGrey, error);
    } else if (key == "wall") {
        if (line.Count() != 4 && line.Count() != 5)
            return line.Fail("需要4个数 x1 y1 x2 y2, 可再加厚度", error);
        if (!line.Numbers(0, line.Count(), v, error))
            return false;
        // Without a fifth number the wall keeps Wall's default thickness.
        Wall wall{{v[0], v[1]}, {v[2], v[3]}};
        if (v.size() == 5) {
            if (v[4] <= 0)
                return line.Fail("的厚度应大于0", error);
            wall.thickness = v[4];
        }
        arena.walls.push_back(wall);
    } else if (key == "box") {
        if (line.Count() != 4)
            return line.Fail("需要4个数: x1 y1 x2 y2", error);
        if (!line.Numbers(0, 4, v, error))
            return false;
        arena.obstacles.push_back(
            {{std::min(v[0], v[2]), std::min(v[1], v[3])}, {std::max(v[0], v[2]), std::max(v[1], v[3])}});
    } else {
        return ParseMark(line, arena, error);
    }
    return true;
}

} // namespace

// Stream extraction splits on any whitespace, so runs of blanks and tabs act as one separator and
// no empty words appear.
std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

Result<Arena> ParseArena(const std::string& text)
{
    std::string message;
    // Helpers write through error into message, which each failure then returns.
    std::string* error = &message;
    Arena arena;
    bool sized = false;
    bool magic = false;
    int startLine = 0;
    int number = 0;
    // Blank and comment lines are counted too, so numbers in messages match the file's lines.
    for (const std::string_view textLine : lang::SplitLines(text)) {
        const std::string raw(textLine);
        ++number;
        // With no '#' find gives npos and substr keeps the whole line.
        const std::string content = raw.substr(0, raw.find('#'));
        std::vector<std::string> words = SplitWords(content);
        if (words.empty())
            continue;
        // Blank and comment lines may come before the magic line, but the first real line must be
        // exactly the magic word and version 1.
        if (!magic) {
            if (words.size() != 2 || words[0] != kMagic || words[1] != "1") {
                *error = Gbk("这不是场地文件: 第一行应是“talvex-arena 1”");
                return Status::Failure(message);
            }
            magic = true;
            continue;
        }
        // The name keeps inner blanks: it is the text after the keyword, trimmed of blanks and
        // tabs at both ends, and a bare "name" leaves it empty.
        if (words[0] == "name") {
            const size_t at = content.find("name") + 4;
            std::string name = content.substr(at);
            name.erase(0, name.find_first_not_of(" \t"));
            name.erase(name.find_last_not_of(" \t") + 1);
            arena.name = name;
            continue;
        }
        if (!ParseLine(LineReader(number, std::move(words)), arena, sized, startLine, error))
            return Status::Failure(message);
    }
    // Only blank or comment lines were found.
    if (!magic) {
        *error = Gbk("这不是场地文件: 文件是空的");
        return Status::Failure(message);
    }
    if (!sized) {
        *error = Gbk("场地文件缺少“size”行(场地的宽和高)");
        return Status::Failure(message);
    }
    // Without a start line the robot stands in the middle, facing right.
    if (startLine == 0)
        arena.start = {arena.width / 2, arena.height / 2, 0};
    // Built before the start check, so that check already goes through the index.
    IndexArena(arena);
    // The whole body must stand free, not only its centre: a robot touching
    // a wall at the start would never move, without a bump.
    if (DiscHitsWall(arena, {arena.start.x, arena.start.y}, kBodyRadiusMm)) {
        *error = startLine > 0 ? LineMessage(startLine, "机器人在起始位置(start)碰到墙、障碍或场地边缘")
                               : Gbk("没有“start”行, 机器人在场地中央的默认起始位置碰到墙、障碍或场地边缘; "
                                     "请加一行“start X Y 朝向”");
        return Status::Failure(message);
    }
    return arena;
}

Status ParseArenaLine(const std::string& content, int number, Arena& arena)
{
    std::vector<std::string> words = SplitWords(content.substr(0, content.find('#')));
    if (words.empty())
        return {};
    std::string message;
    // These are fresh and thrown away, so a start read here is not checked against walls and no
    // size line is required.
    bool sized = false;
    int startLine = 0;
    if (!ParseLine(LineReader(number, std::move(words)), arena, sized, startLine, &message))
        return Status::Failure(message);
    return {};
}

Result<Arena> ReadArenaFile(const std::string& path)
{
    const QString name = QString::fromStdString(path);
    // The path as GBK, for messages.
    const std::string shown = ToGbk(name);
    // The size first: a huge file is refused without reading a byte, and a
    // device or pipe is read no further than the limit.
    const QFileInfo info(name);
    if (info.isFile() && info.size() > static_cast<qint64>(kMaxFileBytes))
        return Status::Failure(Gbk("场地文件“") + shown + Gbk("”太大: 超过4 MB"));
    // Reads at most kMaxFileBytes even when the size check above did not apply.
    const Result<std::string> text = ReadWholeFile(name, static_cast<qint64>(kMaxFileBytes));
    if (!text)
        return Status::Failure(Gbk("无法读取场地文件“") + shown + Gbk("”: ") + text.Message());
    Result<Arena> arena = ParseArena(*text);
    if (!arena)
        return Status::Failure(Gbk("场地文件“") + shown + Gbk("”: ") + arena.Message());
    return arena;
}

// Assigns a new shared object, so copies made earlier keep the old index.
void IndexArena(Arena& arena)
{
    arena.index = std::make_shared<const ArenaIndex>(arena);
}

int FloorGreyAt(const Arena& arena, Vec2 p)
{
    // Describes compares only sizes and counts; while they match the grid answers, otherwise every
    // mark is tested below.
    if (arena.index && arena.index->Describes(arena))
        return arena.index->FloorGreyAt(arena, p);
    if (DiscLeavesArena(arena, p, 0))
        return 0;
    // Marks are tested in file order and each covering one overwrites grey, so the last wins, as
    // the index's backward search also gives.
    int grey = arena.floorGrey;
    for (const FloorMark& mark : arena.marks) {
        // Outside the mark's bounds box the exact test is skipped.
        if (p.x < mark.boundsMin.x || p.y < mark.boundsMin.y || p.x > mark.boundsMax.x || p.y > mark.boundsMax.y)
            continue;
        bool inside = false;
        if (mark.shape == FloorMark::Shape::kLine) {
            for (size_t i = 0; i + 1 < mark.points.size() && !inside; ++i)
                inside = LineSegmentCovers(mark, i, p);
        } else {
            inside = AreaCovers(mark, p);
        }
        if (inside)
            grey = mark.grey;
    }
    return grey;
}

bool DiscHitsWall(const Arena& arena, Vec2 p, double radius)
{
    if (arena.index && arena.index->Describes(arena))
        return arena.index->DiscHitsWall(arena, p, radius);
    // The arena's edges count as walls and are checked first.
    if (DiscLeavesArena(arena, p, radius))
        return true;
    for (const Wall& wall : arena.walls)
        if (DiscHitsWallBar(wall, p, radius))
            return true;
    for (const Obstacle& box : arena.obstacles)
        if (DiscHitsObstacle(box, p, radius))
            return true;
    return false;
}

} // namespace talvex::sim
