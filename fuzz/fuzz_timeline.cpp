// A recorded run on any arena and program, with breakpoints and seeks: the
// input is an arena text, a line "====", then a program text. The run is
// recorded on a timeline in slices, stopping at breakpoints on a few lines
// and stepping over them; then seeks into the recording must show exactly
// what a fresh run up to that time shows, and going on from the past must
// keep the timeline consistent.
#include "require.h"
#include "sim/arena.h"
#include "sim/simulation.h"
#include "sim/timeline.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace talvex::sim;

void RequireSameMoment(const Simulation& shown, const Simulation& fresh)
{
    Require(shown.NowUs() == fresh.NowUs());
    Require(shown.At().statements == fresh.At().statements);
    Require(shown.CurrentLine() == fresh.CurrentLine());
    Require(shown.Body().GetPose().x == fresh.Body().GetPose().x);
    Require(shown.Body().GetPose().y == fresh.Body().GetPose().y);
    Require(shown.Body().GetPose().headingDeg == fresh.Body().GetPose().headingDeg);
    Require(shown.GetOutputs().led == fresh.GetOutputs().led);
    Require(shown.PathSize() == fresh.PathSize());
    for (int i = 0; i < kVariableCount; ++i)
        Require(shown.Variable(i) == fresh.Variable(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find("\n====\n");
    Arena arena;
    std::string_view program = input;
    if (split != std::string_view::npos) {
        talvex::Result<Arena> parsed = ParseArena(std::string(input.substr(0, split)));
        if (parsed)
            arena = std::move(*parsed);
        program = input.substr(split + 6);
    }
    RunOptions options;
    options.limitUs = 2'000'000;
    options.clapsMs = {700};
    options.recordPath = true;
    // Breakpoints and seek times from the input's bytes.
    uint32_t seed = 2166136261u;
    for (const char c : input)
        seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;

    Simulation run(std::string(program), arena, options);
    run.SetBreakpoints({3 + static_cast<int>(seed % 7), 3 + static_cast<int>((seed >> 3) % 11)});
    Timeline::Options recording;
    recording.keyframeSpacingUs = 50'000;
    Timeline timeline(run, recording);
    for (int slice = 0; slice < 400 && !run.Ended() && run.NowUs() < options.limitUs; ++slice)
        timeline.RunUntil(run.NowUs() + 37'000);
    const int64_t end = timeline.EndUs();
    for (int i = 0; i < 3; ++i) {
        const int64_t at = end > 0 ? static_cast<int64_t>((seed >> (i * 8)) % static_cast<uint32_t>(end)) : 0;
        timeline.SeekTo(at);
        Simulation fresh(std::string(program), arena, options);
        fresh.RunToPosition({at, 0});
        RequireSameMoment(run, fresh);
    }
    // Going on from the past: the end moves to where the run now is.
    timeline.StepStatement();
    Require(timeline.AtEnd());
    Require(timeline.EndUs() == run.NowUs());
    return 0;
}
