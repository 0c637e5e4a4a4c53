// Grading a class: 40 project files of 30 blocks each against a task with
// three hidden variants (four runs a file) and a 60-second limit, on two
// threads, the way talvexc grade reads and runs them. Every program loops for
// the whole minute, so no run ends early. Goal: under 5 s of wall time.

#include "import/importer.h"
#include "project/projectfile.h"
#include "sim/simulation.h"
#include "task/taskfile.h"
#include "task/taskgrade.h"
#include "task/taskrun.h"
#include "text/gbk.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace talvex {
namespace {

// Together with the task's setups, this gives the "runs" counter: 40 files times the number of
// setups.
constexpr int kFiles = 40;
constexpr int kBlocks = 30;

// Converted to GBK before parsing. The regions name the route and laps the line follower is scored
// on. Each variant block, closed by "end", either moves the start pose or adds a line to the
// arena.
const char kTask[] = "talvex-task 1\n"
                     "title 巡线一圈\n"
                     "arena line\n"
                     "time 60\n"
                     "region 右弯 disc 2100 800 150\n"
                     "region 上边 disc 1200 1200 150\n"
                     "region 左弯 disc 300 800 150\n"
                     "region 起点 disc 1000 400 150\n"
                     "region 场地 rect 0 0 2400 1600\n"
                     "goal 4 by 35 route 右弯 上边 左弯 起点\n"
                     "goal 2 end laps 2 右弯 上边 左弯 起点\n"
                     "goal 1 never wall\n"
                     "goal 1 always inside 场地\n"
                     "goal 1 ever blinks 3\n"
                     "rule 1 require 如果\n"
                     "rule 1 max-blocks 40\n"
                     "variant 起点在上边\n"
                     "start 1200 1200 180\n"
                     "end\n"
                     "variant 起点在右弯\n"
                     "start 2100 800 90\n"
                     "end\n"
                     "variant 多一条线\n"
                     "line 0 25 700 600 1700 600\n"
                     "end\n";

// A line follower of 30 blocks that also counts and blinks, different in
// each file: 11 blocks of following, 19 of counting and lights.
std::string Program(int file)
{
    // Gives a turning speed between 30 and 49, so the files differ. For example, file 23 gets 30 +
    // 3 = 33, and file 43 gets the same.
    const int slow = 30 + file % 20;
    std::string text = "qzrobot\r\nstart\r\nlim_loop\r\n{\r\na=adc0();\r\nc=adc2();\r\nif(a<128)\r\n{\r\n";
    text += "motor(" + std::to_string(slow) + ",160);\r\n}\r\nelse if(c<128)\r\n{\r\n";
    text += "motor(160," + std::to_string(slow) + ");\r\n}\r\nelse\r\n{\r\nmotor(160,160);\r\n}\r\n";
    // Adds 30 - 11 - 1 = 18 counting lines. Together with the led line below they make the 19
    // counting and light blocks, for 30 in all, which the size check during setup requires.
    for (int i = 0; i < kBlocks - 11 - 1; ++i)
        text += "b=b+" + std::to_string(i + file) + ";\r\n";
    // Lights the LEDs with bits 10 to 12 of b, a value from 0 to 7.
    text += "led((b>>10)&7);\r\n}\r\nend\r\n";
    return text;
}

void BM_GradeClass(benchmark::State& state)
{
    const Result<task::Task> task = task::ParseTask(Gbk(kTask), "");
    QTemporaryDir dir;
    if (!task || !dir.isValid()) {
        state.SkipWithError("the task or the folder could not be made");
        return;
    }
    std::vector<std::string> paths;
    for (int file = 0; file < kFiles; ++file) {
        const ProgramImport imported = ImportProgram(Program(file));
        std::vector<std::string_view> texts;
        // The views point into imported.blocks, which stays alive until BuildProjectDocument has
        // used them.
        for (const BlockData& block : imported.blocks)
            texts.push_back(block.nodeText);
        XmlElement document;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("pupil%1.lcc").arg(file));
        // Any block count other than 30 stops the benchmark, so every graded file has the size the
        // header states.
        if (imported.blocks.size() != kBlocks || !BuildProjectDocument(texts, document) ||
            !WriteProjectFile(document, path)) {
            state.SkipWithError("a project could not be made");
            return;
        }
        paths.push_back(path.toStdString());
    }
    // The benchmark argument, 1 or 2, sets how many threads GradeFiles uses.
    const unsigned threads = static_cast<unsigned>(state.range(0));
    int passed = 0;
    for (auto _ : state) {
        const std::vector<task::Grade> grades = task::GradeFiles(*task, paths, threads);
        // Reset on each pass, so the counter reports only the last grading, not a sum over
        // iterations.
        passed = 0;
        for (const task::Grade& grade : grades)
            passed += grade.passed;
        benchmark::DoNotOptimize(grades.data());
    }
    state.counters["files"] = kFiles;
    state.counters["runs"] = static_cast<double>(kFiles * task->setups.size());
    state.counters["passed"] = passed;
}
BENCHMARK(BM_GradeClass)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace talvex

namespace talvex {
namespace {

// The same runs without the task's checks: what the simulation alone costs.
void BM_SimulationOnly(benchmark::State& state)
{
    const Result<task::Task> task = task::ParseTask(Gbk(kTask), "");
    for (auto _ : state) {
        // Only the first four programs are used, each run in every setup. BM_CheckedRuns uses the
        // same files, so the two can be compared directly.
        for (int file = 0; file < 4; ++file) {
            for (const task::Setup& setup : task->setups) {
                sim::RunOptions options;
                options.limitUs = task->limitUs;
                sim::Simulation simulation(Program(file), setup.arena, options);
                simulation.RunToEnd();
                benchmark::DoNotOptimize(simulation.Body().GetPose());
            }
        }
    }
}
BENCHMARK(BM_SimulationOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CheckedRuns(benchmark::State& state)
{
    const Result<task::Task> task = task::ParseTask(Gbk(kTask), "");
    for (auto _ : state) {
        for (int file = 0; file < 4; ++file) {
            for (size_t setup = 0; setup < task->setups.size(); ++setup)
                benchmark::DoNotOptimize(task::RunInSetup(*task, setup, Program(file)));
        }
    }
}
BENCHMARK(BM_CheckedRuns)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace talvex
