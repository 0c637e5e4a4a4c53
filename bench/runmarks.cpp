// One frame of a run at x16 with the simulator beside a 10,000-block
// flowchart, the running block marked on the canvas and its line marked in
// the code view, both views catching up with the run a few times a second:
// the simulation's slice of 1/60 s and the main window's and the
// simulator's repaint. The goal, under 4 ms, holds for every frame, so the
// counters give the worst frame besides the mean, and the frames where the
// views scrolled to the running block on their own: max_ms and max_cpu_ms
// are the slowest frame's wall and processor time, scroll_ms and
// scroll_cpu_ms the mean of the scrolling frames, scroll_max_ms and
// scroll_max_cpu_ms the slowest of them. Processor time is the one to judge
// by on a machine shared with other work; cpu_ms is the mean frame's, of
// this thread alone, p99_cpu_ms the frame slower than 99 in 100 and
// over_4ms the number of frames over the goal, which a single frame that
// the machine stole time from does not move much. Frames come 1/60 s apart,
// as on screen.

#include "app/runmarks.h"
#include "app/canvasmarks.h"
#include "app/canvasview.h"
#include "app/mainwindow.h"
#include "app/simulatecommand.h"
#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "sim/ui/simulatorwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace talvex {
namespace {

constexpr int kBlocks = 10000;
constexpr int64_t kFrameUs = 16667;
// Ten seconds of a run: the views catch up a few times a second, so this
// many frames hold dozens of scrolls.
constexpr int64_t kFrames = 600;

int64_t ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// Where both views stand, to tell the frames in which they scrolled.
struct ScrollPlace {
    int canvasX, canvasY, codeY;
    friend bool operator==(const ScrollPlace& a, const ScrollPlace& b)
    {
        return a.canvasX == b.canvasX && a.canvasY == b.canvasY && a.codeY == b.codeY;
    }
};

// The slowest and the sum of some frames.
struct FrameTimes {
    int64_t count = 0;
    int64_t wallNs = 0, cpuNs = 0;
    int64_t maxWallNs = 0, maxCpuNs = 0;
    void Add(int64_t wall, int64_t cpu)
    {
        ++count;
        wallNs += wall;
        cpuNs += cpu;
        maxWallNs = std::max(maxWallNs, wall);
        maxCpuNs = std::max(maxCpuNs, cpu);
    }
    double MeanWallMs() const { return count ? static_cast<double>(wallNs) / count / 1e6 : 0; }
    double MeanCpuMs() const { return count ? static_cast<double>(cpuNs) / count / 1e6 : 0; }
};

// Sums and a short wait every tenth block, so that a run walks down the
// whole column at an even pace.
void FillRunnable(Document& document)
{
    std::vector<BlockData> blocks;
    blocks.reserve(kBlocks);
    for (int i = 0; i < kBlocks; ++i) {
        const int32_t kind = i % 10 == 9 ? bkYanShi : bkBiaoDaShi;
        CtrlNode node = NewCtrlNode(kind - kBlockKindBase);
        if (i % 10 == 9)
            AddTextParam(node, "wait", "1");
        else
            AddTextParam(node, "command", "a=a+" + std::to_string(i % 7));
        blocks.push_back({kind, FormatCtrlNode(node)});
    }
    document.LoadBlocks(blocks);
}

void BM_RunningBlockFrameX16(benchmark::State& state)
{
    TForm1 form;
    InstallSimulateCommand(form);
    FillRunnable(form.CurrentDocument());
    form.resize(1280, 800);
    form.show();
    form.findChild<QAction*>(QStringLiteral("SimulateAction"))->trigger();
    auto* marks = form.findChild<RunMarks*>();
    sim::SimulatorWindow& window = marks->Window();
    if (form.Memo1()->blockCount() < kBlocks) {
        state.SkipWithError("F9 did not generate the program");
        return;
    }
    window.SetSpeed(16);
    // One slice a frame, as on screen: the window's own timer would add
    // slices of its own to the benchmark's frames.
    window.PaceFramesFromOutside();
    window.Start();
    QCoreApplication::processEvents();
    TdxFlowChart& canvas = *form.dxFlowChart1();
    auto place = [&] {
        return ScrollPlace{canvas.horizontalScrollBar()->value(), canvas.verticalScrollBar()->value(),
                           form.Memo1()->verticalScrollBar()->value()};
    };
    FrameTimes all;
    FrameTimes scrolls;
    std::vector<int64_t> frameCpuNs;
    frameCpuNs.reserve(kFrames);
    QElapsedTimer frame;
    int64_t moves = 0;
    ObjectId last = kNoObject;
    for (auto _ : state) {
        const ScrollPlace before = place();
        const int64_t cpuStart = ThreadCpuNs();
        frame.start();
        window.AdvanceFrame(kFrameUs);
        // Painting the canvas, its marks, the code view and the simulator,
        // and the repaints that a view's catching up (during the first call)
        // asked for: on screen they come before the next frame.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        const int64_t wall = frame.nsecsElapsed();
        const int64_t cpu = ThreadCpuNs() - cpuStart;
        all.Add(wall, cpu);
        frameCpuNs.push_back(cpu);
        if (!(place() == before))
            scrolls.Add(wall, cpu);
        // The rest of the frame passes as it does on screen: the views catch
        // up every so often in real time, so frames run back to back would
        // catch up less often a frame than on screen.
        if (const int64_t rest = kFrameUs * 1000 - frame.nsecsElapsed(); rest > 0) {
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::nanoseconds(rest));
            state.ResumeTiming();
        }
        if (marks->RunningBlock() != last) {
            last = marks->RunningBlock();
            ++moves;
        }
        if (!window.Running()) {
            state.PauseTiming();
            window.Reset();
            window.Start();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    if (moves < all.count / 2)
        state.SkipWithError("the running block did not move on the canvas");
    if (scrolls.count == 0)
        state.SkipWithError("the views never scrolled to the running block");
    state.counters["blocks"] = static_cast<double>(form.Flows().BlockObjects().size());
    state.counters["block_moves"] = static_cast<double>(moves);
    state.counters["cpu_ms"] = all.MeanCpuMs();
    state.counters["max_ms"] = static_cast<double>(all.maxWallNs) / 1e6;
    state.counters["max_cpu_ms"] = static_cast<double>(all.maxCpuNs) / 1e6;
    std::sort(frameCpuNs.begin(), frameCpuNs.end());
    state.counters["p99_cpu_ms"] =
        frameCpuNs.empty() ? 0 : static_cast<double>(frameCpuNs[frameCpuNs.size() * 99 / 100]) / 1e6;
    state.counters["over_4ms"] = static_cast<double>(
        frameCpuNs.end() - std::upper_bound(frameCpuNs.begin(), frameCpuNs.end(), int64_t{4000000}));
    state.counters["scrolls"] = static_cast<double>(scrolls.count);
    state.counters["scroll_ms"] = scrolls.MeanWallMs();
    state.counters["scroll_cpu_ms"] = scrolls.MeanCpuMs();
    state.counters["scroll_max_ms"] = static_cast<double>(scrolls.maxWallNs) / 1e6;
    state.counters["scroll_max_cpu_ms"] = static_cast<double>(scrolls.maxCpuNs) / 1e6;
}
BENCHMARK(BM_RunningBlockFrameX16)->Unit(benchmark::kMillisecond)->Iterations(kFrames);

} // namespace
} // namespace talvex
