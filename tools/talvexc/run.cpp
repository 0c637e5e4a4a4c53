// talvexc run: the simulated robot without a screen. The program runs as the
// robot would run it after a download (same cleaning), on the virtual clock,
// and every change of state is printed as one line of JSON.

#include "commands.h"

#include "codegen/generator.h"
#include "codegen/programtext.h"
#include "lang/programvalue.h"
#include "project/filebytes.h"
#include "project/loader.h"
#include "project/projectfile.h"
#include "sim/arenafiles.h"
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
        } else if (out.path.isEmpty() && !arg.isEmpty() && !arg.startsWith(QLatin1String("--"))) {
            out.path = arg;
        } else {
            return "?";
        }
    }
    return out.path.isEmpty() ? "?" : "";
}

// The program text of a project (generated as the editor would) or of a text file.
Result<std::string> ReadProgramText(const QString& path)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("lcc"), Qt::CaseInsensitive) != 0)
        return ReadWholeFile(path);
    const Result<XmlElement> document = ReadProjectFile(path);
    if (!document)
        return document.GetStatus();
    std::vector<BlockRecord> records;
    const std::vector<ProjectBlock> blocks = ProjectBlocks(*document);
    for (const ProjectBlock& block : blocks)
        records.push_back({block.kindCode, block.nodeText, block.node});
    std::vector<std::string> lines;
    if (Status status = GenerateProgram(records, lines); !status)
        return status;
    return JoinProgramLines(lines);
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

    const Result<std::string> text = ReadProgramText(arguments.path);
    if (!text) {
        WriteError(text.Message());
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

    // What the robot receives: the download's cleaning of the text.
    sim::Simulation simulation(lang::CleanProgramBytes(*text), std::move(*arena), std::move(options));
    int64_t records = 0;
    simulation.SetSink([&](const sim::TraceRecord& record) {
        if (arguments.maxRecords == 0 || records < arguments.maxRecords)
            WriteOut(sim::TraceJson(record) + "\n");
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
    if (simulation.EndReason() == "error") {
        WriteError(simulation.ErrorMessage());
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace talvex::cli
