/*
 * Runs a parsed program one statement per call. The constructor turns the program's expressions
 * into compact nodes, tags each left operand of && or || with the node it decides, sizes the value
 * stack once and looks up each command's table row. Step takes the next statement id from the top
 * frame and passes it to RunStatement, or calls FinishBody when that body is used up. Block
 * statements push a frame through Enter, and FinishBody either restarts the body or pops it. Every
 * path returns the one shared m_action, started by Begin, so its contents hold only until the next
 * step.
 */
#include "sim/interpreter.h"

#include "text/gbk.h"

#include <algorithm>

namespace talvex::sim {

using lang::Branch;
using lang::Expr;
using lang::ExprId;
using lang::ExprKind;
using lang::kNone;
using lang::Op;
using lang::Statement;
using lang::StmtId;
using lang::StmtKind;

namespace {

// A linear search of the command table for the row that matches both command and unit. It returns
// nullptr when no row matches, and RunStatement then fails that statement when it runs.
const lang::CommandInfo* InfoOf(lang::Command command, int unit)
{
    for (const lang::CommandInfo& info : lang::Commands()) {
        if (info.command == command && info.unit == unit)
            return &info;
    }
    return nullptr;
}

} // namespace

namespace {

constexpr const char* kBadExpressionText = "这一行的表达式有错, 无法计算";

} // namespace

Interpreter::Interpreter(const lang::Program& program, SensorReader reader)
    : m_program(program), m_read(std::move(reader)), m_variables(kVariableCount, 0)
{
    m_nodes.reserve(program.exprs.size());
    // Starts at 1 so that a lone value still has a stack slot.
    size_t deepest = 1;
    for (size_t i = 0; i < program.exprs.size(); ++i) {
        const Expr& e = program.exprs[i];
        Node node{e.kind, e.op, e.sensor, 0, kNone, e.first};
        switch (e.kind) {
        case ExprKind::Number:
            node.value = lang::Wrap(e.value);
            break;
        case ExprKind::Variable:
            // A variable out of range reads 0: a literal 0.
            if (e.variable >= 0 && e.variable < kVariableCount) {
                node.value = e.variable;
                m_used |= 1u << e.variable;
            } else {
                node.kind = ExprKind::Number;
            }
            break;
        case ExprKind::Sensor:
            node.value = e.unit;
            break;
        case ExprKind::Unary:
        case ExprKind::Binary:
            break;
        }
        m_nodes.push_back(node);
        // An evaluation pushes at most one value for each node it walks.
        if (e.first >= 0 && static_cast<size_t>(e.first) <= i)
            deepest = std::max(deepest, i - static_cast<size_t>(e.first) + 1);
    }
    // A second pass over the nodes: each && or || marks its left operand, so Evaluate can skip the
    // right operand as soon as that operand's value is known.
    for (size_t i = 0; i < program.exprs.size(); ++i) {
        const Expr& e = program.exprs[i];
        if (e.kind == ExprKind::Binary && (e.op == Op::And || e.op == Op::Or) && e.lhs >= 0 &&
            static_cast<size_t>(e.lhs) < m_nodes.size())
            m_nodes[static_cast<size_t>(e.lhs)].decides = static_cast<ExprId>(i);
    }
    m_stack.resize(deepest);
    m_info.reserve(program.statements.size());
    for (const Statement& s : program.statements) {
        if (s.kind == StmtKind::Assign && s.variable >= 0 && s.variable < kVariableCount)
            m_used |= 1u << s.variable;
        // m_info runs parallel to program.statements and is indexed by statement id; statements
        // that are not commands get nullptr.
        m_info.push_back(s.kind == StmtKind::Command ? InfoOf(s.command, s.unit) : nullptr);
    }
    // The main body's frame has owner kNone, which FinishBody treats as the end of the program.
    m_frames.push_back({&program.body, 0, kNone, 0});
}

// Frames point into the program's bodies, so the state must come from an interpreter built on this
// same program.
void Interpreter::SetState(const State& state)
{
    m_frames = state.frames;
    m_variables = state.variables;
    m_changed = state.changed;
    m_ended = state.ended;
}

const Action& Interpreter::Fail(int line, const char* utf8Text)
{
    // Clearing the frames makes NextLine return 0 and every later Step report kEnd.
    m_ended = true;
    m_frames.clear();
    Action& action = Begin(line);
    action.kind = Action::Kind::kError;
    action.message = Gbk("第" + std::to_string(line) + "行: " + utf8Text);
    return action;
}

const char* Interpreter::Evaluate(ExprId expr, int32_t& value)
{
    // Returns nullptr on success; otherwise it returns the error text and leaves value untouched.
    if (expr < 0 || static_cast<size_t>(expr) >= m_nodes.size())
        return kBadExpressionText;
    const Node* nodes = m_nodes.data();
    const int32_t* variables = m_variables.data();
    int32_t* const bottom = m_stack.data();
    int32_t* top = bottom; // one past the last value
    const ExprId first = nodes[expr].first;
    // A lone literal or variable (a count, a motor value, "a=0"): its value,
    // as the walk below would find it.
    if (first == expr && nodes[expr].decides == kNone) {
        if (nodes[expr].kind == ExprKind::Number) {
            value = nodes[expr].value;
            return nullptr;
        }
        if (nodes[expr].kind == ExprKind::Variable) {
            value = variables[nodes[expr].value];
            return nullptr;
        }
    }
    // The nodes from first to expr are the subtree in postfix order. If first is unset, only the
    // node itself is walked.
    for (ExprId i = first < 0 ? expr : first; i <= expr; ++i) {
        const Node& e = nodes[i];
        int32_t v = 0;
        switch (e.kind) {
        case ExprKind::Number:
            v = e.value;
            break;
        case ExprKind::Variable:
            v = variables[e.value];
            break;
        case ExprKind::Sensor:
            // A sensor reading is wrapped into the language's integer range, as literals are.
            v = lang::Wrap(m_read(e.sensor, e.value));
            break;
        case ExprKind::Unary:
            if (top == bottom)
                return kBadExpressionText;
            --top;
            v = lang::ApplyUnary(e.op, *top);
            break;
        case ExprKind::Binary: {
            if (top - bottom < 2)
                return kBadExpressionText;
            top -= 2;
            const int32_t a = top[0];
            const int32_t b = top[1];
            // Division or modulo by zero is reported before ApplyBinary ever sees it.
            if ((e.op == Op::Div || e.op == Op::Mod) && b == 0)
                return lang::kDivisionByZeroText;
            v = lang::ApplyBinary(e.op, a, b);
            break;
        }
        }
        const ExprId parent = e.decides;
        // parent <= expr limits the shortcut to an && or || that lies inside this walk.
        if (parent != kNone && parent <= expr) {
            const Op op = nodes[parent].op;
            if ((op == Op::And && v == 0) || (op == Op::Or && v != 0)) {
                // The left operand decides: the right one is not evaluated.
                *top++ = op == Op::Or ? 1 : 0;
                // Once the loop increments i, the walk resumes past the parent node. For nodes
                // a(0), b(1), &&(2) with a = 0, the stack ends holding just 0.
                i = parent;
                continue;
            }
        }
        *top++ = v;
    }
    // A well-formed walk leaves exactly one value on the stack; anything else is a broken
    // expression.
    if (top - bottom != 1)
        return kBadExpressionText;
    value = *bottom;
    return nullptr;
}

int Interpreter::NextLine() const
{
    if (m_ended || m_frames.empty())
        return 0;
    const Frame& frame = m_frames.back();
    if (frame.next < frame.body->size())
        return m_program.statements[static_cast<size_t>((*frame.body)[frame.next])].line;
    if (frame.owner == kNone)
        return 0;
    const Statement& owner = m_program.statements[static_cast<size_t>(frame.owner)];
    const Branch& branch = owner.branches[frame.branch];
    // A while loop's next pass starts by testing its head, as FinishBody reports it.
    if (owner.kind == StmtKind::While)
        return branch.headLine;
    // After a loop or if body, this is the same line FinishBody reports: the close line when there
    // is one, otherwise the head line.
    return branch.closeLine > 0 ? branch.closeLine : branch.headLine;
}

const Action& Interpreter::Step()
{
    // Cleared on every step, so ChangedVariables reflects only this step's assignment.
    m_changed = 0;
    if (m_ended || m_frames.empty()) {
        m_ended = true;
        Action& action = Begin(0);
        action.kind = Action::Kind::kEnd;
        return action;
    }
    Frame& frame = m_frames.back();
    if (frame.next >= frame.body->size())
        return FinishBody();
    // next is advanced before RunStatement, because Enter may push onto m_frames and reallocate
    // it, which leaves frame dangling.
    const StmtId id = (*frame.body)[frame.next++];
    return RunStatement(id);
}

const Action& Interpreter::Enter(const Statement& statement, size_t branch, int32_t remaining, int line)
{
    Frame frame;
    frame.body = &statement.branches[branch].body;
    // The owner's id is its index in program.statements, so statement must be an element of that
    // vector.
    frame.owner = static_cast<StmtId>(&statement - m_program.statements.data());
    frame.branch = branch;
    frame.remaining = remaining;
    m_frames.push_back(frame);
    return Begin(line);
}

const Action& Interpreter::FinishBody()
{
    Frame& frame = m_frames.back();
    if (frame.owner == kNone) {
        m_ended = true;
        m_frames.clear();
        Action& action = Begin(0);
        action.kind = Action::Kind::kEnd;
        return action;
    }
    const Statement& owner = m_program.statements[static_cast<size_t>(frame.owner)];
    const Branch& branch = owner.branches[frame.branch];
    // The step is reported on the block's close line, or on its head line when there is no close
    // line.
    Action& action = Begin(branch.closeLine > 0 ? branch.closeLine : branch.headLine);
    switch (owner.kind) {
    case StmtKind::Loop:
        // remaining counts the passes still owed after the current one. For loop 3, Enter stores
        // 2, each finish decrements it (1, then 0), and the third finish pops the frame: three
        // passes in total.
        if (frame.remaining > 0) {
            --frame.remaining;
            frame.next = 0;
            return action;
        }
        break;
    case StmtKind::LimLoop:
        // This loop restarts its body unconditionally; nothing here ever pops it.
        frame.next = 0;
        return action;
    case StmtKind::While: {
        int32_t value = 0;
        // The while test is reported on its head line. A false result falls through to the pop
        // below.
        action.line = branch.headLine;
        if (const char* error = Evaluate(branch.expr, value))
            return Fail(branch.headLine, error);
        if (value != 0) {
            frame.next = 0;
            return action;
        }
        break;
    }
    default:
        break;
    }
    m_frames.pop_back();
    return action;
}

const Action& Interpreter::RunStatement(StmtId id)
{
    const Statement& s = m_program.statements[static_cast<size_t>(id)];
    Action& action = Begin(s.line);
    switch (s.kind) {
    case StmtKind::Empty:
        return action;
    case StmtKind::Assign: {
        int32_t value = 0;
        if (const char* error = Evaluate(s.value, value))
            return Fail(s.line, error);
        if (s.variable < 0 || s.variable >= kVariableCount)
            return Fail(s.line, "没有这个变量");
        int32_t& variable = m_variables[static_cast<size_t>(s.variable)];
        // The bit is set only when the stored value actually changes, so assigning the value a
        // variable already holds marks nothing.
        if (variable != value)
            m_changed |= 1u << s.variable;
        variable = value;
        return action;
    }
    case StmtKind::Command: {
        const lang::CommandInfo* info = m_info[static_cast<size_t>(id)];
        // The size check against 6 keeps the loop below within args.
        if (!info || static_cast<int>(s.args.size()) != info->argCount || s.args.size() > 6)
            return Fail(s.line, "机器人无法执行这条语句");
        int32_t args[6] = {};
        for (size_t i = 0; i < s.args.size(); ++i) {
            int32_t value = 0;
            if (const char* error = Evaluate(s.args[i], value))
                return Fail(s.line, error);
            // The robot brings an argument out of its range to the nearest bound.
            const lang::ArgRange range = info->ranges[i];
            args[i] = std::clamp(value, range.min, range.max);
        }
        action.kind = Action::Kind::kCommand;
        action.command = s.command;
        action.unit = s.unit;
        action.argCount = info->argCount;
        action.notes = &s.notes;
        // All six slots are copied; the ones past argCount stay 0.
        std::copy(std::begin(args), std::end(args), action.args);
        return action;
    }
    case StmtKind::Loop: {
        if (s.branches.empty())
            return Fail(s.line, "机器人无法执行这条语句");
        int32_t count = 0;
        if (const char* error = Evaluate(s.branches[0].expr, count))
            return Fail(s.line, error);
        // A count of zero or less skips the body entirely, and the step does nothing.
        if (count <= 0)
            return action;
        return Enter(s, 0, count - 1, s.line);
    }
    case StmtKind::LimLoop:
        if (s.branches.empty())
            return Fail(s.line, "机器人无法执行这条语句");
        return Enter(s, 0, 0, s.line);
    case StmtKind::While: {
        if (s.branches.empty())
            return Fail(s.line, "机器人无法执行这条语句");
        int32_t value = 0;
        if (const char* error = Evaluate(s.branches[0].expr, value))
            return Fail(s.line, error);
        return value != 0 ? Enter(s, 0, 0, s.line) : action;
    }
    case StmtKind::If:
        // Branches are tried in order. An else branch, or the first condition that evaluates
        // nonzero, is entered. When none applies, the step does nothing. Condition errors are
        // reported on that branch's head line.
        for (size_t b = 0; b < s.branches.size(); ++b) {
            const Branch& branch = s.branches[b];
            if (branch.isElse)
                return Enter(s, b, 0, s.line);
            int32_t value = 0;
            if (const char* error = Evaluate(branch.expr, value))
                return Fail(branch.headLine, error);
            if (value != 0)
                return Enter(s, b, 0, s.line);
        }
        return action;
    }
    return action;
}

} // namespace talvex::sim
