// Watching a run: the simulation with everything the simulator window
// tracks (the user's line numbers, a breakpoint to test before every
// statement, the variables in every record, the path, the block of each
// record's line and the timeline's keyframes), seeking through a recorded
// run, and the memory a long recording holds.
// Goals: at least 1,000 times real time; a seek anywhere in a 60-second run
// under 50 ms; a 10-minute endless run recorded in under 100 MB.

#include "sim/arenafiles.h"
#include "sim/robottext.h"
#include "sim/simulation.h"
#include "sim/timeline.h"

#include <QString>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <unistd.h>

namespace talvex {
namespace {

// A generated-looking text: comments and blank lines shift the robot's lines
// from the code view's, and a line-to-block map as the generator makes.
const char kProgram[] = "qzrobot\nstart\n/* 巡线并计数\n\nlim_loop\n{\na=adc0();\nc=adc2();\nif(a<128)\n{\n"
                        "motor(40,160);\nn=n+1;\n}\nelse if(c<128)\n{\nmotor(160,40);\n}\nelse\n{\n"
                        "motor(160,160);\n}\nled(n%8);\nif(pc2()==1)\n{\nbk(30);\nrt(60);\n}\n}\nend\n";

struct Tracked {
    sim::RobotText robot;
    std::vector<int> blockOfLine;
};

Tracked MakeTracked()
{
    Tracked tracked;
    tracked.robot = sim::CleanViewText(QString::fromUtf8(kProgram));
    const int lines = tracked.robot.sourceLines.back();
    for (int line = 1; line <= lines; ++line)
        tracked.blockOfLine.push_back(line <= 4 || line == lines ? -1 : line - 4);
    return tracked;
}

sim::RunOptions WindowOptions(const Tracked& tracked, double seconds)
{
    sim::RunOptions options;
    options.limitUs = static_cast<int64_t>(seconds * 1e6);
    options.sourceLines = tracked.robot.sourceLines;
    options.recordVariables = true;
    options.recordPath = true;
    return options;
}

void BM_TrackedRunWithTimeline60s(benchmark::State& state)
{
    const Result<sim::Arena> arena = sim::LoadArena("line");
    if (!arena) {
        state.SkipWithError(arena.Message().c_str());
        return;
    }
    const Tracked tracked = MakeTracked();
    constexpr double kSeconds = 60;
    int64_t blocks = 0;
    for (auto _ : state) {
        sim::Simulation simulation(tracked.robot.text, *arena, WindowOptions(tracked, kSeconds));
        simulation.SetBreakpoints({2}); // "start": tested before every statement, never hit
        simulation.SetSink([&](const sim::TraceRecord& record) {
            if (record.line >= 1 && static_cast<size_t>(record.line) <= tracked.blockOfLine.size())
                blocks += tracked.blockOfLine[static_cast<size_t>(record.line - 1)];
        });
        sim::Timeline timeline(simulation);
        timeline.RunUntil(simulation.LimitUs());
        benchmark::DoNotOptimize(simulation.Body().GetPose());
    }
    benchmark::DoNotOptimize(blocks);
    state.counters["times_real_time"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Seeks spread over a recorded 60-second run, each to just before the next
// keyframe (the longest replay) or to a point between. The counters are the
// slowest single seek in this thread's processor time, and in wall time,
// which on a shared machine also holds the time the thread waited for a core.
void BM_SeekIn60sRun(benchmark::State& state)
{
    const Result<sim::Arena> arena = sim::LoadArena("line");
    if (!arena) {
        state.SkipWithError(arena.Message().c_str());
        return;
    }
    const Tracked tracked = MakeTracked();
    sim::Simulation simulation(tracked.robot.text, *arena, WindowOptions(tracked, 60));
    sim::Timeline timeline(simulation);
    timeline.RunUntil(simulation.LimitUs());
    const int64_t end = timeline.EndUs();
    const int64_t spacing = timeline.KeyframeSpacingUs();
    std::vector<int64_t> targets;
    for (int64_t t = spacing - 1000; t < end; t += spacing * 7 + 1000)
        targets.push_back(t);
    targets.push_back(end);
    targets.push_back(0);
    double worstMs = 0;
    double worstCpuMs = 0;
    size_t next = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMs();
        timeline.SeekTo(targets[next]);
        worstCpuMs = std::max(worstCpuMs, ThreadCpuMs() - cpuStart);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        worstMs = std::max(worstMs, ms);
        next = (next + 1) % targets.size();
        benchmark::DoNotOptimize(simulation.Body().GetPose());
    }
    state.counters["worst_seek_ms"] = worstMs;
    state.counters["worst_seek_cpu_ms"] = worstCpuMs;
    state.counters["keyframes"] = static_cast<double>(timeline.KeyframeCount());
}

size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Ten minutes of an endless program that drives, turns, bumps, counts,
// blinks and plays, recorded by the timeline: what the recording says it
// holds, what the allocator has handed out for it (heap in use after minus
// before), and the growth of the resident set.
void BM_Record10MinuteEndlessRun(benchmark::State& state)
{
    const Result<sim::Arena> arena = sim::LoadArena("maze");
    if (!arena) {
        state.SkipWithError(arena.Message().c_str());
        return;
    }
    const sim::RobotText robot = sim::CleanViewText(
        QStringLiteral("qzrobot\nstart\nlim_loop\n{\nfd(30);\na=a+1;\nlt(20);\nif(pc2()==1)\n{\nbk(40);\n}\n"
                       "b=adc1();\nled(a%8);\nplay(\"8131\");\n}\nend\n"));
    for (auto _ : state) {
        const size_t heapBefore = mallinfo2().uordblks;
        const size_t residentBefore = ResidentBytes();
        sim::RunOptions options;
        options.limitUs = int64_t{600} * 1000 * 1000;
        options.sourceLines = robot.sourceLines;
        options.recordPath = true;
        options.recordVariables = true;
        auto simulation = std::make_unique<sim::Simulation>(robot.text, *arena, options);
        auto timeline = std::make_unique<sim::Timeline>(*simulation);
        timeline->RunUntil(options.limitUs);
        state.counters["recording_MB"] = static_cast<double>(timeline->MemoryBytes()) / 1e6;
        state.counters["heap_in_use_MB"] = static_cast<double>(mallinfo2().uordblks - heapBefore) / 1e6;
        state.counters["resident_growth_MB"] =
            static_cast<double>(ResidentBytes() - std::min(ResidentBytes(), residentBefore)) / 1e6;
        state.counters["keyframes"] = static_cast<double>(timeline->KeyframeCount());
        state.counters["path_points"] = static_cast<double>(simulation->PathSize());
    }
}

BENCHMARK(BM_TrackedRunWithTimeline60s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeekIn60sRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Record10MinuteEndlessRun)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace talvex
