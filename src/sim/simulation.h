#pragma once

#include "lang/program.h"
#include "sim/arena.h"
#include "sim/interpreter.h"
#include "sim/robotbody.h"
#include "sim/simconstants.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace talvex::sim {

// What the program has set on the robot's outputs.
struct Outputs {
    int led = 7; // the led register: a 0 bit lights LED 0..2
    int ddr[kPortCount] = {};
    int port[kPortCount] = {};
    int servoTarget[kServoCount] = {kServoMiddle, kServoMiddle, kServoMiddle, kServoMiddle, kServoMiddle};
    double servoDeg[kServoCount] = {90, 90, 90, 90, 90};
    int servoSpeed = 1;
    int key = 0;
    int voiceIndex = -1; // the last phrase spoken
    std::string voiceText;
};

// Why a run ended: the program reached "end", the time limit came, or a
// run-time error stopped it. None while it runs.
enum class EndReason : uint8_t { kNone, kEnd, kTime, kError };
// The reason's word in the trace: "end", "time" or "error"; "" for kNone.
const char* EndReasonName(EndReason reason);

// One line of the trace: the state after a change, and what happened.
struct TraceRecord {
    enum class Event { kNone, kPlay, kVoice, kBump, kClap, kEnd, kError };
    int64_t timeUs = 0;
    Pose pose;
    int leds = 7;
    int line = 0;
    int motorLeft = 0;
    int motorRight = 0;
    int switches = 0;
    int ddr[kPortCount] = {};
    int port[kPortCount] = {};
    int pin[kPortCount] = {}; // what pina()..pind() read
    int servos[kServoCount] = {};
    int servoSpeed = 1;
    int32_t variables[kVariableCount] = {};
    uint32_t changedVariables = 0; // bit i: variable i changed since the record before
    Event event = Event::kNone;
    // kPlay
    std::string note;
    double pitchHz = 0; // 0 for a rest
    int durationMs = 0;
    // kVoice
    int voiceIndex = 0;
    std::string voiceText; // GBK; empty when the phrase list has no such line
    // kEnd: why; kError: the message (GBK)
    EndReason reason = EndReason::kNone;
    std::string message;
};

struct RunOptions {
    int64_t limitUs = int64_t{kDefaultRunSeconds} * 1000 * kUsPerMs;
    std::vector<int64_t> clapsMs;     // scheduled claps, any order
    std::vector<std::string> phrases; // the phrase list (GBK), line k naming phrase k
    // Line k of the program text is the user's line sourceLines[k - 1]
    // (RobotText): every line the simulation names, in its current line,
    // breakpoints, records and messages, is then the user's. Empty: the
    // text's own numbers.
    std::vector<int> sourceLines;
    // A variable taking a new value is a change of state that makes a record.
    bool recordVariables = false;
    // Keeps the robot's path (Path()).
    bool recordPath = false;
};

// A point of a run: the virtual clock and how many statements have run.
// Several statements may run at one instant of the clock (a step, a stop at a
// breakpoint), so the clock alone does not name a point.
struct Position {
    int64_t timeUs = 0;
    int64_t statements = 0;
};
inline bool operator<(const Position& a, const Position& b)
{
    return a.timeUs != b.timeUs ? a.timeUs < b.timeUs : a.statements < b.statements;
}
inline bool operator==(const Position& a, const Position& b)
{
    return a.timeUs == b.timeUs && a.statements == b.statements;
}
inline bool operator<=(const Position& a, const Position& b)
{
    return !(b < a);
}

// The inputs a pupil may set by hand: adc0..adc7, pc0..pc4 and mic.
constexpr int kManualSwitch0 = kAdcCount;
constexpr int kManualMic = kAdcCount + kSwitchCount;
constexpr int kManualInputCount = kManualMic + 1;

// A program running on the robot in an arena, on a virtual clock: the same
// text, arena and options always give the same run. The caller decides how
// far the clock goes; nothing here reads the wall clock.
class Simulation {
  public:
    using RecordSink = std::function<void(const TraceRecord&)>;

    Simulation(std::string_view programText, Arena arena, RunOptions options = {});
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    // Receives every trace record as it happens, starting with the state at 0.
    void SetSink(RecordSink sink);
    // While muted the sink hears nothing (a replay of what it has heard).
    void SetMuted(bool muted) { m_muted = muted; }

    // Whether the program text has errors; such a program never runs, and
    // the first error's message (GBK, naming its line) is FirstError().
    bool HasProgramErrors() const { return !m_firstError.empty(); }
    const std::string& FirstError() const { return m_firstError; }
    const lang::Program& GetProgram() const { return *m_program; }

    // Runs until the clock reaches the time (or the run ends, or it stops
    // before a statement on a breakpoint's line).
    void RunUntil(int64_t timeUs);
    // Runs to the end or the time limit (or a breakpoint).
    void RunToEnd();
    // Runs on to exactly that point of the run, breakpoints aside.
    void RunToPosition(const Position& position);
    // Finishes the statement in progress and runs the next one.
    void StepStatement();
    // Runs statements until one runs whose block differs from the block of
    // the current line: blockOfLine[line - 1] is the block of a line (any
    // number, negative for none). A line with no block counts as a block of
    // its own. Stops before a statement on a breakpoint's line, at the end,
    // and after at most maxStatements; returns whether the block changed.
    bool StepBlock(const std::vector<int>& blockOfLine, int64_t maxStatements = kMaxStepBlockStatements);
    // A clap now.
    void Clap();

    // Stops before running a statement on any of these lines (the user's
    // numbers); after such a stop the next run goes on from that statement.
    void SetBreakpoints(const std::vector<int>& lines);
    void SetBreakpointsEnabled(bool enabled) { m_breakpointsEnabled = enabled; }
    // Whether the run stands before a statement on a breakpoint's line, having
    // stopped there.
    bool AtBreakpoint() const { return m_run.atBreakpoint; }
    // The next run goes on even when the next statement is on a breakpoint.
    void PassBreakpoint() { m_run.breakArmed = false; }

    // What the program reads from an input from now on, until cleared
    // (nullopt) or the run starts again: index 0..7 adc0..adc7 (0..1023),
    // 8..12 pc0..pc4 (0 or 1), 13 mic (0 or 1). Values are brought into range.
    void SetManualInput(int index, std::optional<int> value);
    std::optional<int> ManualInput(int index) const;

    bool Ended() const { return m_run.ended; }
    // Why the run ended (kNone while it runs); the message of an error (GBK).
    sim::EndReason EndReason() const { return m_run.endReason; }
    const std::string& ErrorMessage() const { return m_run.errorMessage; }

    int64_t NowUs() const { return m_run.nowUs; }
    Position At() const { return {m_run.nowUs, m_run.statements}; }
    int64_t LimitUs() const { return m_options.limitUs; }
    const Arena& GetArena() const { return m_arena; }
    const RobotBody& Body() const { return m_run.body; }
    const Outputs& GetOutputs() const { return m_run.outputs; }
    // The line of the statement running now (0 before the start and at the end).
    int CurrentLine() const { return m_run.line; }
    // The line of the statement that runs next (0 when none).
    int NextLine() const { return m_run.ended ? 0 : m_interpreter->NextLine(); }
    int32_t Variable(int index) const { return m_interpreter->Variable(index); }
    // Bit i: the program uses variable i; the last statement changed it.
    uint32_t UsedVariables() const { return m_interpreter->UsedVariables(); }
    uint32_t ChangedVariables() const { return m_interpreter->ChangedVariables(); }
    int ReadAdc(int channel) const;
    int ReadPin(int port) const;
    // The switches as the program reads them (set by hand ones included).
    int ReadSwitches() const;
    // The robot's path up to now with recordPath: a point every 2 mm or
    // more. After Restore the points beyond the restored moment stay stored
    // (a replay only walks over them again) until DropFuturePath.
    const Vec2* PathPoints() const { return m_path.data(); }
    size_t PathSize() const { return m_run.pathSize; }
    // Counts the times stored points were dropped, so that a copy of the
    // path knows when to start again.
    int PathGeneration() const { return m_pathGeneration; }
    void DropFuturePath();
    size_t PathCapacityBytes() const { return m_path.capacity() * sizeof(Vec2); }

    // The whole run at one moment; Restore goes back to it exactly.
    struct Snapshot;
    Snapshot TakeSnapshot() const;
    void Restore(const Snapshot& snapshot);

    static constexpr int64_t kMaxStepBlockStatements = 100000;

  private:
    enum class Completion { kNone, kStopWheels, kNextNote };

    // Everything a run changes as it goes, apart from the interpreter's place.
    struct RunState {
        RobotBody body;
        Outputs outputs;
        int64_t nowUs = 0;
        int64_t physicsUs = 0;
        int64_t busyUntilUs = 0;
        int64_t statements = 0;
        Completion completion = Completion::kNone;
        std::string notes;
        size_t nextNote = 0;
        size_t nextClap = 0;
        int64_t lastClapUs = -1;
        // Whether the wheels run by a motion statement (fdx .. rt), which
        // stx() stops, rather than by motor(), which it does not.
        bool motionDrives = false;
        bool started = false;
        bool ended = false;
        sim::EndReason endReason = sim::EndReason::kNone;
        std::string errorMessage;
        int line = 0;
        // A stop at a breakpoint lets the statement there run next time.
        bool breakArmed = true;
        bool atBreakpoint = false;
        size_t pathSize = 0;
        int manual[kManualInputCount] = {};
        uint32_t manualSet = 0; // bit i: manual[i] holds
        uint32_t changedSinceRecord = 0;
        // The state of the last record, to see what changed.
        TraceRecord last;
    };

  public:
    struct Snapshot {
        RunState run;
        Interpreter::State interpreter;
        Position At() const { return {run.nowUs, run.statements}; }
        // The memory the snapshot holds.
        size_t Bytes() const;
    };

  private:
    void Start();
    bool Busy() const { return m_run.busyUntilUs > m_run.nowUs; }
    void Advance(int64_t targetUs, int64_t statementsAtTarget, bool breakpoints);
    void FinishPending();
    void AdvancePhysics(int64_t targetUs);
    void TrackPath();
    void ExecuteOne();
    void Apply(const Action& action);
    void Drive(int left, int right);
    void StartNote();
    void Complete();
    void Finish(sim::EndReason reason);
    bool StopsHere() const;
    int32_t ReadSensor(lang::Sensor sensor, int unit);
    int FloorSensorNow(int channel);
    void Emit(TraceRecord::Event event, TraceRecord record = {});
    bool StateChanged() const;

    std::unique_ptr<lang::Program> m_program;
    std::unique_ptr<Interpreter> m_interpreter;
    Arena m_arena;
    RunOptions m_options;
    RecordSink m_sink;
    bool m_muted = false;
    std::string m_firstError;
    std::vector<char> m_breakpoints; // by line
    bool m_breakpointsEnabled = true;
    std::vector<Vec2> m_path;
    int m_pathGeneration = 0;
    RunState m_run;
    // The floor sensors' greys at a pose: a program reads them many times
    // between two steps of the motion, and what they read depends on the pose
    // alone. Kept outside the run's state, as it is right for any run at
    // that pose.
    struct FloorLook {
        bool valid = false;
        Pose pose;
        int grey[kFloorSensorCount] = {};
    };
    FloorLook m_floorLook;
};

// The frequency of a note code's pitch character in a key (0..7); 0 for the
// rest, -1 when the character is not a pitch.
double NotePitchHz(char pitch, int key);
// The length of a note code's duration character; -1 when it is not one.
int NoteDurationMs(char duration);

} // namespace talvex::sim
