#pragma once

#include "sim/simulation.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace talvex::sim {

// A run recorded as it goes, to move back and forth through it. The run is
// deterministic, so the recording is a snapshot of the whole run every so
// often (a keyframe) and the inputs the user gave with the points where they
// came (claps, inputs set by hand); any other moment is the keyframe before
// it and a replay from there. Going on from a moment in the past discards
// the recorded future.
//
// Memory stays bounded: when the keyframes outgrow their budget every second
// one goes and the spacing doubles, so a seek replays more but the recording
// of an endless run never grows past the budget (plus the path and inputs).
class Timeline {
  public:
    struct Options {
        int64_t keyframeSpacingUs = 200 * kUsPerMs;
        size_t keyframeBudgetBytes = size_t(48) << 20;
    };

    // The simulation must outlive the timeline and not be run past it.
    explicit Timeline(Simulation& simulation) : Timeline(simulation, Options{}) {}
    Timeline(Simulation& simulation, Options options);

    // The simulation's own operations, recorded; each first discards the
    // recorded future when the timeline shows a moment in the past.
    void RunUntil(int64_t timeUs);
    void StepStatement();
    bool StepBlock(const std::vector<int>& blockOfLine);
    void Clap();
    void SetManualInput(int index, std::optional<int> value);

    // Shows the run as it was when the clock read timeUs (brought into
    // 0..EndUs()); EndUs() itself is the latest moment exactly. The sink
    // hears nothing of the replay. Going on from there runs on from there,
    // even before a statement on a breakpoint.
    void SeekTo(int64_t timeUs);
    // The clock at the latest recorded moment.
    int64_t EndUs() const;
    // Whether the latest moment is shown.
    bool AtEnd() const { return m_atEnd; }

    size_t KeyframeCount() const { return m_keyframes.size(); }
    int64_t KeyframeSpacingUs() const { return m_spacingUs; }
    // What the recording holds: keyframes, inputs, the kept latest moment
    // and the path.
    size_t MemoryBytes() const;

  private:
    struct Input {
        Position at;
        int index = -1; // -1: a clap; else the manual input
        std::optional<int> value;
    };
    struct Keyframe {
        Simulation::Snapshot snapshot;
        size_t inputs = 0; // how many inputs had been given
        size_t bytes = 0;
    };

    void BeginLive();
    void TakeKeyframe();
    void KeyframeIfDue();
    void Apply(const Input& input);

    Simulation& m_simulation;
    Options m_options;
    int64_t m_spacingUs;
    std::vector<Keyframe> m_keyframes;
    size_t m_keyframeBytes = 0;
    std::vector<Input> m_inputs;
    size_t m_appliedInputs = 0; // the inputs given before the shown moment
    bool m_atEnd = true;
    // The latest moment, while an earlier one is shown.
    std::optional<Simulation::Snapshot> m_end;
};

} // namespace talvex::sim
