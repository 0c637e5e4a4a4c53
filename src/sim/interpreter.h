#pragma once

#include "lang/program.h"
#include "lang/syntax.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace talvex::sim {

// The variables "a".."z".
constexpr int kVariableCount = 26;

// What one step of the program asks of the robot. Besides kind and line,
// only the fields of its kind hold: command, unit, args, argCount and notes
// for kCommand, message for kError.
struct Action {
    enum class Kind {
        kNone,    // a statement that only computes (assignment, loop head...)
        kCommand, // a device statement: command, unit, args, notes
        kEnd,     // the program has reached "end"
        kError,   // a run-time error: message
    };
    Kind kind = Kind::kNone;
    lang::Command command = lang::Command::Stx;
    int unit = 0;
    int32_t args[6] = {};
    int argCount = 0;
    const std::string* notes = nullptr; // play: the note codes
    int line = 0;                       // of the statement that ran
    std::string message;                // kError: GBK, naming the line
};

// Runs a parsed program one statement at a time, so that a caller can stop
// between any two statements and go on later. Blocks are frames on an
// explicit stack, not C++ recursion, and expressions are evaluated from
// their postfix form: nesting depth costs memory, never the call stack.
// Values follow the language's integer arithmetic (lang::ApplyBinary).
class Interpreter {
  public:
    // Reads a sensor; called while an expression is evaluated.
    using SensorReader = std::function<int32_t(lang::Sensor sensor, int unit)>;

    // The program must outlive the interpreter.
    Interpreter(const lang::Program& program, SensorReader reader);

    // Runs the next statement; what it asks holds until the next Step.
    const Action& Step();

    // The line of the statement the next Step runs; 0 before the first and
    // after the end.
    int NextLine() const;
    bool Ended() const { return m_ended; }
    int32_t Variable(int index) const { return m_variables[static_cast<size_t>(index)]; }
    // Bit i set: the last Step gave variable i a new value.
    uint32_t ChangedVariables() const { return m_changed; }
    // Bit i set: the program reads or writes variable i somewhere.
    uint32_t UsedVariables() const { return m_used; }

    struct Frame {
        const std::vector<lang::StmtId>* body = nullptr;
        size_t next = 0;
        lang::StmtId owner = lang::kNone; // the block statement, kNone for the main body
        size_t branch = 0;                // which of the owner's branches body is
        int32_t remaining = 0;            // loop(N): passes still to run after this one
    };
    // Where the program is and what its variables hold: enough to go on later
    // exactly from here (the program itself never changes).
    struct State {
        std::vector<Frame> frames;
        std::vector<int32_t> variables;
        uint32_t changed = 0;
        bool ended = false;
    };
    State GetState() const { return {m_frames, m_variables, m_changed, m_ended}; }
    void SetState(const State& state);

  private:
    // An expression node as the evaluation needs it, made once from the
    // program's: under half the size, literals already wrapped, and the
    // && or || whose left operand it is, if any.
    struct Node {
        lang::ExprKind kind;
        lang::Op op;
        lang::Sensor sensor;
        int32_t value;        // Number: the wrapped literal; Variable: its index; Sensor: the unit
        lang::ExprId decides; // kNone, or the && / || node this node is the left operand of
        lang::ExprId first;   // the first node of this subtree
    };

    // The value of an expression, or the error's text (UTF-8) when it has none.
    const char* Evaluate(lang::ExprId expr, int32_t& value);
    const Action& RunStatement(lang::StmtId id);
    const Action& FinishBody();
    const Action& Enter(const lang::Statement& statement, size_t branch, int32_t remaining, int line);
    // Ends the run with an error on the line. Rare, and kept out of line with
    // its text's building, so that the statements' hot paths stay lean.
    [[gnu::cold, gnu::noinline]] const Action& Fail(int line, const char* utf8Text);
    // Starts the step's action: no command, on the line.
    Action& Begin(int line)
    {
        m_action.kind = Action::Kind::kNone;
        m_action.line = line;
        return m_action;
    }

    const lang::Program& m_program;
    SensorReader m_read;
    std::vector<Frame> m_frames;
    std::vector<int32_t> m_variables;
    std::vector<Node> m_nodes;
    // The value stack, as deep as the longest expression can need: an
    // evaluation never grows it.
    std::vector<int32_t> m_stack;
    // Each command statement's row of the command table, looked up once.
    std::vector<const lang::CommandInfo*> m_info;
    Action m_action;
    uint32_t m_changed = 0;
    uint32_t m_used = 0;
    bool m_ended = false;
};

} // namespace talvex::sim
