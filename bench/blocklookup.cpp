// Finding a block again in a large column: from the panel object a click or
// the selection gives (BlockShownBy, KindOf) and from the id an edit holds
// (FindBlock), each for the block at the far end of the column from where a
// walk would start.

#include "diagram/canvas.h"
#include "diagram/flowlist.h"
#include "sampleflowchart.h"

#include <benchmark/benchmark.h>

namespace talvex {
namespace {

constexpr int kBlocks = 10000;

struct LargeFlowchart {
    CanvasModel chart;
    FlowList flow{chart};

    LargeFlowchart() { bench::FillFlowchart(flow, kBlocks); }
};

LargeFlowchart& Shared()
{
    static LargeFlowchart f;
    return f;
}

void BM_BlockShownByFirstPanel(benchmark::State& state)
{
    LargeFlowchart& f = Shared();
    const FcObject* first = f.flow.BlockObjects().front();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.flow.BlockShownBy(first));
}
BENCHMARK(BM_BlockShownByFirstPanel)->Unit(benchmark::kMicrosecond);

void BM_KindOfLastPanel(benchmark::State& state)
{
    LargeFlowchart& f = Shared();
    const FcObject* last = f.flow.BlockObjects().back();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.flow.KindOf(last));
}
BENCHMARK(BM_KindOfLastPanel)->Unit(benchmark::kMicrosecond);

void BM_FindLastBlock(benchmark::State& state)
{
    LargeFlowchart& f = Shared();
    const BlockId last = f.flow.Blocks().back()->id;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.flow.FindBlock(last));
}
BENCHMARK(BM_FindLastBlock)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace talvex
