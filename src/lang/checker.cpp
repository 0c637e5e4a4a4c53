/*
 * Checks the values of a parsed program that the parser cannot judge on its own. One forward pass
 * over the expression nodes folds every subtree built only of numbers into a constant. During that
 * pass it warns wherever a division or remainder has a constant zero divisor. It then tests each
 * command's constant arguments against the ranges in the command's table entry, and a play
 * statement's notes against the pitch and duration rules. Arguments that depend on variables or
 * sensors are never judged, and findings are appended unsorted.
 */
#include "lang/checker.h"

#include "text/gbk.h"

#include <optional>

namespace talvex::lang {

namespace {

bool IsPitch(char c)
{
    // Only upper-case hex digits are pitches, so "a4" is refused though "A4" is taken.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

class ValueChecker {
  public:
    explicit ValueChecker(Program& program) : m_p(program) {}

    void Run()
    {
        // Folding must come first, because CheckCommand reads m_constant for every argument it
        // checks.
        FoldConstants();
        for (const Statement& statement : m_p.statements) {
            if (statement.kind == StmtKind::Command)
                CheckCommand(statement);
        }
    }

  private:
    // Nodes come before the nodes that use them, so one pass folds every
    // constant subtree.
    void FoldConstants()
    {
        m_constant.assign(m_p.exprs.size(), std::nullopt);
        for (size_t i = 0; i < m_p.exprs.size(); ++i) {
            const Expr& expr = m_p.exprs[i];
            switch (expr.kind) {
            case ExprKind::Number:
                m_constant[i] = Wrap(expr.value);
                break;
            case ExprKind::Unary:
                if (m_constant[expr.lhs])
                    m_constant[i] = ApplyUnary(expr.op, *m_constant[expr.lhs]);
                break;
            case ExprKind::Binary:
                // Comparing the optional with 0 is true only when the divisor folded to a constant
                // zero, so "a/b" never warns; the warning does not stop the fold below.
                if ((expr.op == Op::Div || expr.op == Op::Mod) && m_constant[expr.rhs] == 0)
                    Warn(expr.line, expr.column, kDivisionByZeroText);
                if (m_constant[expr.lhs] && m_constant[expr.rhs])
                    m_constant[i] = ApplyBinary(expr.op, *m_constant[expr.lhs], *m_constant[expr.rhs]);
                break;
            default:
                break;
            }
        }
    }

    void CheckCommand(const Statement& statement)
    {
        const CommandInfo* info = nullptr;
        // There is no break, so the last table entry that matches both command and unit wins; a
        // statement that no entry matches is left unchecked.
        for (const CommandInfo& candidate : Commands()) {
            if (candidate.command == statement.command && candidate.unit == statement.unit)
                info = &candidate;
        }
        if (!info)
            return;
        if (info->stringArg) {
            CheckNotes(statement);
            return;
        }
        // Only the first six arguments are looked at. An argument with no folded value passes, as
        // does one inside [min, max]: with a range of 0～100, 150 is reported but a+150 is not.
        for (size_t i = 0; i < statement.args.size() && i < 6; ++i) {
            const ExprId arg = statement.args[i];
            const std::optional<int32_t> value = m_constant[arg];
            const ArgRange range = info->ranges[i];
            if (!value || (*value >= range.min && *value <= range.max))
                continue;
            // A lone argument is called the parameter; otherwise arguments are named by 1-based
            // position, e.g. the second as 第2个.
            std::string message = statement.args.size() == 1
                                      ? Gbk("“") + info->name + Gbk("”的参数")
                                      : Gbk("“") + info->name + Gbk("”的第") + std::to_string(i + 1) + Gbk("个参数");
            message += Gbk("应在") + std::to_string(range.min) + Gbk("～") + std::to_string(range.max) +
                       Gbk("之间，这里是") + std::to_string(*value);
            const Expr& expr = m_p.exprs[arg];
            // Reported at the start column of the whole argument expression, not at its operator.
            m_p.findings.push_back({expr.line, expr.startColumn, Severity::Error, FindingKind::Value, message});
        }
    }

    void CheckNotes(const Statement& statement)
    {
        const std::string& notes = statement.notes;
        // Notes are read two bytes at a time, and the first bad or incomplete pair ends the check,
        // so a play reports at most one finding; empty notes report nothing.
        for (size_t i = 0; i < notes.size(); i += 2) {
            // notesColumn is the first note character, so pair index 4 is reported at
            // notesColumn+4.
            const int column = statement.notesColumn + static_cast<int>(i);
            // An odd count leaves a pitch without a duration, e.g. "848" fails at its third
            // character.
            if (i + 1 >= notes.size()) {
                m_p.findings.push_back({statement.line, column, Severity::Error, FindingKind::Value,
                                        Gbk("音符不完整：每个音符是两个字符，音高0～F和音长1～8")});
                return;
            }
            const char duration = notes[i + 1];
            if (!IsPitch(notes[i]) || duration < '1' || duration > '0' + kNoteMaxDuration) {
                m_p.findings.push_back({statement.line, column, Severity::Error, FindingKind::Value,
                                        Gbk("音符“") + notes.substr(i, 2) + Gbk("”无效：音高应为0～F，音长应为1～8")});
                return;
            }
        }
    }

    void Warn(int line, int column, const char* utf8)
    {
        m_p.findings.push_back({line, column, Severity::Warning, FindingKind::Value, Gbk(utf8)});
    }

    Program& m_p;
    // Runs parallel to m_p.exprs: entry i holds node i's folded value, or nothing when the node
    // depends on a variable or sensor.
    std::vector<std::optional<int32_t>> m_constant;
};

} // namespace

void CheckValues(Program& program)
{
    ValueChecker(program).Run();
}

} // namespace talvex::lang
