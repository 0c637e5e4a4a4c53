/*
 * Runs a parsed program on the simulated robot in an arena, driven only by a virtual clock that
 * the callers move forward. Advance is the core loop. It fires due claps and ends the run at the
 * limit. While a statement is busy it moves physics and the clock to the next event, and otherwise
 * it runs one statement through the interpreter, whose effects Apply puts onto the outputs and
 * body. Emit turns the current state into a TraceRecord, keeps it as m_run.last so that
 * StateChanged can compare against it, and passes it to the sink. TakeSnapshot and Restore copy
 * RunState and the interpreter state; the path points, the floor cache and the breakpoints live
 * outside them.
 */
#include "sim/simulation.h"

#include "sim/robottext.h"
#include "text/gbk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace talvex::sim {

using lang::Command;

namespace {

// One physics step in seconds (1000 us gives 0.001 s), used both for the body's integration and
// for servo travel per step.
constexpr double kPhysicsStepS = static_cast<double>(kPhysicsStepUs) / 1e6;
// The program's time unit in microseconds: timed motions and waits add their argument times this
// to the busy time.
constexpr int64_t kTimeUnitUs = int64_t{lang::kTimeUnitMs} * kUsPerMs;

// Semitones of the scale degrees 1..7 above the octave's 1.
constexpr int kScaleSemitones[7] = {0, 2, 4, 5, 7, 9, 11};

// The value of one hex character in either case, or -1; each character of a note code is one such
// digit.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Runs after RenumberLines, so the label names the user's line. The label prefix is never empty,
// so any Error finding yields a non-empty string, which HasProgramErrors relies on.
std::string FirstErrorOf(const lang::Program& program)
{
    for (const lang::Finding& finding : program.findings) {
        if (finding.severity == lang::Severity::Error)
            return Gbk("第" + std::to_string(finding.line) + "行: ") + finding.message;
    }
    return {};
}

} // namespace

// Example: pitch '1' in key 0 is button 1, octave 0/7 - 7/7 = -1, 12 semitones down, so 130.8 Hz.
// Pitch '8' is button 8, octave 0, so exactly kMiddleCHz.
double NotePitchHz(char pitch, int key)
{
    const int p = HexDigit(pitch);
    if (p < 0)
        return -1;
    if (p == 0)
        return 0;
    // A key the program set out of range is pulled into 0..7, so a note never fails because of its
    // key.
    const int button = p + std::clamp(key, 0, 7);
    // Buttons 1..7 lie one octave below middle C's octave, buttons 8..14 are in it, and so on up
    // to button 22 (F plus key 7).
    const int octave = (button - 1) / 7 - (kMiddleCButton - 1) / 7;
    const int semitones = 12 * octave + kScaleSemitones[(button - 1) % 7];
    return kMiddleCHz * std::pow(2.0, semitones / 12.0);
}

// Only digits 1..8 are lengths, in quarter beats: '4' gives 500 ms. '0' and '9'..'f' give -1.
int NoteDurationMs(char duration)
{
    const int d = HexDigit(duration);
    return d >= 1 && d <= 8 ? d * kQuarterBeatMs : -1;
}

// The claps are sorted because Advance consumes them in order through the nextClap index. Switches
// are updated right after Reset so that the state at time 0 already shows walls touching the start
// pose. The first path point is needed because TrackPath reads m_path[pathSize - 1].
Simulation::Simulation(std::string_view programText, Arena arena, RunOptions options)
    : m_program(std::make_unique<lang::Program>(lang::ParseProgram(programText))), m_arena(std::move(arena)),
      m_options(std::move(options))
{
    std::sort(m_options.clapsMs.begin(), m_options.clapsMs.end());
    if (!m_options.sourceLines.empty())
        RenumberLines(*m_program, m_options.sourceLines);
    m_firstError = FirstErrorOf(*m_program);
    m_interpreter = std::make_unique<Interpreter>(
        *m_program, [this](lang::Sensor sensor, int unit) { return ReadSensor(sensor, unit); });
    m_run.body.Reset(m_arena.start);
    m_run.body.UpdateSwitches(m_arena);
    if (m_options.recordPath) {
        m_path.push_back({m_arena.start.x, m_arena.start.y});
        m_run.pathSize = 1;
    }
}

void Simulation::SetSink(RecordSink sink)
{
    m_sink = std::move(sink);
}

// A manual value wins for any channel 0..7. Otherwise channels 0..2 read the floor under the body,
// and every other channel, negative ones included, reads 128.
int Simulation::ReadAdc(int channel) const
{
    if (channel >= 0 && channel < kAdcCount && (m_run.manualSet & (1u << channel)))
        return m_run.manual[channel];
    if (channel >= 0 && channel < kFloorSensorCount)
        return m_run.body.FloorSensor(m_arena, channel);
    return kUnwiredAdcValue;
}

// Bits set in ddr read back the port register and clear bits read the wiring. Example on port c:
// ddr 0x0F, port 0x05, switches 0x12 gives 0x05 | 0x10 = 0x15. A port outside 0..3 reads 0.
int Simulation::ReadPin(int port) const
{
    if (port < 0 || port >= kPortCount)
        return 0;
    int wired = 0;
    if (port == kSwitchPort)
        wired = ReadSwitches();
    const int ddr = m_run.outputs.ddr[port];
    return ((m_run.outputs.port[port] & ddr) | (wired & ~ddr)) & 0xFF;
}

// The body's five switch bits come first; then each switch set by hand (manual index 8 + i)
// replaces its own bit, pressed or released.
int Simulation::ReadSwitches() const
{
    int switches = m_run.body.Switches() & ((1 << kSwitchCount) - 1);
    for (int i = 0; i < kSwitchCount; ++i) {
        const int index = kManualSwitch0 + i;
        if (m_run.manualSet & (1u << index))
            switches = (switches & ~(1 << i)) | (m_run.manual[index] ? 1 << i : 0);
    }
    return switches;
}

// adc inputs clamp to 0..1023, switches and mic to 0..1. Clearing only drops the bit in manualSet
// and leaves the stored value unread. An index out of range is ignored.
void Simulation::SetManualInput(int index, std::optional<int> value)
{
    if (index < 0 || index >= kManualInputCount)
        return;
    if (!value) {
        m_run.manualSet &= ~(1u << index);
        return;
    }
    m_run.manual[index] = std::clamp(*value, 0, index < kAdcCount ? kMaxAdcValue : 1);
    m_run.manualSet |= 1u << index;
}

std::optional<int> Simulation::ManualInput(int index) const
{
    if (index < 0 || index >= kManualInputCount || !(m_run.manualSet & (1u << index)))
        return std::nullopt;
    return m_run.manual[index];
}

// The interpreter's sensor callback. It is not const because adc reads fill the floor cache. A
// unit outside 0..4 for pc, and pcx always, read released. Mic reads 1 for 200 ms after the last
// clap, and lastClapUs -1 means no clap yet.
int32_t Simulation::ReadSensor(lang::Sensor sensor, int unit)
{
    switch (sensor) {
    case lang::Sensor::Pin:
        return ReadPin(unit);
    case lang::Sensor::Pc:
        return unit >= 0 && unit < kSwitchCount && (ReadSwitches() & (1 << unit)) ? kSwitchPressed : kSwitchReleased;
    case lang::Sensor::Mic:
        if (m_run.manualSet & (1u << kManualMic))
            return m_run.manual[kManualMic];
        return m_run.lastClapUs >= 0 && m_run.nowUs - m_run.lastClapUs < kClapHoldMs * kUsPerMs ? 1 : 0;
    case lang::Sensor::Pcx:
        return kSwitchReleased;
    case lang::Sensor::Adc:
        if (unit >= 0 && unit < kFloorSensorCount && !(m_run.manualSet & (1u << unit)))
            return FloorSensorNow(unit);
        return ReadAdc(unit);
    }
    return 0;
}

// Greys are kept per exact pose. When the pose changes, all three are reset to -1 (not yet read),
// and each is looked up at most once per pose; that lookup never yields a negative grey.
int Simulation::FloorSensorNow(int channel)
{
    const Pose& pose = m_run.body.GetPose();
    // The same to the last bit: a pose that differs only in the sign of a
    // zero is another pose here.
    if (!m_floorLook.valid || std::memcmp(&pose, &m_floorLook.pose, sizeof(Pose)) != 0) {
        m_floorLook.valid = true;
        m_floorLook.pose = pose;
        std::fill(std::begin(m_floorLook.grey), std::end(m_floorLook.grey), -1);
    }
    int& grey = m_floorLook.grey[channel];
    if (grey < 0)
        grey = m_run.body.FloorSensor(m_arena, channel);
    return grey;
}

// The comparison is against the last emitted record, so a change that was undone before any record
// was written makes no record.
bool Simulation::StateChanged() const
{
    if (m_run.outputs.led != m_run.last.leds || m_run.body.LeftMotor() != m_run.last.motorLeft ||
        m_run.body.RightMotor() != m_run.last.motorRight || m_run.body.Switches() != m_run.last.switches ||
        m_run.outputs.servoSpeed != m_run.last.servoSpeed)
        return true;
    if (m_options.recordVariables && m_run.changedSinceRecord != 0)
        return true;
    for (int i = 0; i < kPortCount; ++i) {
        if (m_run.outputs.ddr[i] != m_run.last.ddr[i] || m_run.outputs.port[i] != m_run.last.port[i])
            return true;
    }
    for (int i = 0; i < kServoCount; ++i) {
        if (m_run.outputs.servoTarget[i] != m_run.last.servos[i])
            return true;
    }
    return false;
}

// The caller's record brings only the event-specific fields; everything else is filled here. The
// record is kept in last even when muted or sinkless, so StateChanged, and with it every later
// record, is the same whether or not anyone listens. Resetting changedSinceRecord makes the next
// record's bits cover only later changes.
void Simulation::Emit(TraceRecord::Event event, TraceRecord record)
{
    record.event = event;
    record.timeUs = m_run.nowUs;
    record.pose = m_run.body.GetPose();
    record.leds = m_run.outputs.led;
    record.line = m_run.line;
    record.motorLeft = m_run.body.LeftMotor();
    record.motorRight = m_run.body.RightMotor();
    record.switches = m_run.body.Switches();
    std::copy(std::begin(m_run.outputs.ddr), std::end(m_run.outputs.ddr), record.ddr);
    std::copy(std::begin(m_run.outputs.port), std::end(m_run.outputs.port), record.port);
    for (int i = 0; i < kPortCount; ++i)
        record.pin[i] = ReadPin(i);
    std::copy(std::begin(m_run.outputs.servoTarget), std::end(m_run.outputs.servoTarget), record.servos);
    record.servoSpeed = m_run.outputs.servoSpeed;
    for (int i = 0; i < kVariableCount; ++i)
        record.variables[i] = m_interpreter->Variable(i);
    record.changedVariables = m_run.changedSinceRecord;
    m_run.changedSinceRecord = 0;
    m_run.last = std::move(record);
    if (m_sink && !m_muted)
        m_sink(m_run.last);
}

// Runs once per run; every run and step entry calls it. The state at time 0 is emitted first. A
// program with errors then emits its error and ends before any statement runs.
void Simulation::Start()
{
    if (m_run.started)
        return;
    m_run.started = true;
    Emit(TraceRecord::Event::kNone);
    if (HasProgramErrors()) {
        m_run.errorMessage = m_firstError;
        TraceRecord record;
        record.message = m_firstError;
        Emit(TraceRecord::Event::kError, record);
        Finish(sim::EndReason::kError);
    }
}

const char* EndReasonName(EndReason reason)
{
    switch (reason) {
    case sim::EndReason::kEnd:
        return "end";
    case sim::EndReason::kTime:
        return "time";
    case sim::EndReason::kError:
        return "error";
    case sim::EndReason::kNone:
        break;
    }
    return "";
}

// busyUntilUs = now clears Busy and the pending completion is dropped, so nothing runs on. Only
// kEnd stops the motors, so after a time or error end the final record still shows the running
// wheels.
void Simulation::Finish(sim::EndReason reason)
{
    m_run.ended = true;
    m_run.endReason = reason;
    m_run.busyUntilUs = m_run.nowUs;
    m_run.completion = Completion::kNone;
    if (reason == sim::EndReason::kEnd)
        m_run.body.SetMotors(0, 0); // the robot stops its motors at "end"
    TraceRecord record;
    record.reason = reason;
    Emit(TraceRecord::Event::kEnd, record);
}

// Only whole steps that fit before the target are taken, and physicsUs may lag behind the clock by
// less than a step. Example: physicsUs 0 and target 2500 give two steps, leaving physicsUs at
// 2000. A servo at speed 1 moves at most 0.06 degrees per step, so a 10-degree move takes 167
// steps.
void Simulation::AdvancePhysics(int64_t targetUs)
{
    while (m_run.physicsUs + kPhysicsStepUs <= targetUs) {
        m_run.physicsUs += kPhysicsStepUs;
        const int before = m_run.body.Switches();
        m_run.body.Step(m_arena, kPhysicsStepS);
        if (m_options.recordPath)
            TrackPath();
        for (int i = 0; i < kServoCount; ++i) {
            const double target = m_run.outputs.servoTarget[i] * kServoDegreesPerPosition;
            double& deg = m_run.outputs.servoDeg[i];
            // A servo on its target stays there to the bit (it never holds
            // -0, the one value adding 0 would change).
            if (deg == target)
                continue;
            const double most = m_run.outputs.servoSpeed * kServoDegPerSPerSpeed * kPhysicsStepS;
            deg += std::clamp(target - deg, -most, most);
        }
        // The clock is lifted to the step's time so the record carries the moment the switches
        // changed. Only a newly closed switch makes kBump; a release is recorded as kNone.
        if (m_run.body.Switches() != before) {
            m_run.nowUs = std::max(m_run.nowUs, m_run.physicsUs);
            const bool pressed = (m_run.body.Switches() & ~before) != 0;
            Emit(pressed ? TraceRecord::Event::kBump : TraceRecord::Event::kNone);
        }
    }
}

// A point is kept only 2 mm or more from the last kept point; comparing squared distances avoids a
// square root. pathSize is part of RunState but m_path is not, hence the overwrite below.
void Simulation::TrackPath()
{
    const Pose& pose = m_run.body.GetPose();
    const Vec2& last = m_path[m_run.pathSize - 1];
    const double dx = pose.x - last.x;
    const double dy = pose.y - last.y;
    if (dx * dx + dy * dy < kPathStepMm * kPathStepMm)
        return;
    // A replay after Restore walks over stored points again.
    if (m_run.pathSize < m_path.size())
        m_path[m_run.pathSize] = {pose.x, pose.y};
    else
        m_path.push_back({pose.x, pose.y});
    ++m_run.pathSize;
}

// Looks at the statement about to run, not the current one. The table is indexed by line itself,
// with index 0 unused, and lines beyond it carry no breakpoint.
bool Simulation::StopsHere() const
{
    if (!m_breakpointsEnabled || !m_run.breakArmed || m_breakpoints.empty())
        return false;
    const int line = m_interpreter->NextLine();
    return line > 0 && static_cast<size_t>(line) < m_breakpoints.size() && m_breakpoints[static_cast<size_t>(line)];
}

// Runs until the clock reaches targetUs and, at that instant, until
// statementsAtTarget statements have run in all.
void Simulation::Advance(int64_t targetUs, int64_t statementsAtTarget, bool breakpoints)
{
    Start();
    // The target is capped at the limit, so no call can run past it.
    targetUs = std::min(targetUs, m_options.limitUs);
    while (!m_run.ended) {
        // Every clap due at or before now fires before the limit check and before any statement at
        // this instant.
        while (m_run.nextClap < m_options.clapsMs.size() &&
               m_options.clapsMs[m_run.nextClap] * kUsPerMs <= m_run.nowUs) {
            ++m_run.nextClap;
            Clap();
        }
        // Checked before running anything, so no statement starts at or after the limit.
        if (m_run.nowUs >= m_options.limitUs) {
            Finish(sim::EndReason::kTime);
            return;
        }
        if (Busy()) {
            // The clock jumps to the earliest of the busy end, the target and the next clap, so
            // claps land on their exact time even in the middle of a wait.
            int64_t stop = std::min(m_run.busyUntilUs, targetUs);
            if (m_run.nextClap < m_options.clapsMs.size())
                stop = std::min(stop, m_options.clapsMs[m_run.nextClap] * kUsPerMs);
            // The target was reached while a statement is still busy, and the busy time stays
            // pending for the next call.
            if (stop <= m_run.nowUs)
                return;
            // Most statements end within a step of the motion.
            if (m_run.physicsUs + kPhysicsStepUs <= stop)
                AdvancePhysics(stop);
            m_run.nowUs = stop;
            // Ending the busy time stops the wheels of a timed motion or starts the next note,
            // which may make the run busy again.
            if (m_run.nowUs == m_run.busyUntilUs && m_run.completion != Completion::kNone)
                Complete();
            continue;
        }
        // The statement count lets RunToPosition reproduce runs where several statements share one
        // instant. Example: {5000, 42} runs until the clock is 5000 and 42 statements have run.
        if (m_run.nowUs >= targetUs && m_run.statements >= statementsAtTarget)
            return;
        // The stop disarms, so the next Advance runs this same statement; ExecuteOne arms again.
        if (breakpoints && !m_breakpoints.empty() && StopsHere()) {
            m_run.atBreakpoint = true;
            m_run.breakArmed = false;
            return;
        }
        ExecuteOne();
    }
}

void Simulation::RunUntil(int64_t timeUs)
{
    Advance(timeUs, 0, true);
}

void Simulation::RunToEnd()
{
    Advance(m_options.limitUs, 0, true);
}

void Simulation::RunToPosition(const Position& position)
{
    // Breakpoints are ignored, so a replay to a recorded point never stops early.
    Advance(position.timeUs, position.statements, false);
}

void Simulation::FinishPending()
{
    // A melody's next note makes the robot busy again, until its last one.
    while (!m_run.ended && (Busy() || m_run.completion != Completion::kNone)) {
        const int64_t before = m_run.nowUs;
        Advance(m_run.busyUntilUs, 0, false);
        if (m_run.nowUs == before && Busy())
            return; // cannot happen: the clock always reaches a busy time
    }
}

// Waits out the previous statement's busy time first, so the stepped statement starts when it
// would in a normal run. It then runs exactly one statement, breakpoints aside.
void Simulation::StepStatement()
{
    Start();
    FinishPending();
    if (!m_run.ended)
        ExecuteOne();
}

bool Simulation::StepBlock(const std::vector<int>& blockOfLine, int64_t maxStatements)
{
    // A line's block, or for a line outside every block the line itself
    // (as a negative number, apart from the blocks).
    auto blockOf = [&blockOfLine](int line) -> int64_t {
        if (line >= 1 && static_cast<size_t>(line) <= blockOfLine.size() &&
            blockOfLine[static_cast<size_t>(line - 1)] >= 0)
            return blockOfLine[static_cast<size_t>(line - 1)];
        return -1 - int64_t{line};
    };
    const int64_t from = blockOf(m_run.line);
    for (int64_t i = 0; i < maxStatements; ++i) {
        Start();
        FinishPending();
        if (m_run.ended)
            return false;
        // A breakpoint stops the step before its statement, except the first.
        if (i > 0 && StopsHere()) {
            m_run.atBreakpoint = true;
            m_run.breakArmed = false;
            return false;
        }
        ExecuteOne();
        if (blockOf(m_run.line) != from)
            return true;
    }
    return false;
}

// The clap time is what mic reads against; after the end a clap is ignored.
void Simulation::Clap()
{
    if (m_run.ended)
        return;
    m_run.lastClapUs = m_run.nowUs;
    Emit(TraceRecord::Event::kClap);
}

// The completion is cleared before acting because StartNote sets a new one for the following note.
void Simulation::Complete()
{
    const Completion completion = m_run.completion;
    m_run.completion = Completion::kNone;
    if (completion == Completion::kStopWheels) {
        Drive(0, 0);
        if (StateChanged())
            Emit(TraceRecord::Event::kNone);
    } else if (completion == Completion::kNextNote) {
        StartNote();
    }
}

// Notes are read two characters at a time, and a lone last character is ignored. With an empty
// melody nothing becomes busy.
void Simulation::StartNote()
{
    if (m_run.nextNote + 2 > m_run.notes.size())
        return;
    const char pitch = m_run.notes[m_run.nextNote];
    const char duration = m_run.notes[m_run.nextNote + 1];
    m_run.nextNote += 2;
    const double hz = NotePitchHz(pitch, m_run.outputs.key);
    const int ms = NoteDurationMs(duration);
    if (hz < 0 || ms < 0) {
        m_run.errorMessage = Gbk("第" + std::to_string(m_run.line) + "行: 音符“") + pitch + duration + Gbk("”无效");
        TraceRecord record;
        record.message = m_run.errorMessage;
        Emit(TraceRecord::Event::kError, record);
        Finish(sim::EndReason::kError);
        return;
    }
    TraceRecord record;
    record.note = std::string{pitch, duration};
    record.pitchHz = hz;
    record.durationMs = ms;
    // Taking the max with now puts the first note after the play statement's own 100 us. Later
    // notes start when the clock reaches busyUntilUs, so they follow back to back.
    m_run.busyUntilUs = std::max(m_run.busyUntilUs, m_run.nowUs) + ms * kUsPerMs;
    m_run.completion = Completion::kNextNote;
    Emit(TraceRecord::Event::kPlay, record);
}

// Each statement first costs kStatementCostUs; Apply may add more, for timed motion or waits, on
// top of it.
void Simulation::ExecuteOne()
{
    const Action& action = m_interpreter->Step();
    ++m_run.statements;
    m_run.breakArmed = true;
    m_run.atBreakpoint = false;
    // Changes add up across statements until the next Emit clears them.
    m_run.changedSinceRecord |= m_interpreter->ChangedVariables();
    m_run.line = action.line;
    m_run.busyUntilUs = m_run.nowUs + kStatementCostUs;
    m_run.completion = Completion::kNone;
    switch (action.kind) {
    case Action::Kind::kEnd:
        m_run.line = 0;
        Finish(sim::EndReason::kEnd);
        return;
    case Action::Kind::kError: {
        m_run.errorMessage = action.message;
        TraceRecord record;
        record.message = action.message;
        Emit(TraceRecord::Event::kError, record);
        Finish(sim::EndReason::kError);
        return;
    }
    case Action::Kind::kCommand:
        Apply(action);
        break;
    case Action::Kind::kNone:
        break;
    }
    // Only a device statement, or with recordVariables a new value, can
    // change what a record shows; the rest (most of a loop) skips the look.
    const bool mayChange =
        action.kind == Action::Kind::kCommand || (m_options.recordVariables && m_interpreter->ChangedVariables() != 0);
    if (!m_run.ended && mayChange && StateChanged())
        Emit(TraceRecord::Event::kNone);
}

// The table grows to the largest line plus one. Lines below 1 are skipped, and repeats are
// harmless. An empty list gives an empty table, which disables stops.
void Simulation::SetBreakpoints(const std::vector<int>& lines)
{
    m_breakpoints.clear();
    for (const int line : lines) {
        if (line < 1)
            continue;
        if (static_cast<size_t>(line) >= m_breakpoints.size())
            m_breakpoints.resize(static_cast<size_t>(line) + 1, 0);
        m_breakpoints[static_cast<size_t>(line)] = 1;
    }
}

// Path points, the floor cache, breakpoints, the sink and the options are not captured.
Simulation::Snapshot Simulation::TakeSnapshot() const
{
    return {m_run, m_interpreter->GetState()};
}

void Simulation::Restore(const Snapshot& snapshot)
{
    m_run = snapshot.run;
    m_interpreter->SetState(snapshot.interpreter);
}

// The generation moves only when stored points are actually cut.
void Simulation::DropFuturePath()
{
    if (m_path.size() > m_run.pathSize) {
        m_path.resize(m_run.pathSize);
        ++m_pathGeneration;
    }
}

// An estimate: the struct plus the capacities of its strings and of the interpreter's vectors.
size_t Simulation::Snapshot::Bytes() const
{
    const TraceRecord& last = run.last;
    return sizeof(Snapshot) + run.notes.capacity() + run.errorMessage.capacity() + run.outputs.voiceText.capacity() +
           last.note.capacity() + last.voiceText.capacity() + last.message.capacity() +
           interpreter.frames.capacity() * sizeof(Interpreter::Frame) +
           interpreter.variables.capacity() * sizeof(int32_t);
}

// Marks the wheels as driven by a motion statement, the case stx stops.
void Simulation::Drive(int left, int right)
{
    m_run.body.SetMotors(left, right);
    m_run.motionDrives = true;
}

void Simulation::Apply(const Action& action)
{
    const int32_t* a = action.args;
    // Adds a[0] time units to the statement's cost. When the busy time ends, Complete stops the
    // wheels.
    auto timed = [&](int left, int right) {
        Drive(left, right);
        m_run.busyUntilUs += a[0] * kTimeUnitUs;
        m_run.completion = Completion::kStopWheels;
    };
    switch (action.command) {
    case Command::Fdx:
        Drive(kDriveMotorValue, kDriveMotorValue);
        break;
    case Command::Bkx:
        Drive(-kDriveMotorValue, -kDriveMotorValue);
        break;
    case Command::Ltx:
        Drive(-kTurnMotorValue, kTurnMotorValue);
        break;
    case Command::Rtx:
        Drive(kTurnMotorValue, -kTurnMotorValue);
        break;
    case Command::Stx:
        // After motor() the wheels are not motion-driven, and stx leaves them running.
        if (m_run.motionDrives)
            Drive(0, 0);
        break;
    case Command::Fd:
        timed(kDriveMotorValue, kDriveMotorValue);
        break;
    case Command::Bk:
        timed(-kDriveMotorValue, -kDriveMotorValue);
        break;
    case Command::Lt:
        timed(-kTurnMotorValue, kTurnMotorValue);
        break;
    case Command::Rt:
        timed(kTurnMotorValue, -kTurnMotorValue);
        break;
    case Command::Motor:
        m_run.body.SetMotors(a[0], a[1]);
        m_run.motionDrives = false;
        break;
    case Command::Wait:
        m_run.busyUntilUs += a[0] * kTimeUnitUs;
        break;
    case Command::Key:
        m_run.outputs.key = a[0];
        break;
    case Command::Play:
        // A new melody replaces any melody still playing, starting again from its first note.
        m_run.notes = action.notes ? *action.notes : std::string();
        m_run.nextNote = 0;
        StartNote();
        break;
    case Command::Led:
        m_run.outputs.led = a[0];
        break;
    case Command::Ddr:
        // The mask keeps the index within the four ports.
        m_run.outputs.ddr[action.unit & 3] = a[0];
        break;
    case Command::Port:
        m_run.outputs.port[action.unit & 3] = a[0];
        break;
    case Command::Servo:
        // The first five arguments are the targets and the sixth is the speed; servos then travel
        // in AdvancePhysics.
        for (int i = 0; i < kServoCount; ++i)
            m_run.outputs.servoTarget[i] = a[i];
        m_run.outputs.servoSpeed = a[5];
        break;
    case Command::Voice: {
        TraceRecord record;
        record.voiceIndex = a[0];
        // An index outside the phrase list leaves the text empty, but the voice event is still
        // recorded.
        if (a[0] >= 0 && static_cast<size_t>(a[0]) < m_options.phrases.size())
            record.voiceText = m_options.phrases[static_cast<size_t>(a[0])];
        m_run.outputs.voiceIndex = a[0];
        m_run.outputs.voiceText = record.voiceText;
        Emit(TraceRecord::Event::kVoice, record);
        break;
    }
    }
}

} // namespace talvex::sim
