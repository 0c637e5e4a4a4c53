// talvexc run: the simulated robot without a screen. The program runs as the
// robot would run it after a download (same cleaning), on the virtual clock,
// and every change of state is printed as one line of JSON, its lines
// numbered as the code view numbers them.

#include "commands.h"

#include "codegen/generator.h"
#include "project/filebytes.h"
#include "project/loader.h"
#include "project/projectfile.h"
#include "sim/arenafiles.h"
#include "sim/robottext.h"
#include "sim/simulation.h"
#include "sim/tracejson.h"
#include "text/gbk.h"

#include <QFileInfo>

#include <cmath>

namespace talvex::cli {

namespace {

constexpr double kMaxSeconds = 24 * 3600;
// Simulated time run between looks at the output and the record count.
constexpr int64_t kChunkUs = 100 * 1000;

struct RunArguments {
    QString path;
    std::string arena = sim::kDefaultArenaName;
    double seconds = sim::kDefaultRunSeconds;
    std::vector<int64_t> clapsMs;
    int64_t maxRecords = 0; // 0: no limit
    bool variables = false;
};

// A bad value names its option, in Chinese.
std::string BadValue(const QString& option, const QString& value, const char* rule)
{
    return Gbk(u8"选项 ") + ToGbk(option) + Gbk(u8" 的值“") + ToGbk(value) + Gbk(u8"”无效：") + Gbk(rule);
}

// Empty when the arguments are good; the message for a bad option value; a
// lone "?" for wrong usage, which gets the usage text.
std::string ParseRunArguments(const QStringList& args, RunArguments& out)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--arena") && hasValue) {
            out.arena = args.at(++i).toUtf8().toStdString();
        } else if (arg == QLatin1String("--seconds") && hasValue) {
            bool ok = false;
            const QString& value = args.at(++i);
            out.seconds = value.toDouble(&ok);
            if (!ok || !(out.seconds > 0) || out.seconds > kMaxSeconds)
                return BadValue(arg, value, u8"须是大于0、不超过86400的秒数");
        } else if (arg == QLatin1String("--clap") && hasValue) {
            bool ok = false;
            const QString& value = args.at(++i);
            const qlonglong ms = value.toLongLong(&ok);
            if (!ok || ms < 0 || ms > static_cast<qlonglong>(kMaxSeconds * 1000))
                return BadValue(arg, value, u8"须是0到86400000之间的毫秒数");
            out.clapsMs.push_back(ms);
        } else if (arg == QLatin1String("--max-records") && hasValue) {
            bool ok = false;
            const QString& value = args.at(++i);
            out.maxRecords = value.toLongLong(&ok);
            if (!ok || out.maxRecords < 1)
                return BadValue(arg, value, u8"须是正整数");
        } else if (arg == QLatin1String("--vars")) {
            out.variables = true;
        } else if (out.path.isEmpty() && !arg.isEmpty() && !arg.startsWith(QLatin1String("--"))) {
            out.path = arg;
        } else {
            return "?";
        }
    }
    return out.path.isEmpty() ? "?" : "";
}

// What runs: the text the robot receives with the user's line numbers, and
// for each of those lines the place of the block in the column that wrote it
// (from 1; 0 for none).
struct RunProgram {
    sim::RobotText robot;
    std::vector<int> blockOfLine;
};

// A project is generated as the editor would, its lines being the code
// view's; a program text file's lines are the code view's after loading it,
// and no line belongs to a block.
Result<RunProgram> ReadRunProgram(const QString& path)
{
    RunProgram program;
    if (QFileInfo(path).suffix().compare(QLatin1String("lcc"), Qt::CaseInsensitive) != 0) {
        const Result<std::string> bytes = ReadWholeFile(path);
        if (!bytes)
            return bytes.GetStatus();
        program.robot = sim::CleanProgramText(*bytes);
        return program;
    }
    const Result<XmlElement> document = ReadProjectFile(path);
    if (!document)
        return document.GetStatus();
    std::vector<BlockRecord> records;
    const std::vector<ProjectBlock> blocks = ProjectBlocks(*document);
    for (const ProjectBlock& block : blocks)
        records.push_back({block.data, block.node});
    std::vector<std::string> lines;
    std::vector<int32_t> blockOfLine;
    if (Status status = GenerateProgram(records, lines, &blockOfLine); !status)
        return status;
    program.robot = sim::CleanUserLines(lines);
    for (const int32_t index : blockOfLine)
        program.blockOfLine.push_back(index >= 0 ? index + 1 : 0);
    return program;
}

int BlockOfLine(const std::vector<int>& blockOfLine, int line)
{
    return line >= 1 && static_cast<size_t>(line) <= blockOfLine.size() ? blockOfLine[static_cast<size_t>(line - 1)]
                                                                        : 0;
}

} // namespace

int RunRunCommand(const QStringList& args)
{
    RunArguments arguments;
    if (const std::string bad = ParseRunArguments(args, arguments); !bad.empty()) {
        if (bad == "?")
            return UsageError();
        WriteError(bad);
        return kExitUsage;
    }

    Result<RunProgram> program = ReadRunProgram(arguments.path);
    if (!program) {
        WriteError(program.Message());
        return kExitFailed;
    }
    Result<sim::Arena> arena = sim::LoadArena(arguments.arena);
    if (!arena) {
        WriteError(arena.Message());
        return kExitFailed;
    }

    sim::RunOptions options;
    options.limitUs = static_cast<int64_t>(std::llround(arguments.seconds * 1e6));
    options.clapsMs = arguments.clapsMs;
    options.phrases = sim::PhraseTexts();
    options.sourceLines = program->robot.sourceLines;
    options.recordVariables = arguments.variables;

    // What the robot receives: the download's cleaning of the text.
    sim::Simulation simulation(program->robot.text, std::move(*arena), std::move(options));
    int64_t records = 0;
    sim::TraceJsonExtras extras;
    extras.variables = arguments.variables;
    simulation.SetSink([&](const sim::TraceRecord& record) {
        extras.block = BlockOfLine(program->blockOfLine, record.line);
        if (arguments.maxRecords == 0 || records < arguments.maxRecords)
            WriteOut(sim::TraceJson(record, extras) + "\n");
        ++records;
    });
    // In steps, so that a failed output or the record limit ends the run
    // at once instead of after hours of simulated time.
    while (!simulation.Ended() && !OutputFailed() && (arguments.maxRecords == 0 || records <= arguments.maxRecords))
        simulation.RunUntil(simulation.NowUs() + kChunkUs);
    if (OutputFailed())
        return kExitFailed;
    if (arguments.maxRecords > 0 && records > arguments.maxRecords) {
        WriteError(Gbk(u8"已写满 --max-records 的 ") + std::to_string(arguments.maxRecords) + Gbk(u8" 条记录，运行在") +
                   std::to_string(simulation.NowUs() / 1000) + Gbk(u8"毫秒处停止"));
        return kExitOk;
    }
    if (simulation.EndReason() == sim::EndReason::kError) {
        WriteError(simulation.ErrorMessage());
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace talvex::cli
