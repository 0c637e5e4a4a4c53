/*
 * Records a deterministic simulation run as snapshots taken at a spacing on the clock, plus every
 * user input with the position where it came, so any earlier moment can be rebuilt by restoring a
 * keyframe and replaying. Each live operation first calls BeginLive, which drops the keyframes and
 * inputs that lie after the shown moment, and afterwards calls KeyframeIfDue. SeekTo keeps the
 * latest moment in m_end while an earlier one is shown. m_appliedInputs tells BeginLive how many
 * recorded inputs lie before the shown moment.
 */
#include "sim/timeline.h"

#include <algorithm>

namespace talvex::sim {

Timeline::Timeline(Simulation& simulation, Options options)
    : m_simulation(simulation), m_options(options), m_spacingUs(std::max<int64_t>(1, options.keyframeSpacingUs))
{
    // The keyframe taken here keeps m_keyframes from ever being empty; back() and front() are read
    // without a check.
    TakeKeyframe();
}

void Timeline::TakeKeyframe()
{
    // The input count stored here is the index in m_inputs where SeekTo starts its replay.
    Keyframe keyframe{m_simulation.TakeSnapshot(), m_inputs.size(), 0};
    keyframe.bytes = keyframe.snapshot.Bytes();
    m_keyframeBytes += keyframe.bytes;
    m_keyframes.push_back(std::move(keyframe));
    // Thinning waits for at least three keyframes; with five, the loop keeps indices 0, 2 and 4.
    if (m_keyframeBytes <= m_options.keyframeBudgetBytes || m_keyframes.size() < 3)
        return;
    // Every second keyframe goes (the first stays): half the memory, twice
    // the replay of a seek.
    std::vector<Keyframe> kept;
    kept.reserve(m_keyframes.size() / 2 + 1);
    m_keyframeBytes = 0;
    for (size_t i = 0; i < m_keyframes.size(); i += 2) {
        m_keyframeBytes += m_keyframes[i].bytes;
        kept.push_back(std::move(m_keyframes[i]));
    }
    m_keyframes = std::move(kept);
    // The kept keyframes now lie about twice as far apart, so new ones follow the same doubled
    // spacing.
    m_spacingUs *= 2;
}

void Timeline::KeyframeIfDue()
{
    // A keyframe is due once the clock has reached the last keyframe's time plus the spacing.
    if (m_simulation.NowUs() >= m_keyframes.back().snapshot.At().timeUs + m_spacingUs)
        TakeKeyframe();
}

void Timeline::BeginLive()
{
    // The latest moment is shown, so there is no recorded future to discard.
    if (m_atEnd)
        return;
    const Position now = m_simulation.At();
    // Keyframes taken after the shown position go, but the first always stays.
    while (m_keyframes.size() > 1 && now < m_keyframes.back().snapshot.At()) {
        m_keyframeBytes -= m_keyframes.back().bytes;
        m_keyframes.pop_back();
    }
    // The inputs given after the shown moment are discarded with the keyframes.
    m_inputs.resize(m_appliedInputs);
    m_simulation.DropFuturePath();
    // The stored latest moment belongs to the discarded future.
    m_end.reset();
    m_atEnd = true;
}

void Timeline::RunUntil(int64_t timeUs)
{
    BeginLive();
    // In slices that end where keyframes are due.
    while (!m_simulation.Ended() && m_simulation.NowUs() < timeUs) {
        // With the last keyframe at 400000 us, a spacing of 200000 and a target of 1000000, the
        // first slice runs to 600000 and takes a keyframe there.
        const int64_t slice = std::min(timeUs, m_keyframes.back().snapshot.At().timeUs + m_spacingUs);
        m_simulation.RunUntil(slice);
        KeyframeIfDue();
        // A simulation that stops short of the slice has ended or been held, so the loop does not
        // spin on it.
        if (m_simulation.AtBreakpoint() || m_simulation.NowUs() < slice)
            break;
    }
}

void Timeline::StepStatement()
{
    BeginLive();
    m_simulation.StepStatement();
    KeyframeIfDue();
}

bool Timeline::StepBlock(const std::vector<int>& blockOfLine)
{
    BeginLive();
    const bool changed = m_simulation.StepBlock(blockOfLine);
    KeyframeIfDue();
    return changed;
}

void Timeline::Apply(const Input& input)
{
    // A negative index marks a clap.
    if (input.index < 0)
        m_simulation.Clap();
    else
        m_simulation.SetManualInput(input.index, input.value);
}

void Timeline::Clap()
{
    BeginLive();
    m_inputs.push_back({m_simulation.At(), -1, std::nullopt});
    Apply(m_inputs.back());
    // An input is given at the shown moment, so every recorded input now counts as applied.
    m_appliedInputs = m_inputs.size();
}

void Timeline::SetManualInput(int index, std::optional<int> value)
{
    BeginLive();
    m_inputs.push_back({m_simulation.At(), index, value});
    Apply(m_inputs.back());
    m_appliedInputs = m_inputs.size();
}

int64_t Timeline::EndUs() const
{
    return m_end ? m_end->At().timeUs : m_simulation.NowUs();
}

void Timeline::SeekTo(int64_t timeUs)
{
    // The first seek away from the end stores the latest moment; later seeks reuse it until the
    // end is shown again.
    if (!m_end)
        m_end = m_simulation.TakeSnapshot();
    // A time of -5 becomes 0, and one past the end becomes the end.
    timeUs = std::clamp<int64_t>(timeUs, 0, m_end->At().timeUs);
    // The end is restored from its snapshot rather than replayed.
    if (timeUs == m_end->At().timeUs) {
        m_simulation.Restore(*m_end);
        m_appliedInputs = m_inputs.size();
        m_end.reset();
        m_atEnd = true;
        return;
    }
    m_atEnd = false;
    // The last keyframe before that time: one taken at that very time may
    // already hold statements a run up to it would not have run.
    auto after = std::partition_point(m_keyframes.begin(), m_keyframes.end(),
                                      [timeUs](const Keyframe& k) { return k.snapshot.At().timeUs < timeUs; });
    // When no keyframe lies before timeUs, as for a time of 0, the first keyframe is used.
    const Keyframe& from = after == m_keyframes.begin() ? m_keyframes.front() : *(after - 1);
    m_simulation.Restore(from.snapshot);
    m_simulation.SetMuted(true);
    size_t next = from.inputs;
    // Each input before timeUs is applied at its own recorded position, as in the live run.
    for (; next < m_inputs.size() && m_inputs[next].at.timeUs < timeUs; ++next) {
        m_simulation.RunToPosition(m_inputs[next].at);
        Apply(m_inputs[next]);
    }
    // Inputs recorded at exactly timeUs, up to the position reached, are applied after the run.
    m_simulation.RunToPosition({timeUs, 0});
    for (; next < m_inputs.size() && m_inputs[next].at <= m_simulation.At(); ++next)
        Apply(m_inputs[next]);
    m_simulation.SetMuted(false);
    m_simulation.PassBreakpoint();
    // The count of inputs replayed is what BeginLive keeps if the run goes on from here.
    m_appliedInputs = next;
}

size_t Timeline::MemoryBytes() const
{
    // Snapshot bytes of the keyframes, the unused slots of the keyframe vector, the whole capacity
    // of the input vector and the simulation's path.
    size_t bytes = sizeof(*this) + m_keyframeBytes + (m_keyframes.capacity() - m_keyframes.size()) * sizeof(Keyframe) +
                   m_inputs.capacity() * sizeof(Input) + m_simulation.PathCapacityBytes();
    if (m_end)
        bytes += m_end->Bytes();
    return bytes;
}

} // namespace talvex::sim
