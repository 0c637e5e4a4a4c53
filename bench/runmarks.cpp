// One frame of a run at x16 with the simulator beside a 10,000-block
// flowchart, the running block marked on the canvas and its line marked in
// the code view, both views catching up with the run a few times a second:
// the simulation's slice of 1/60 s and the main window's and the
// simulator's repaint (goal: under 4 ms a frame). worst_frame_ms is the
// slowest frame's wall time, a frame where both views scrolled.

#include "app/runmarks.h"
#include "app/canvasmarks.h"
#include "app/mainwindow.h"
#include "app/simulatecommand.h"
#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "sim/ui/simulatorwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace talvex {
namespace {

constexpr int kBlocks = 10000;
constexpr int64_t kFrameUs = 16667;

// Sums and a short wait every tenth block, so that a run walks down the
// whole column at an even pace.
void FillRunnable(FlowList& flowchart)
{
    flowchart.ClearFlowchart();
    flowchart.BuildNewFlowchart();
    for (int i = 0; i < kBlocks; ++i) {
        const int item = (i % 10 == 9 ? bkYanShi : bkBiaoDaShi) - kBlockKindBase;
        flowchart.AppendBlock(item);
        CtrlNode node = NewCtrlNode(item);
        if (i % 10 == 9)
            AddTextParam(node, "wait", "1");
        else
            AddTextParam(node, "command", "a=a+" + std::to_string(i % 7));
        flowchart.SetNodeText(flowchart.LastAppendedObject, FormatCtrlNode(node));
    }
    flowchart.RelayoutFlowchart();
}

void BM_RunningBlockFrameX16(benchmark::State& state)
{
    TForm1 form;
    InstallSimulateCommand(form);
    FillRunnable(form.Flows());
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
    window.Start();
    QCoreApplication::processEvents();
    int64_t frames = 0;
    int64_t worstNs = 0;
    QElapsedTimer frame;
    int64_t moves = 0;
    ObjectId last = kNoObject;
    for (auto _ : state) {
        frame.start();
        window.AdvanceFrame(kFrameUs);
        // Painting the canvas, its marks, the code view and the simulator.
        QCoreApplication::processEvents();
        worstNs = std::max<int64_t>(worstNs, frame.nsecsElapsed());
        ++frames;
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
    if (moves < frames / 2)
        state.SkipWithError("the running block did not move on the canvas");
    state.counters["blocks"] = static_cast<double>(form.Flows().BlockObjects().size());
    state.counters["block_moves"] = static_cast<double>(moves);
    state.counters["worst_frame_ms"] = static_cast<double>(worstNs) / 1e6;
}
BENCHMARK(BM_RunningBlockFrameX16)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace talvex
