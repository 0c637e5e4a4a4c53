// Parsing and checking a 10,000-line program text (goal: under 10 ms).

#include "lang/program.h"
#include "support/sampleprogram.h"

#include <benchmark/benchmark.h>
#include <string>

namespace talvex {
namespace {

constexpr int kLines = 10000;

void BM_ParseAndCheck(benchmark::State& state)
{
    // The text is built once, outside the loop, so only parsing and checking are timed.
    const std::string text = bench::SampleProgram(kLines);
    size_t findings = 0;
    for (auto _ : state) {
        lang::Program program = lang::ParseProgram(text);
        // Findings add up over all iterations, so a finding in any single iteration marks the
        // whole run as failed.
        findings += program.findings.size();
        benchmark::DoNotOptimize(program);
    }
    if (findings != 0)
        state.SkipWithError("the sample program should check clean");
    state.counters["lines"] = kLines;
}
BENCHMARK(BM_ParseAndCheck)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace talvex
