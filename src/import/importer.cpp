#include "import/importer.h"

#include "catalog/blocklines.h"
#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "lang/syntax.h"
#include "text/gbk.h"

#include <algorithm>
#include <map>
#include <optional>

namespace talvex {

namespace {

using lang::Command;
using lang::ExprId;
using lang::Finding;
using lang::FindingKind;
using lang::Program;
using lang::Severity;
using lang::Statement;
using lang::StmtId;
using lang::StmtKind;

bool IsSpace(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view TrimLeft(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view WithoutSemicolon(std::string_view text)
{
    if (!text.empty() && text.back() == ';')
        text.remove_suffix(1);
    return text;
}

// An escaped-text value as stored, so that the reader gives back exactly these
// bytes: the reader drops leading white space and shrinks runs of blanks, so
// such a byte goes in as a character reference, which it leaves alone.
std::string StoredValue(std::string_view value)
{
    const std::string escaped = EscapeValueText(value);
    std::string out;
    out.reserve(escaped.size());
    for (char c : escaped) {
        const bool leading = out.empty() && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
        const bool control = c != '\t' && static_cast<unsigned char>(c) < 32;
        if (leading || control || (c == ' ' && out.back() == ' '))
            AppendCharReference(out, static_cast<unsigned char>(c));
        else
            out += c;
    }
    return out;
}

// An optional minus and decimal digits, nothing else.
bool IsDecimal(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether a value set by the import comes back from the node text unchanged.
// Escaped texts are made so (StoredValue); "sub" escapes its own markup
// characters; the other values are written as they stand, so they must hold
// nothing the writer leaves unescaped or the reader changes.
bool ReadsBack(const ParamSpec& param, const std::string& text)
{
    if (param.cls == ParamClass::EscapedText)
        return true;
    if (NormaliseValue(text) != text)
        return false;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || (param.name != "sub" && (c == '<' || c == '&' || c == '>')))
            return false;
    }
    return true;
}

// The row that calls a command by its name, looked up once per command.
const BlockInfo* CallingKind(Command command)
{
    static const std::map<Command, const BlockInfo*> kinds = [] {
        std::map<Command, const BlockInfo*> found;
        for (const lang::CommandInfo& info : lang::Commands()) {
            if (const BlockInfo* kind = FindCallingKind(info.name))
                found.emplace(info.command, kind);
        }
        return found;
    }();
    const auto it = kinds.find(command);
    return it == kinds.end() ? nullptr : it->second;
}

// A block being made: a kind's default node with some parameters set.
struct Candidate {
    const BlockInfo* kind = nullptr;
    CtrlNode node;

    explicit Candidate(int32_t code) : kind(FindBlockKind(code)), node(DefaultNode(*kind)) {}

    Candidate& Set(std::string_view param, std::string text)
    {
        node.FindChild(param)->text = std::move(text);
        return *this;
    }
    Candidate& Set(std::string_view param, int32_t value) { return Set(param, std::to_string(value)); }
};

// What a line holds, as the parsed program tells it.
struct LineRole {
    enum class What : uint8_t { Other, Simple, Head, Open, Close } what = What::Other;
    int simpleCount = 0;
    StmtId stmt = lang::kNone;
    int branch = 0;
};

class Importer {
  public:
    Importer(const Program& program, std::string_view text) : m_p(program), m_lines(lang::SplitLines(text)) {}

    std::vector<BlockData> Run()
    {
        MapLines();
        m_blocks.reserve(m_lines.size());
        for (size_t i = 0; i < m_lines.size(); ++i)
            i += Line(i);
        return std::move(m_blocks);
    }

  private:
    void MapLines()
    {
        m_roles.assign(m_lines.size() + 1, LineRole{});
        for (StmtId id = 0; id < static_cast<StmtId>(m_p.statements.size()); ++id) {
            const Statement& statement = m_p.statements[static_cast<size_t>(id)];
            switch (statement.kind) {
            case StmtKind::Empty:
            case StmtKind::Assign:
            case StmtKind::Command: {
                LineRole& role = Role(statement.line);
                if (role.simpleCount++ == 0) {
                    role.what = LineRole::What::Simple;
                    role.stmt = id;
                }
                break;
            }
            default:
                for (size_t b = 0; b < statement.branches.size(); ++b) {
                    const lang::Branch& branch = statement.branches[b];
                    Role(branch.headLine) = {LineRole::What::Head, 0, id, static_cast<int>(b)};
                    Role(branch.openLine) = {LineRole::What::Open, 0, id, static_cast<int>(b)};
                    Role(branch.closeLine) = {LineRole::What::Close, 0, id, static_cast<int>(b)};
                }
                break;
            }
        }
    }

    LineRole& Role(int line) { return m_roles[static_cast<size_t>(line)]; }

    // The code of line i (before any comment, trimmed) and its comment.
    std::string_view Code(size_t i) const
    {
        const std::string_view line = m_lines[i];
        return Trim(line.substr(0, line.find("/*")));
    }
    bool HasComment(size_t i) const { return m_lines[i].find("/*") != std::string_view::npos; }
    std::string_view Comment(size_t i) const
    {
        const std::string_view line = m_lines[i];
        const size_t at = line.find("/*");
        return at == std::string_view::npos ? std::string_view() : line.substr(at);
    }
    bool IsBlankLine(size_t i) const { return Trim(m_lines[i]).empty(); }
    const Statement* SingleStatement(size_t i) const
    {
        const LineRole& role = m_roles[i + 1];
        if (role.what != LineRole::What::Simple || role.simpleCount != 1 || HasComment(i))
            return nullptr;
        return &m_p.statements[static_cast<size_t>(role.stmt)];
    }

    // Handles line i (0-based); returns how many following lines it took too.
    size_t Line(size_t i)
    {
        const LineRole& role = m_roles[i + 1];
        const std::string_view code = Code(i);
        switch (role.what) {
        case LineRole::What::Simple:
            if (HasComment(i) || role.simpleCount > 1) {
                // Kept whole, so that the text comes back as it was.
                WholeLine(i);
                return 0;
            }
            return Simple(i, m_p.statements[static_cast<size_t>(role.stmt)], code);
        case LineRole::What::Head:
            Head(m_p.statements[static_cast<size_t>(role.stmt)], static_cast<size_t>(role.branch));
            break;
        case LineRole::What::Close:
            Close(m_p.statements[static_cast<size_t>(role.stmt)], static_cast<size_t>(role.branch));
            break;
        case LineRole::What::Open:
            break;
        case LineRole::What::Other:
            // A statement the parser left out of the tree (a literal beyond
            // the integers) is still a statement; the frame lines make no block.
            if (!code.empty() && code != "qzrobot" && code != "start" && code != "end") {
                WholeLine(i);
                return 0;
            }
            break;
        }
        if (HasComment(i))
            CommentLine(Comment(i));
        return 0;
    }

    // Line i in one expression block: its statements and any comment after them.
    void WholeLine(size_t i) { Expression(WithoutSemicolon(HasComment(i) ? TrimLeft(m_lines[i]) : Code(i))); }

    size_t Simple(size_t i, const Statement& statement, std::string_view code)
    {
        if (statement.kind == StmtKind::Command && statement.command == Command::Key) {
            // Blank lines make no block, so they cannot part the two lines either.
            size_t playLine = i + 1;
            while (playLine < m_lines.size() && IsBlankLine(playLine))
                ++playLine;
            const Statement* next = playLine < m_lines.size() ? SingleStatement(playLine) : nullptr;
            if (next && next->kind == StmtKind::Command && next->command == Command::Play) {
                if (std::optional<int32_t> key = Constant(statement, 0)) {
                    Candidate melody(bkFaYin);
                    melody.Set("key", *key).Set("keycmd", "-1").Set("content", next->notes);
                    if (AddIfExact(melody, {code, Code(playLine)}))
                        return playLine - i;
                }
            }
        }
        if (std::optional<Candidate> block = ForStatement(statement, code); block && AddIfExact(*block, {code}))
            return 0;
        Expression(WithoutSemicolon(code));
        return 0;
    }

    // A constant integer argument: a literal, or a literal after a minus.
    std::optional<int32_t> Constant(const Statement& statement, size_t arg) const
    {
        // A literal beyond the integers leaves no expression behind.
        if (arg >= statement.args.size() || statement.args[arg] == lang::kNone)
            return std::nullopt;
        const lang::Expr& expr = m_p.exprs[static_cast<size_t>(statement.args[arg])];
        if (expr.kind == lang::ExprKind::Number)
            return expr.value;
        if (expr.kind == lang::ExprKind::Unary && expr.op == lang::Op::Neg) {
            const lang::Expr& operand = m_p.exprs[static_cast<size_t>(expr.lhs)];
            if (operand.kind == lang::ExprKind::Number)
                return -operand.value;
        }
        return std::nullopt;
    }

    // ddrb(V); and portb(V);: the port is in the name, the one argument the value.
    std::optional<Candidate> Unit(int32_t code, const Statement& statement, const char* param) const
    {
        const std::optional<int32_t> value = Constant(statement, 0);
        if (!value)
            return std::nullopt;
        return Candidate(code).Set(param, *value);
    }

    // The block a single statement would come from, before checking that it
    // gives back the very same line.
    std::optional<Candidate> ForStatement(const Statement& statement, std::string_view code) const
    {
        if (statement.kind == StmtKind::Assign)
            return ForSensorRead(statement);
        if (statement.kind != StmtKind::Command)
            return std::nullopt;
        switch (statement.command) {
        case Command::Fdx:
        case Command::Bkx:
            return Candidate(bkZhiXing).Set("mode", statement.command == Command::Fdx ? 0 : 1);
        case Command::Ltx:
        case Command::Rtx:
            return Candidate(bkZhuanXiang).Set("mode", statement.command == Command::Ltx ? 0 : 1);
        case Command::Stx:
            return Candidate(bkTingZhiDJ).Set("mode", 0);
        case Command::Fd:
        case Command::Bk:
        case Command::Lt:
        case Command::Rt: {
            // The time is copied as written ("0020" stays so), as the generator copies it back.
            const bool drive = statement.command == Command::Fd || statement.command == Command::Bk;
            const bool second = statement.command == Command::Bk || statement.command == Command::Rt;
            const size_t open = code.find('(');
            const size_t close = code.rfind(')');
            if (open == std::string_view::npos || close == std::string_view::npos || close <= open ||
                !IsDecimal(code.substr(open + 1, close - open - 1)))
                return std::nullopt;
            return Candidate(drive ? bkZhiXing : bkZhuanXiang)
                .Set("mode", second ? 3 : 2)
                .Set("wait", std::string(code.substr(open + 1, close - open - 1)));
        }
        case Command::Motor: {
            // Stopping the motors reads as the stop block, not as starting them at 0.
            const std::optional<int32_t> left = Constant(statement, 0);
            const std::optional<int32_t> right = Constant(statement, 1);
            if (left && right && *left == 0 && *right == 0)
                return Candidate(bkTingZhiDJ).Set("mode", 1);
            return Calls(statement);
        }
        case Command::Ddr: {
            std::optional<Candidate> block = Unit(bkPORTDDR, statement, "data");
            return block ? std::optional(block->Set("ddr", statement.unit)) : std::nullopt;
        }
        case Command::Port: {
            std::optional<Candidate> block = Unit(bkPORTOUT, statement, "data");
            return block ? std::optional(block->Set("port", statement.unit)) : std::nullopt;
        }
        case Command::Play:
            return Candidate(bkFaYin).Set("content", statement.notes);
        default:
            // key(K); before a play line is the melody's (Simple); alone, like
            // any call, it is the kind whose row calls it, if there is one.
            return Calls(statement);
        }
        return std::nullopt;
    }

    // name(args); of a kind whose row calls name with its parameters in order.
    std::optional<Candidate> Calls(const Statement& statement) const
    {
        const BlockInfo* kind = CallingKind(statement.command);
        if (!kind)
            return std::nullopt;
        Candidate block(kind->code);
        size_t arg = 0;
        for (const ParamSpec& param : kind->params) {
            const std::optional<int32_t> value = Constant(statement, arg++);
            if (!value)
                return std::nullopt;
            block.Set(param.name, *value);
        }
        return block;
    }

    // x=pinb(), x=pc3(), x=mic(), x=pcx(), x=adc5(): the three reading blocks.
    std::optional<Candidate> ForSensorRead(const Statement& statement) const
    {
        const lang::Expr& value = m_p.exprs[static_cast<size_t>(statement.value)];
        if (value.kind != lang::ExprKind::Sensor || value.first != statement.value)
            return std::nullopt;
        switch (value.sensor) {
        case lang::Sensor::Pin:
            return Candidate(bkPORTIN).Set("var", statement.variable).Set("port", value.unit);
        case lang::Sensor::Pc:
            return Candidate(bkDIN).Set("var", statement.variable).Set("index", value.unit);
        case lang::Sensor::Mic:
            return Candidate(bkDIN).Set("var", statement.variable).Set("index", 5);
        case lang::Sensor::Pcx:
            return Candidate(bkDIN).Set("var", statement.variable).Set("index", 6);
        case lang::Sensor::Adc:
            return Candidate(bkAIN).Set("var", statement.variable).Set("index", value.unit);
        }
        return std::nullopt;
    }

    void Head(const Statement& statement, size_t b)
    {
        const lang::Branch& branch = statement.branches[b];
        switch (statement.kind) {
        case StmtKind::Loop:
            Add(Candidate(bkLoopBegin).Set("times", StoredValue(branch.exprText)));
            return;
        case StmtKind::LimLoop:
            Add(Candidate(bkLimLoopBegin));
            return;
        case StmtKind::While:
            Add(Candidate(bkWhileBegin).Set("condition", StoredValue(branch.exprText)));
            return;
        default:
            if (branch.isElse)
                Add(Candidate(bkIfElse));
            else
                Add(Candidate(b == 0 ? bkIfBegin : bkIfElseIf).Set("condition", StoredValue(branch.exprText)));
            return;
        }
    }

    void Close(const Statement& statement, size_t b)
    {
        switch (statement.kind) {
        case StmtKind::Loop:
            Add(Candidate(bkLoopEnd));
            return;
        case StmtKind::LimLoop:
            Add(Candidate(bkLimLoopEnd));
            return;
        case StmtKind::While:
            Add(Candidate(bkWhileEnd));
            return;
        default:
            // Inside a chain the "}" is the first line of the else-if or else after it.
            if (b + 1 == statement.branches.size())
                Add(Candidate(bkIfEnd));
            return;
        }
    }

    // A comment: the forms the subroutine and condition-jump blocks write
    // become those blocks; any other is kept in an expression block, where it
    // stays a comment.
    void CommentLine(std::string_view comment)
    {
        static constexpr std::string_view kSub = "/* sub: ";
        static constexpr std::string_view kGosub = "/* GOSUB sub: ";
        static constexpr std::string_view kIf = "/* IF ";
        static constexpr std::string_view kThen = " THEN label: ";
        const auto startsWith = [comment](std::string_view prefix) {
            return comment.substr(0, prefix.size()) == prefix;
        };
        if (comment == "/* RETURN" && AddIfExact(Candidate(bkSubEnd), {comment}))
            return;
        if (startsWith(kSub) &&
            AddIfExact(Candidate(bkSubBegin).Set("sub", EscapeSubName(comment.substr(kSub.size()))), {comment}))
            return;
        if (startsWith(kGosub) &&
            AddIfExact(Candidate(bkGOSUB).Set("sub", EscapeSubName(comment.substr(kGosub.size()))), {comment}))
            return;
        if (startsWith(kIf)) {
            const std::string_view rest = comment.substr(kIf.size());
            if (const size_t then = rest.find(kThen); then != std::string_view::npos) {
                Candidate jump(bkGOTOIF);
                jump.Set("condition", StoredValue(rest.substr(0, then)))
                    .Set("label", StoredValue(rest.substr(then + kThen.size())));
                if (AddIfExact(jump, {comment}))
                    return;
            }
        }
        Expression(WithoutSemicolon(comment));
    }

    void Expression(std::string_view command) { Add(Candidate(bkBiaoDaShi).Set("command", StoredValue(command))); }

    // Adds the block when its node reads back unchanged and the generator
    // makes exactly these lines of it.
    bool AddIfExact(Candidate& block, std::initializer_list<std::string_view> lines)
    {
        for (const ParamSpec& param : block.kind->params) {
            if (!ReadsBack(param, block.node.FindChild(param.name)->text))
                return false;
        }
        EmitBlockLines(*block.kind, block.node, m_scratch);
        if (m_scratch.size() != lines.size())
            return false;
        size_t k = 0;
        for (std::string_view line : lines) {
            if (m_scratch[k++] != line)
                return false;
        }
        Add(block);
        return true;
    }
    bool AddIfExact(Candidate&& block, std::initializer_list<std::string_view> lines)
    {
        return AddIfExact(block, lines);
    }

    void Add(const Candidate& block) { m_blocks.push_back({block.kind->code, FormatCtrlNode(block.node)}); }

    const Program& m_p;
    std::vector<std::string_view> m_lines;
    std::vector<LineRole> m_roles; // by line number, from 1
    std::vector<BlockData> m_blocks;
    ProgramLines m_scratch;
};

// Findings that leave the text without a flowchart: anything wrong with the
// frame, the braces or the words, and statements after "end", which no block
// could hold. Values out of range do not stop it: blocks keep any value.
bool Refuses(const Finding& finding)
{
    if (finding.kind == FindingKind::Frame)
        return true;
    return finding.severity == Severity::Error && finding.kind != FindingKind::Value;
}

// Whether the finding is the checker's error on a head the generator writes
// for a block whose condition or count is still empty (or blank): "if()",
// "else if()", "while()" or "loop()" and nothing else on its line.
bool IsEmptyHead(const Finding& finding, const std::vector<std::string_view>& lines)
{
    if (finding.kind != FindingKind::Syntax || finding.line < 1 || static_cast<size_t>(finding.line) > lines.size())
        return false;
    const std::string_view code = Trim(lines[static_cast<size_t>(finding.line - 1)]);
    const size_t open = code.find('(');
    if (open == std::string_view::npos || code.back() != ')')
        return false;
    const std::string_view word = code.substr(0, open);
    if (word != "if" && word != "else if" && word != "while" && word != "loop")
        return false;
    return Trim(code.substr(open + 1, code.size() - open - 2)).empty();
}

} // namespace

ProgramImport ImportProgram(std::string_view text)
{
    ProgramImport result;
    // A NUL byte separates tokens like every byte up to 32, as the checker
    // reads it; no stored value can hold one, so it becomes the blank it
    // stands for (never dropped: "le\0d" must not turn into "led").
    std::string withoutNul;
    if (text.find('\0') != std::string_view::npos) {
        withoutNul.assign(text);
        std::replace(withoutNul.begin(), withoutNul.end(), '\0', ' ');
        text = withoutNul;
    }
    const Program program = lang::ParseProgram(text);
    std::vector<std::string_view> lines;
    for (const Finding& finding : program.findings) {
        if (!Refuses(finding))
            continue;
        if (lines.empty())
            lines = lang::SplitLines(text);
        if (IsEmptyHead(finding, lines)) {
            result.warnings.push_back(finding);
            result.warnings.back().severity = Severity::Warning;
        } else {
            result.refusals.push_back(finding);
        }
    }
    if (!result.refusals.empty())
        return result;
    result.blocks = Importer(program, text).Run();
    return result;
}

std::string RefusalMessage(const std::vector<Finding>& refusals)
{
    // A message box shows the first ones; the findings panel has them all.
    constexpr size_t kShown = 20;
    std::string message;
    for (size_t i = 0; i < refusals.size() && i < kShown; ++i) {
        const Finding& finding = refusals[i];
        if (!message.empty())
            message += '\n';
        message += Gbk(u8"第") + std::to_string(finding.line) + Gbk(u8"行第") + std::to_string(finding.column) +
                   Gbk(u8"列: ") + lang::SeverityText(finding.severity) + ": " + finding.message;
    }
    if (refusals.size() > kShown)
        message += '\n' + Gbk(u8"……另有") + std::to_string(refusals.size() - kShown) + Gbk(u8"处");
    return message;
}

} // namespace talvex
