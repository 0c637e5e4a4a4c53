/*
 * Turns the text of a task file into a Task, and finds task files on disk. TaskReader reads the
 * file line by line and sends each line to one of three places: the open inline arena block, the
 * open variant block, or the top-level keyword handlers that fill m_task. Once all lines are read,
 * Finish checks the required lines, builds setup 0 from the task's arena and start, then builds
 * each variant from its saved draft. It also sets the default time limit, the only-allowed rule
 * and the pass mark. Any error is stored in m_error as a GBK message that names its line, and Read
 * returns it as a failed Status.
 */
#include "task/taskfile.h"

#include "catalog/catalog.h"
#include "lang/syntax.h"
#include "project/datapaths.h"
#include "project/filebytes.h"
#include "sim/arenafiles.h"
#include "sim/simconstants.h"
#include "sim/simulation.h"
#include "text/gbk.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

namespace talvex::task {

namespace {

// Read requires this as the first word of the first non-blank line, followed by the word "1".
constexpr const char* kMagic = "talvex-task";
// A task file is a page of text; anything far larger is no task.
constexpr qint64 kMaxTaskBytes = 1024 * 1024;
// Upper bound for both "time" and "by" seconds; the messages quote the same 3600.
constexpr double kMaxSeconds = 3600;
// Highest score a single goal or rule may carry; ReadPoints' message quotes the same 1000.
constexpr int kMaxPoints = 1000;
// Cap on "variant" lines; the message in ReadLine quotes the same 20.
constexpr int kMaxVariants = 20;

// Uses the string's byte count, so the whole string is converted and not cut at a NUL.
QString Utf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

// Only the line label is converted here; the caller's text must already be GBK.
std::string LineMessage(int line, const std::string& gbk)
{
    return Gbk("第" + std::to_string(line) + "行: ") + gbk;
}

// The text after the keyword, without the blanks round it; '#' is part of a
// title or description.
std::string RestOfLine(const std::string& raw, const std::string& keyword)
{
    // Callers pass a line whose first word is the keyword, so find hits the keyword itself. When
    // only blanks follow, both erase calls see npos and the result is empty.
    std::string rest = raw.substr(raw.find(keyword) + keyword.size());
    rest.erase(0, rest.find_first_not_of(" \t"));
    rest.erase(rest.find_last_not_of(" \t") + 1);
    return rest;
}

bool ParseNumber(const std::string& word, double& value)
{
    // Cleared first so that an out-of-range value from strtod shows up as ERANGE.
    errno = 0;
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    // Accepts a word only if it is non-empty, fully consumed, in range and finite, so "12x", "inf"
    // and "nan" are rejected.
    return end != word.c_str() && *end == '\0' && errno == 0 && std::isfinite(value);
}

// Goes through the double parser, so "3.0" and "1e2" are accepted as 3 and 100. The 1e9 bound
// keeps the cast inside int.
bool ParseInt(const std::string& word, int& value)
{
    double d = 0;
    if (!ParseNumber(word, d) || d != std::floor(d) || std::fabs(d) > 1e9)
        return false;
    value = static_cast<int>(d);
    return true;
}

// The tails a head brings along when it is allowed, so that a pupil who may
// open a loop can also close it.
std::vector<int32_t> Partners(int32_t code)
{
    // Only the heads listed here bring a partner; any other code, tails included, brings nothing.
    switch (code) {
    case bkLoopBegin:
        return {bkLoopEnd};
    case bkLimLoopBegin:
        return {bkLimLoopEnd};
    case bkWhileBegin:
        return {bkWhileEnd};
    case bkIfBegin:
        return {bkIfEnd};
    case bkSubBegin:
        return {bkSubEnd};
    default:
        return {};
    }
}

// Reads one task file's lines into a Task.
class TaskReader {
  public:
    // The folder is used to resolve arena references and the starter file; an empty folder turns
    // off the lookup beside the task.
    explicit TaskReader(std::string folder) : m_folder(std::move(folder)) {}

    Result<Task> Read(const std::string& text);

  private:
    // Saved while the variant block is read and built only in Finish, after the task's own setup
    // exists, because a variant copies its arena and regions.
    struct VariantDraft {
        std::string name;
        int line = 0;
        std::string arenaRef;
        int arenaLine = 0;
        std::optional<sim::Pose> start;
        int startLine = 0;
        std::vector<std::pair<int, std::string>> drawing; // line number, content
        std::vector<std::pair<int, Region>> regions;      // moved regions
    };
    // Tells Read which block, if any, is consuming the current lines.
    enum class Block { kNone, kArena, kVariant };

    // Converts a UTF-8 message to GBK; it returns false so that callers can write "return
    // Fail(...)".
    bool Fail(int line, const std::string& utf8)
    {
        m_error = LineMessage(line, Gbk(utf8));
        return false;
    }
    // For messages that are already GBK, such as those that contain words from the file.
    bool FailGbk(int line, const std::string& gbk)
    {
        m_error = LineMessage(line, gbk);
        return false;
    }

    bool ReadLine(int number, const std::string& raw, const std::vector<std::string>& words);
    bool ReadVariantLine(int number, const std::vector<std::string>& words, const std::string& content);
    bool ReadCondition(int number, const std::vector<std::string>& words, size_t at, Condition& condition);
    bool ReadRule(int number, const std::vector<std::string>& words);
    bool ReadPoints(int number, const std::string& word, int& points, bool& must);
    bool ReadStart(int number, const std::vector<std::string>& words, size_t at, sim::Pose& pose);
    bool ReadKinds(int number, const std::vector<std::string>& words, size_t at, std::vector<int32_t>& kinds);
    bool ReadRegion(int number, const std::vector<std::string>& words, Region& region);
    bool RegionIndex(int number, const std::string& name, int& index);
    bool LoadArenaRef(int number, const std::string& ref, sim::Arena& arena);
    bool FinishInlineArena();
    bool Finish();
    bool BuildVariant(const VariantDraft& draft);
    std::string Describe(const Condition& condition) const;

    // The task file's folder as UTF-8, or empty.
    std::string m_folder;
    // Holds the first error; reading stops at once, so it is never overwritten.
    std::string m_error;
    Task m_task;
    bool m_magic = false;
    Block m_block = Block::kNone;
    int m_blockLine = 0;
    // Filled from ReadLine's "arena" line up to "end", then parsed as a whole by
    // FinishInlineArena.
    std::string m_inlineText; // the inline arena, its lines at their own numbers
    bool m_hasArena = false;
    int m_arenaLine = 0;
    sim::Arena m_arena;
    // The top-level start pose; it is checked against walls only in Finish, so it may come before
    // or after the arena line.
    std::optional<sim::Pose> m_start;
    int m_startLine = 0;
    bool m_hasTime = false;
    int m_passLine = 0;
    bool m_hasPass = false;
    std::vector<VariantDraft> m_variants;
    // Region name to its index in m_task.regions, filled as region lines are read.
    std::map<std::string, int> m_regionIndex;
};

bool TaskReader::ReadPoints(int number, const std::string& word, int& points, bool& must)
{
    // "must" makes the item required and gives it no points.
    if (word == "must") {
        must = true;
        points = 0;
        return true;
    }
    // Any other word must be a whole number from 0 to kMaxPoints.
    if (!ParseInt(word, points) || points < 0 || points > kMaxPoints)
        return FailGbk(number, Gbk("分数“") + word + Gbk("”应是0到1000的整数, 或者“must”(必须满足, 不计分)"));
    return true;
}

bool TaskReader::ReadStart(int number, const std::vector<std::string>& words, size_t at, sim::Pose& pose)
{
    // Exactly three numbers must follow position at: x, y and a heading in degrees, which is
    // normalised.
    double v[3];
    if (words.size() != at + 3)
        return Fail(number, "“start”需要3个数: x y 朝向(度)");
    for (int i = 0; i < 3; ++i) {
        if (!ParseNumber(words[at + i], v[i]) || std::fabs(v[i]) > 1e6)
            return FailGbk(number, Gbk("“") + words[at + i] + Gbk("”不是一个数"));
    }
    pose = {v[0], v[1], sim::NormalizeHeading(v[2])};
    return true;
}

bool TaskReader::ReadRegion(int number, const std::vector<std::string>& words, Region& region)
{
    // words[1] is the name and words[2] the shape; every later word must be a number. A word that
    // is not a number is reported before any shape error.
    if (words.size() < 3)
        return Fail(number, "“region”需要名称和形状: region 名称 rect x1 y1 x2 y2 或 region 名称 disc x y 半径");
    region.name = words[1];
    const std::string& shape = words[2];
    std::vector<double> v;
    for (size_t i = 3; i < words.size(); ++i) {
        double d = 0;
        if (!ParseNumber(words[i], d) || std::fabs(d) > 1e6)
            return FailGbk(number, Gbk("“") + words[i] + Gbk("”不是一个数"));
        v.push_back(d);
    }
    if (shape == "rect" && v.size() == 4) {
        region.shape = Region::Shape::kRect;
        // Corners may come in any order. For example, "rect 100 50 0 200" gives min (0,50) and max
        // (100,200).
        region.min = {std::min(v[0], v[2]), std::min(v[1], v[3])};
        region.max = {std::max(v[0], v[2]), std::max(v[1], v[3])};
    } else if (shape == "disc" && v.size() == 3 && v[2] > 0) {
        region.shape = Region::Shape::kDisc;
        region.min = {v[0], v[1]};
        region.radius = v[2];
    } else {
        return Fail(number, "区域的形状应是“rect x1 y1 x2 y2”或“disc x y 半径”(半径大于0)");
    }
    return true;
}

bool TaskReader::RegionIndex(int number, const std::string& name, int& index)
{
    // Only regions defined on earlier lines can be found, because the map grows as region lines
    // are read.
    const auto found = m_regionIndex.find(name);
    if (found == m_regionIndex.end())
        return FailGbk(number, Gbk("没有叫“") + name + Gbk("”的区域; 区域要先用“region”行定义"));
    index = found->second;
    return true;
}

bool TaskReader::ReadKinds(int number, const std::vector<std::string>& words, size_t at, std::vector<int32_t>& kinds)
{
    // Appends to kinds rather than replacing them. One word may expand to several codes, such as a
    // group name.
    if (words.size() <= at)
        return Fail(number, "缺少模块的名称(如“直行”“多次循环头”或“循环”)");
    for (size_t i = at; i < words.size(); ++i) {
        const std::vector<int32_t> named = KindsNamed(words[i]);
        if (named.empty())
            return FailGbk(number, Gbk("不认识的模块“") + words[i] + Gbk("”; 请用模块栏里的名称"));
        kinds.insert(kinds.end(), named.begin(), named.end());
    }
    return true;
}

// at indexes the timing word; the predicate word and its arguments follow.
bool TaskReader::ReadCondition(int number, const std::vector<std::string>& words, size_t at, Condition& condition)
{
    condition.line = number;
    if (words.size() <= at)
        return Fail(number, "缺少检查的时机: end, ever, by 秒数, always 或 never");
    const std::string& when = words[at++];
    if (when == "end") {
        condition.when = When::kEnd;
    } else if (when == "ever") {
        condition.when = When::kEver;
    } else if (when == "always") {
        condition.when = When::kAlways;
    } else if (when == "never") {
        condition.when = When::kNever;
    } else if (when == "by") {
        double seconds = 0;
        // The deadline must be above 0 and at most kMaxSeconds. It is rounded to microseconds, so
        // "by 2.5" gives 2500000.
        if (words.size() <= at || !ParseNumber(words[at], seconds) || !(seconds > 0) || seconds > kMaxSeconds)
            return Fail(number, "“by”后面应是0到3600之间的秒数");
        ++at;
        condition.when = When::kBy;
        condition.deadlineUs = static_cast<int64_t>(std::llround(seconds * 1e6));
    } else {
        return FailGbk(number, Gbk("不认识的检查时机“") + when + Gbk("”; 可用 end, ever, by 秒数, always, never"));
    }
    if (words.size() <= at)
        return Fail(number, "缺少条件, 如“inside 区域”“wall”“ended”");
    const std::string& kind = words[at++];
    // Counts only the words after the predicate word.
    const size_t args = words.size() - at;
    // Returns true when the count matches; otherwise Fail records the error, and its false value
    // makes the whole expression false.
    auto needArgs = [&](size_t count, const char* what) {
        return args == count || Fail(number, std::string("“") + kind + "”" + what);
    };
    // A leading '=' asks for an exact count. "=3" sets exactly with value 3, while "3" means at
    // least 3. The allowed range is 1 to 10000.
    auto count = [&](const std::string& word) {
        std::string digits = word;
        condition.exactly = !digits.empty() && digits[0] == '=';
        if (condition.exactly)
            digits.erase(0, 1);
        if (!ParseInt(digits, condition.value) || condition.value < 1 || condition.value > 10000)
            return FailGbk(number, Gbk("次数“") + word + Gbk("”应是1到10000的整数(前面加“=”表示恰好这么多次)"));
        return true;
    };
    // Resolves every word from the given position to the end of the line, keeping their order and
    // any repeats.
    auto regions = [&](size_t from) {
        for (size_t i = from; i < words.size(); ++i) {
            int index = 0;
            if (!RegionIndex(number, words[i], index))
                return false;
            condition.regions.push_back(index);
        }
        return true;
    };
    if (kind == "inside" || kind == "within") {
        condition.predicate = kind == "inside" ? Predicate::kInside : Predicate::kWithin;
        if (!needArgs(1, "需要一个区域名"))
            return false;
        if (!regions(at))
            return false;
    } else if (kind == "wall" || kind == "ended" || kind == "stopped") {
        condition.predicate =
            kind == "wall" ? Predicate::kWall : (kind == "ended" ? Predicate::kEnded : Predicate::kStopped);
        if (!needArgs(0, "后面不要再写别的"))
            return false;
    } else if (kind == "leds") {
        condition.predicate = Predicate::kLeds;
        // Needs one value from 0 to 7.
        if (!needArgs(1, "需要一个0到7的值, 同led(V)的V: 位为0的灯亮"))
            return false;
        if (!ParseInt(words[at], condition.value) || condition.value < 0 || condition.value > 7)
            return Fail(number, "“leds”的值应是0到7的整数, 同led(V)的V");
    } else if (kind == "port") {
        condition.predicate = Predicate::kPort;
        // A port condition needs two or three words. Without the third, mask keeps its default of
        // 0xFF.
        if (args != 2 && args != 3)
            return Fail(number, "“port”需要端口(a到d)和值, 可再加掩码: port a 255 [15]");
        const std::string& name = words[at];
        if (name.size() != 1 || name[0] < 'a' || name[0] > 'd')
            return FailGbk(number, Gbk("端口“") + name + Gbk("”应是a、b、c或d"));
        // Maps port letters a to d onto 0 to 3.
        condition.port = name[0] - 'a';
        if (!ParseInt(words[at + 1], condition.value) || condition.value < 0 || condition.value > 255)
            return Fail(number, "端口的值应是0到255的整数");
        if (args == 3 && (!ParseInt(words[at + 2], condition.mask) || condition.mask < 0 || condition.mask > 255))
            return Fail(number, "端口的掩码应是0到255的整数");
    } else if (kind == "melody") {
        condition.predicate = Predicate::kMelody;
        // No word at all means any note counts.
        if (args > 1)
            return Fail(number, "“melody”后面最多一串音符, 如 melody 14243444");
        if (args == 1) {
            condition.notes = words[at];
            // Notes come in pairs of a pitch character and a duration character. An odd length is
            // rejected before the loop, so notes[i + 1] always exists.
            bool good = condition.notes.size() % 2 == 0;
            for (size_t i = 0; good && i < condition.notes.size(); i += 2)
                good = sim::NotePitchHz(condition.notes[i], 0) >= 0 && sim::NoteDurationMs(condition.notes[i + 1]) > 0;
            if (!good)
                return FailGbk(number, Gbk("音符“") + condition.notes +
                                           Gbk("”无效: 每个音符两个字符, 音高0到F, 时值1到8, 同play(\"…\")"));
        }
    } else if (kind == "route") {
        condition.predicate = Predicate::kRoute;
        // A route needs at least two regions.
        if (args < 2)
            return Fail(number, "“route”需要至少两个区域名, 按经过的顺序");
        if (!regions(at))
            return false;
    } else if (kind == "laps") {
        condition.predicate = Predicate::kLaps;
        // A laps line takes a count followed by one or more regions.
        if (args < 2)
            return Fail(number, "“laps”需要圈数和至少一个区域名: laps 2 起点 弯道 …");
        if (!count(words[at]) || !regions(at + 1))
            return false;
    } else if (kind == "visits") {
        condition.predicate = Predicate::kVisits;
        // A visits line takes exactly one count and one region.
        if (!needArgs(2, "需要次数和一个区域名: visits 3 区域"))
            return false;
        if (!count(words[at]) || !regions(at + 1))
            return false;
    } else if (kind == "blinks") {
        condition.predicate = Predicate::kBlinks;
        if (!needArgs(1, "需要次数: blinks 3"))
            return false;
        if (!count(words[at]))
            return false;
    } else {
        return FailGbk(number, Gbk("不认识的条件“") + kind +
                                   Gbk("”; 可用 inside within wall ended stopped leds port melody route laps "
                                       "visits blinks"));
    }
    // Built after every field is set; Describe reads regions that RegionIndex has already checked.
    condition.text = Describe(condition);
    return true;
}

// Builds the predicate's phrase first, then puts the timing word in front. Region names come from
// the task's own regions, which variants keep unchanged.
std::string TaskReader::Describe(const Condition& c) const
{
    auto region = [&](size_t i) { return Gbk("“") + m_task.regions[c.regions[i]].name + Gbk("”"); };
    auto times = [&](int n) { return std::to_string(n) + Gbk(c.exactly ? "次" : "次以上"); };
    std::string what;
    switch (c.predicate) {
    case Predicate::kInside:
        what = Gbk("机器人中心在") + region(0) + Gbk("里");
        break;
    case Predicate::kWithin:
        what = Gbk("机器人整个在") + region(0) + Gbk("里");
        break;
    case Predicate::kWall:
        what = Gbk("碰到墙");
        break;
    case Predicate::kEnded:
        what = Gbk("程序运行到结束");
        break;
    case Predicate::kStopped:
        what = Gbk("电机停着");
        break;
    case Predicate::kLeds:
        what = Gbk("发光二极管是led(") + std::to_string(c.value) + Gbk(")的样子");
        break;
    case Predicate::kPort:
        what = Gbk("端口") + std::string(1, static_cast<char>('A' + c.port)) + Gbk("读到") + std::to_string(c.value);
        if (c.mask != 0xFF)
            what += Gbk("(掩码") + std::to_string(c.mask) + Gbk(")");
        break;
    case Predicate::kMelody:
        what = c.notes.empty() ? Gbk("发出了声音") : Gbk("演奏了“") + c.notes + Gbk("”");
        break;
    case Predicate::kRoute:
        what = Gbk("依次经过");
        for (size_t i = 0; i < c.regions.size(); ++i)
            what += region(i);
        break;
    case Predicate::kLaps:
        what = Gbk("按");
        for (size_t i = 0; i < c.regions.size(); ++i)
            what += region(i);
        what += Gbk("跑了") + std::to_string(c.value) + Gbk(c.exactly ? "圈" : "圈以上");
        break;
    case Predicate::kVisits:
        what = Gbk("进入") + region(0) + times(c.value);
        break;
    case Predicate::kBlinks:
        what = Gbk("发光二极管闪了") + times(c.value);
        break;
    }
    switch (c.when) {
    case When::kEnd:
        return Gbk("结束时") + what;
    case When::kEver:
        return Gbk("曾经") + what;
    case When::kBy: {
        std::ostringstream seconds;
        // The deadline is printed in seconds with the stream's default format, so 2500000 us
        // becomes "2.5".
        seconds << static_cast<double>(c.deadlineUs) / 1e6;
        return Gbk(seconds.str() + "秒内") + what;
    }
    case When::kAlways:
        return Gbk("始终") + what;
    case When::kNever:
        return Gbk("从不") + what;
    }
    // Reached only if when holds a value outside the enum.
    return what;
}

// words[1] holds the points and words[2] the rule kind; the rule is stored only when every check
// passes.
bool TaskReader::ReadRule(int number, const std::vector<std::string>& words)
{
    Rule rule;
    rule.line = number;
    if (words.size() < 3)
        return Fail(number, "“rule”需要分数和规则: rule 1 max-blocks 10 或 rule 2 require 循环");
    if (!ReadPoints(number, words[1], rule.points, rule.must))
        return false;
    const std::string& kind = words[2];
    if (kind == "max-blocks") {
        rule.kind = Rule::Kind::kMaxBlocks;
        // Needs exactly one integer from 1 to 100000.
        if (words.size() != 4 || !ParseInt(words[3], rule.maxBlocks) || rule.maxBlocks < 1 || rule.maxBlocks > 100000)
            return Fail(number, "“max-blocks”需要一个正整数: 最多用几个模块");
        rule.text = Gbk("最多用") + std::to_string(rule.maxBlocks) + Gbk("个模块");
    } else if (kind == "require") {
        rule.kind = Rule::Kind::kRequire;
        if (!ReadKinds(number, words, 3, rule.kinds))
            return false;
        // The text lists the words as written, even when one word expands to several kind codes.
        rule.text = Gbk("用到");
        for (size_t i = 3; i < words.size(); ++i)
            rule.text += (i > 3 ? Gbk("或") : std::string()) + Gbk("“") + words[i] + Gbk("”");
    } else {
        return FailGbk(number, Gbk("不认识的规则“") + kind + Gbk("”; 可用 max-blocks 或 require"));
    }
    m_task.rules.push_back(std::move(rule));
    return true;
}

bool TaskReader::LoadArenaRef(int number, const std::string& ref, sim::Arena& arena)
{
    // A file beside the task first, so a task folder carries its own arenas.
    std::string path;
    // The reference is tried as given and then with the arena extension, each inside the task
    // folder; the first existing file wins.
    for (const std::string& candidate : {ref, ref + sim::kArenaExtension}) {
        const QString local = QDir(Utf8(m_folder)).filePath(FromGbk(candidate));
        if (!m_folder.empty() && QFileInfo(local).isFile()) {
            path = local.toUtf8().toStdString();
            break;
        }
    }
    // When nothing is found beside the task, the reference itself is handed to LoadArena as a
    // UTF-8 path.
    if (path.empty())
        path = FromGbk(ref).toUtf8().toStdString();
    Result<sim::Arena> loaded = sim::LoadArena(path);
    // The loader's message gets this line's label in front.
    if (!loaded)
        return FailGbk(number, loaded.Message());
    arena = std::move(*loaded);
    return true;
}

bool TaskReader::ReadVariantLine(int number, const std::vector<std::string>& words, const std::string& content)
{
    // Read calls this only while a variant block is open, so back() is that variant.
    VariantDraft& draft = m_variants.back();
    const std::string& key = words[0];
    if (key == "start") {
        sim::Pose pose;
        if (!ReadStart(number, words, 1, pose))
            return false;
        // A later start or arena line in the same variant replaces an earlier one.
        draft.start = pose;
        draft.startLine = number;
    } else if (key == "arena") {
        if (words.size() != 2)
            return Fail(number, "变体里的“arena”需要一个场地名或场地文件");
        draft.arenaRef = words[1];
        draft.arenaLine = number;
    } else if (key == "region") {
        Region region;
        if (!ReadRegion(number, words, region))
            return false;
        // Names are checked only in BuildVariant, which runs after the whole file is read, so a
        // variant may move a region defined later in the file.
        draft.regions.emplace_back(number, std::move(region));
    } else if (key == "wall" || key == "box" || key == "line" || key == "arc" || key == "rect" || key == "disc" ||
               key == "floor") {
        // Drawing lines are kept as text with their line numbers and drawn onto the variant's
        // arena once that arena is known.
        draft.drawing.emplace_back(number, content);
    } else {
        return FailGbk(number, Gbk("变体里不能用“") + key +
                                   Gbk("”; 可用 start, arena, region 和场地的 wall box line arc rect disc floor, "
                                       "以 end 结束"));
    }
    return true;
}

bool TaskReader::ReadLine(int number, const std::string& raw, const std::vector<std::string>& words)
{
    const std::string& key = words[0];
    if (key == "title") {
        m_task.title = RestOfLine(raw, key);
        if (m_task.title.empty())
            return Fail(number, "“title”后面缺少任务的标题");
    } else if (key == "text") {
        // Each text line adds one line to the description. An empty text line adds a blank line,
        // unless the description is still empty.
        m_task.description += (m_task.description.empty() ? "" : "\n") + RestOfLine(raw, key);
    } else if (key == "arena") {
        // Only one top-level arena is allowed; other arenas belong in variants.
        if (m_hasArena)
            return Fail(number, "场地只能有一个; 其他场地请写在变体(variant)里");
        m_hasArena = true;
        m_arenaLine = number;
        // A bare "arena" opens an inline block, which Read feeds until an "end" line.
        if (words.size() == 1) {
            m_block = Block::kArena;
            m_blockLine = number;
            // The arena's own lines keep their numbers in the task file, so
            // the arena reader's messages name the right line.
            m_inlineText = std::string(static_cast<size_t>(number - 1), '\n') + "talvex-arena 1\n";
            return true;
        }
        if (words.size() != 2)
            return Fail(number, "“arena”需要一个场地名或场地文件, 或者单独一行后面接场地的内容, 以 end 结束");
        // With one word after it, the arena is loaded by reference from the task folder, or from
        // the path as given.
        return LoadArenaRef(number, words[1], m_arena);
    } else if (key == "start") {
        sim::Pose pose;
        if (!ReadStart(number, words, 1, pose))
            return false;
        m_start = pose;
        m_startLine = number;
    } else if (key == "time") {
        double seconds = 0;
        if (words.size() != 2 || !ParseNumber(words[1], seconds) || !(seconds > 0) || seconds > kMaxSeconds)
            return Fail(number, "“time”需要0到3600之间的秒数");
        // The limit is stored in microseconds, rounded.
        m_task.limitUs = static_cast<int64_t>(std::llround(seconds * 1e6));
        m_hasTime = true;
    } else if (key == "region") {
        Region region;
        if (!ReadRegion(number, words, region))
            return false;
        // Region names must be unique; each name maps to its position in m_task.regions.
        if (m_regionIndex.count(region.name))
            return FailGbk(number, Gbk("区域“") + region.name + Gbk("”已经定义过了"));
        m_regionIndex[region.name] = static_cast<int>(m_task.regions.size());
        m_task.regions.push_back(std::move(region));
    } else if (key == "goal") {
        Condition goal;
        // When ReadPoints has failed, m_error already holds its message. Only a line with no
        // points word gets the general usage message.
        if (words.size() < 2 || !ReadPoints(number, words[1], goal.points, goal.must))
            return m_error.empty() ? Fail(number, "“goal”需要分数、时机和条件: goal 3 end inside 终点") : false;
        if (!ReadCondition(number, words, 2, goal))
            return false;
        m_task.goals.push_back(std::move(goal));
    } else if (key == "fail") {
        Condition failure;
        // Failure lines have no points; their timing word comes right after "fail".
        if (!ReadCondition(number, words, 1, failure))
            return false;
        m_task.failures.push_back(std::move(failure));
    } else if (key == "allow") {
        std::vector<int32_t> kinds;
        if (!ReadKinds(number, words, 1, kinds))
            return false;
        // Each allowed head also allows its tail; repeats are removed in Finish.
        for (int32_t code : kinds) {
            m_task.allowed.push_back(code);
            for (int32_t partner : Partners(code))
                m_task.allowed.push_back(partner);
        }
    } else if (key == "rule") {
        return ReadRule(number, words);
    } else if (key == "pass") {
        // Only a lower bound is checked here; Finish checks the pass mark against the full score.
        if (words.size() != 2 || !ParseInt(words[1], m_task.passMark) || m_task.passMark < 0)
            return Fail(number, "“pass”需要及格的分数(不小于0的整数)");
        m_hasPass = true;
        m_passLine = number;
    } else if (key == "starter") {
        // The rest of the line is the file name, so it may hold spaces. It must be an existing
        // file in the task folder.
        const std::string name = RestOfLine(raw, key);
        const QString path = QDir(Utf8(m_folder)).filePath(FromGbk(name));
        if (name.empty() || !QFileInfo(path).isFile())
            return FailGbk(number, Gbk("找不到起始流程图“") + name + Gbk("”(应在任务文件旁边)"));
        m_task.starter = path.toUtf8().toStdString();
    } else if (key == "variant") {
        // An unnamed variant is named with its position, counting from 1.
        if (m_variants.size() >= kMaxVariants)
            return Fail(number, "变体最多20个");
        VariantDraft draft;
        draft.name = RestOfLine(raw, key);
        draft.line = number;
        if (draft.name.empty())
            draft.name = Gbk("变体") + std::to_string(m_variants.size() + 1);
        m_variants.push_back(std::move(draft));
        // The following lines go to ReadVariantLine until an "end" line.
        m_block = Block::kVariant;
        m_blockLine = number;
    } else {
        return FailGbk(number, Gbk("不认识的关键字“") + key + Gbk("”"));
    }
    return true;
}

bool TaskReader::FinishInlineArena()
{
    // The buffer is cleared whether or not parsing succeeds.
    Result<sim::Arena> arena = sim::ParseArena(m_inlineText);
    m_inlineText.clear();
    if (!arena) {
        // Messages about the whole arena name no line: the block's first.
        const std::string& message = arena.Message();
        // A message that already starts with the line prefix LineMessage writes is kept as it is.
        // Any other message gets the block's opening line.
        return message.rfind(Gbk("第"), 0) == 0 ? (m_error = message, false) : FailGbk(m_blockLine, message);
    }
    m_arena = std::move(*arena);
    return true;
}

bool TaskReader::BuildVariant(const VariantDraft& draft)
{
    // Starts from copies of the task's regions; each moved region replaces the region with the
    // same name, at the same index.
    Setup setup;
    setup.name = draft.name;
    setup.line = draft.line;
    setup.regions = m_task.regions;
    for (const auto& [number, region] : draft.regions) {
        const auto found = m_regionIndex.find(region.name);
        if (found == m_regionIndex.end())
            return FailGbk(number, Gbk("变体只能移动任务里已有的区域; 没有叫“") + region.name + Gbk("”的区域"));
        setup.regions[static_cast<size_t>(found->second)] = region;
    }
    if (!draft.arenaRef.empty()) {
        if (!LoadArenaRef(draft.arenaLine, draft.arenaRef, setup.arena))
            return false;
    } else {
        // Without its own arena reference, a variant copies setup 0's arena, so Finish must push
        // that setup first.
        setup.arena = m_task.setups[0].arena;
    }
    // Drawing lines are applied in file order, using their task file line numbers, so arena errors
    // name the right line.
    for (const auto& [number, content] : draft.drawing) {
        if (Status status = sim::ParseArenaLine(content, number, setup.arena); !status) {
            m_error = status.Message();
            return false;
        }
    }
    // The variant's own start comes first. The task's start is used only when the variant has no
    // arena of its own; a loaded arena keeps its own start.
    if (draft.start)
        setup.arena.start = *draft.start;
    else if (m_start && draft.arenaRef.empty())
        setup.arena.start = *m_start;
    // The arena is indexed before the collision test that follows.
    sim::IndexArena(setup.arena);
    // The error names the variant's start line, or the variant line if it has no start line.
    if (sim::DiscHitsWall(setup.arena, {setup.arena.start.x, setup.arena.start.y}, sim::kBodyRadiusMm))
        return Fail(draft.startLine ? draft.startLine : draft.line, "这个变体里机器人在起始位置碰到墙、障碍或场地边缘");
    m_task.setups.push_back(std::move(setup));
    return true;
}

bool TaskReader::Finish()
{
    // Checks run in this order: an unclosed block, then the title, the arena, and at least one
    // goal or rule.
    if (m_block != Block::kNone)
        return Fail(m_blockLine, m_block == Block::kArena ? "场地缺少结尾的“end”行" : "变体缺少结尾的“end”行");
    if (m_task.title.empty()) {
        m_error = Gbk("任务缺少“title”行(任务的标题)");
        return false;
    }
    if (!m_hasArena) {
        m_error = Gbk("任务缺少“arena”行(在哪个场地里运行)");
        return false;
    }
    if (m_task.goals.empty() && m_task.rules.empty()) {
        m_error = Gbk("任务里没有要检查的东西: 请至少写一行“goal”或“rule”");
        return false;
    }
    Setup own;
    own.name = Gbk("基本");
    own.arena = m_arena;
    own.regions = m_task.regions;
    // The collision test runs only when a start line was given.
    if (m_start) {
        own.arena.start = *m_start;
        sim::IndexArena(own.arena);
        if (sim::DiscHitsWall(own.arena, {m_start->x, m_start->y}, sim::kBodyRadiusMm))
            return Fail(m_startLine, "机器人在起始位置(start)碰到墙、障碍或场地边缘");
    }
    // Setup 0 has to exist before BuildVariant runs, because BuildVariant copies its arena.
    m_task.setups.push_back(std::move(own));
    for (const VariantDraft& draft : m_variants) {
        if (!BuildVariant(draft))
            return false;
    }
    // The default limit is kDefaultRunSeconds converted through milliseconds to microseconds.
    if (!m_hasTime)
        m_task.limitUs = int64_t{sim::kDefaultRunSeconds} * 1000 * sim::kUsPerMs;
    // The allowed list is sorted and cleared of repeats. A required, zero-point rule is put first
    // among the rules.
    if (!m_task.allowed.empty()) {
        std::sort(m_task.allowed.begin(), m_task.allowed.end());
        m_task.allowed.erase(std::unique(m_task.allowed.begin(), m_task.allowed.end()), m_task.allowed.end());
        Rule only;
        only.kind = Rule::Kind::kOnlyAllowed;
        only.must = true;
        only.text = Gbk("只用任务允许的模块");
        m_task.rules.insert(m_task.rules.begin(), only);
    }
    // A missing pass line means full marks are needed. A pass mark above the full score is an
    // error.
    const int max = m_task.MaxPoints();
    if (!m_hasPass)
        m_task.passMark = max;
    else if (m_task.passMark > max)
        return Fail(m_passLine, "及格分数比满分(" + std::to_string(max) + "分)还高");
    return true;
}

Result<Task> TaskReader::Read(const std::string& text)
{
    int number = 0;
    // Line numbers count from 1 over every line, blank ones included, so messages match the file.
    for (const std::string_view textLine : lang::SplitLines(text)) {
        const std::string raw(textLine);
        ++number;
        // Everything from the first '#' on is a comment as far as the words go.
        const std::string content = raw.substr(0, raw.find('#'));
        const std::vector<std::string> words = sim::SplitWords(content);
        // This is checked before the blank-line and magic tests, so blank and comment lines inside
        // an inline arena reach the arena reader. The "end" test uses the comment-stripped words.
        if (m_block == Block::kArena) {
            // The arena reader sees the block's lines, comments and all.
            if (words.size() == 1 && words[0] == "end") {
                m_block = Block::kNone;
                if (!FinishInlineArena())
                    return Status::Failure(m_error);
            } else {
                m_inlineText += raw + "\n";
            }
            continue;
        }
        if (words.empty())
            continue;
        // The magic line must be the first non-blank, non-comment line.
        if (!m_magic) {
            if (words.size() != 2 || words[0] != kMagic || words[1] != "1")
                return Status::Failure(Gbk("这不是任务文件: 第一行应是“talvex-task 1”"));
            m_magic = true;
            continue;
        }
        if (m_block == Block::kVariant) {
            if (words.size() == 1 && words[0] == "end") {
                m_block = Block::kNone;
                continue;
            }
            if (!ReadVariantLine(number, words, content))
                return Status::Failure(m_error);
            continue;
        }
        // Titles and descriptions may hold '#'.
        const std::string& line = words[0] == "title" || words[0] == "text" ? raw : content;
        if (!ReadLine(number, line, words))
            return Status::Failure(m_error);
    }
    // A file with only blank or comment lines never sets m_magic.
    if (!m_magic)
        return Status::Failure(Gbk("这不是任务文件: 文件是空的"));
    if (!Finish())
        return Status::Failure(m_error);
    return std::move(m_task);
}

} // namespace

// Sums the points of the goals and rules; failures carry none, and must items add 0.
int Task::MaxPoints() const
{
    int total = 0;
    for (const Condition& goal : goals)
        total += goal.points;
    for (const Rule& rule : rules)
        total += rule.points;
    return total;
}

// Two group names are checked first. Otherwise the first catalog entry marked as a block whose
// caption matches is returned. An unknown name gives an empty list, which ReadKinds reports.
std::vector<int32_t> KindsNamed(const std::string& gbkName)
{
    if (gbkName == Gbk("循环"))
        return {bkLoopBegin, bkLimLoopBegin, bkWhileBegin};
    if (gbkName == Gbk("判断"))
        return {bkIfBegin};
    for (const BlockInfo& info : BlockCatalog()) {
        if (info.isBlock && info.caption == gbkName)
            return {info.code};
    }
    return {};
}

// A fresh reader is used for each call because the reader keeps state between lines.
Result<Task> ParseTask(const std::string& text, const std::string& folder)
{
    return TaskReader(folder).Read(text);
}

Result<Task> ReadTaskFile(const std::string& path)
{
    const QString name = Utf8(path);
    const std::string shown = ToGbk(name);
    const QFileInfo info(name);
    // Checked before reading so that an oversized file gets its own message; the read below is
    // capped as well.
    if (info.isFile() && info.size() > kMaxTaskBytes)
        return Status::Failure(Gbk("任务文件“") + shown + Gbk("”太大: 超过1 MB"));
    const Result<std::string> text = ReadWholeFile(name, kMaxTaskBytes);
    if (!text)
        return Status::Failure(Gbk("无法读取任务文件“") + shown + Gbk("”: ") + text.Message());
    // The task's absolute folder is passed on, so arena references and the starter resolve beside
    // the file.
    Result<Task> task = ParseTask(*text, info.absolutePath().toUtf8().toStdString());
    if (!task)
        return Status::Failure(Gbk("任务文件“") + shown + Gbk("”: ") + task.Message());
    // path is set to the argument as passed, not to a canonical path.
    task->path = path;
    return task;
}

// Collects the "tasks" folder of each data folder, plus a build-time folder when one is defined.
// Only existing folders are kept, as canonical paths, in order, without repeats.
std::vector<std::string> TaskFolders()
{
    std::vector<std::string> folders;
    auto add = [&](const QString& path) {
        if (path.isEmpty() || !QFileInfo(path).isDir())
            return;
        const std::string canonical = QFileInfo(path).canonicalFilePath().toUtf8().toStdString();
        if (std::find(folders.begin(), folders.end(), canonical) == folders.end())
            folders.push_back(canonical);
    };
    for (const std::string& folder : DataFolders())
        add(QDir(Utf8(folder)).filePath(QStringLiteral("tasks")));
#ifdef TALVEX_SOURCE_TASK_DIR
    add(QStringLiteral(TALVEX_SOURCE_TASK_DIR));
#endif
    return folders;
}

// Collects the base names of task files from every folder; a name is listed once even when several
// folders hold it, and the list is then sorted.
std::vector<std::string> ShippedTaskNames()
{
    std::vector<std::string> names;
    for (const std::string& folder : TaskFolders()) {
        const QStringList files = QDir(Utf8(folder)).entryList({QStringLiteral("*.task")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            const std::string name = QFileInfo(file).completeBaseName().toUtf8().toStdString();
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// An existing file is returned as given. A name holding '/' is not searched for. Otherwise the
// first folder holding the name plus the task extension wins, and an empty string means not found.
std::string FindTask(const std::string& nameOrFile)
{
    if (nameOrFile.empty())
        return {};
    if (QFileInfo(Utf8(nameOrFile)).isFile())
        return nameOrFile;
    if (nameOrFile.find('/') != std::string::npos)
        return {};
    for (const std::string& folder : TaskFolders()) {
        const QString path = QDir(Utf8(folder)).filePath(Utf8(nameOrFile + kTaskExtension));
        if (QFileInfo(path).isFile())
            return path.toUtf8().toStdString();
    }
    return {};
}

} // namespace talvex::task
