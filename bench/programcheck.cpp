// The check command ("检查", F7) on a 10,000-block flowchart, as the user
// triggers it in the main window once the program text has been generated:
// checking the code view's text, filling the findings panel, marking the
// unpaired blocks through the generator's line map and painting what changed
// (goal: under 100 ms).

#include "app/canvasmarks.h"
#include "app/findingspanel.h"
#include "app/mainwindow.h"
#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "codegen/generator.h"
#include "sampleflowchart.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QToolButton>

#include <benchmark/benchmark.h>

namespace talvex {
namespace {

constexpr int kBlocks = 10000;
// Loop heads left open at the end of the column, so that the marks on the
// canvas are part of what is measured.
constexpr int kUnclosed = 20;

void FillWithUnclosedLoops(Document& document)
{
    std::vector<BlockData> blocks = bench::SampleBlocks(kBlocks - kUnclosed);
    const int item = FindBlockKind(bkLoopBegin)->item;
    for (int i = 0; i < kUnclosed; ++i)
        blocks.push_back({bkLoopBegin, FormatCtrlNode(NewCtrlNode(item))});
    document.LoadBlocks(blocks);
}

void BM_CheckCommandInWindow(benchmark::State& state)
{
    TForm1 form;
    FillWithUnclosedLoops(form.CurrentDocument());
    // A failing generation would stop at its message box.
    std::vector<std::string> program;
    if (!GenerateProgram(form.Flows(), program).Ok()) {
        state.SkipWithError("the sample flowchart does not generate");
        return;
    }
    form.show();
    form.SpeedButton(7)->click();
    QCoreApplication::processEvents();
    if (form.Memo1()->blockCount() < kBlocks) {
        state.SkipWithError("the code view does not hold the generated program");
        return;
    }
    QToolButton* check = form.ExtraToolButton(ExtraTool::Check);
    for (auto _ : state) {
        check->click();
        // The panel and the canvas marks repaint before the pupil sees the result.
        QCoreApplication::processEvents();
    }
    if (form.Marks()->Marked().size() < static_cast<size_t>(kUnclosed))
        state.SkipWithError("the check did not mark the open loops");
    state.counters["blocks"] = static_cast<double>(form.Flows().BlockObjects().size());
    state.counters["lines"] = static_cast<double>(program.size());
    state.counters["findings"] = static_cast<double>(form.Findings()->Findings().size());
    state.counters["marked"] = static_cast<double>(form.Marks()->Marked().size());
}
BENCHMARK(BM_CheckCommandInWindow)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace talvex
