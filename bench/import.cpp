// Turning a 10,000-line program text into blocks (the core of "文本转流程图";
// goal for the whole command into the document: under 100 ms).

#include "import/importer.h"
#include "support/sampleprogram.h"

#include <benchmark/benchmark.h>
#include <string>

namespace talvex {
namespace {

constexpr int kLines = 10000;

void BM_ImportProgram(benchmark::State& state)
{
    const std::string text = bench::SampleProgram(kLines);
    size_t blocks = 0;
    for (auto _ : state) {
        ProgramImport imported = ImportProgram(text);
        if (!imported.Ok()) {
            state.SkipWithError("the sample program should import");
            break;
        }
        blocks = imported.blocks.size();
        benchmark::DoNotOptimize(imported);
    }
    state.counters["lines"] = kLines;
    state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BM_ImportProgram)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace talvex
