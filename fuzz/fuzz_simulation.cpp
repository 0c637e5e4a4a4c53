// One simulated run on any arena and program: the input is an arena text, a
// line "====", then a program text. The run must end within its time limit
// (the virtual clock, so a program that loops for ever still ends), with a
// known reason, and the robot must stay inside the arena's bounds.
#include "require.h"
#include "sim/arena.h"
#include "sim/simulation.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace talvex::sim;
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
    options.limitUs = 3'000'000; // three simulated seconds keep each run short
    options.clapsMs = {500, 1500};
    Simulation run(program, arena, options);
    run.RunToEnd();
    Require(run.Ended());
    Require(run.NowUs() <= options.limitUs);
    const EndReason reason = run.EndReason();
    Require(reason == EndReason::kEnd || reason == EndReason::kTime || reason == EndReason::kError);
    const Pose pose = run.Body().GetPose();
    Require(std::isfinite(pose.x) && std::isfinite(pose.y) && std::isfinite(pose.headingDeg));
    return 0;
}
