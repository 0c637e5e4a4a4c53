/*
 * Turns program text into a Program: a flat array of statements, a flat array of expression nodes,
 * the main body's statement ids and a list of findings. Parser reads one line at a time and steps
 * a frame state from the "qzrobot" header through "start" into the body, then past "end". A loop
 * or if head becomes a pending head, which the next line must open with a lone "{"; open blocks
 * wait on a stack until their "}". Expressions are parsed by operator precedence with explicit
 * stacks, operands stored before the nodes that use them. ParseProgram then runs the value checker
 * and sorts the findings by position.
 */
#include "lang/checker.h"
#include "lang/program.h"
#include "text/gbk.h"

#include <algorithm>

namespace talvex::lang {

namespace {

bool IsVariableName(std::string_view name)
{
    // Variables are the single letters a～z only; "ab" or "A" is not a variable.
    return name.size() == 1 && name[0] >= 'a' && name[0] <= 'z';
}

int BinaryPrecedence(std::string_view op, Op& out)
{
    struct Entry {
        std::string_view text;
        Op op;
        int precedence;
    };
    // These levels must agree with Precedence below, which reduce uses to order operators already
    // stacked; a return of 0 means the text is no binary operator.
    static constexpr Entry kBinary[] = {
        {"*", Op::Mul, 10},  {"/", Op::Div, 10}, {"%", Op::Mod, 10}, {"+", Op::Add, 9},    {"-", Op::Sub, 9},
        {"<<", Op::Shl, 8},  {">>", Op::Shr, 8}, {"<", Op::Lt, 7},   {"<=", Op::Le, 7},    {">", Op::Gt, 7},
        {">=", Op::Ge, 7},   {"==", Op::Eq, 6},  {"!=", Op::Ne, 6},  {"&", Op::BitAnd, 5}, {"^", Op::BitXor, 4},
        {"|", Op::BitOr, 3}, {"&&", Op::And, 2}, {"||", Op::Or, 1},
    };
    for (const Entry& entry : kBinary) {
        if (entry.text == op) {
            out = entry.op;
            return entry.precedence;
        }
    }
    return 0;
}

bool UnaryOp(std::string_view op, Op& out)
{
    if (op == "-")
        out = Op::Neg;
    else if (op == "+")
        out = Op::Plus;
    else if (op == "!")
        out = Op::Not;
    else if (op == "~")
        out = Op::BitNot;
    else
        return false;
    return true;
}

int Precedence(Op op)
{
    switch (op) {
    case Op::Mul:
    case Op::Div:
    case Op::Mod:
        return 10;
    case Op::Add:
    case Op::Sub:
        return 9;
    case Op::Shl:
    case Op::Shr:
        return 8;
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
        return 7;
    case Op::Eq:
    case Op::Ne:
        return 6;
    case Op::BitAnd:
        return 5;
    case Op::BitXor:
        return 4;
    case Op::BitOr:
        return 3;
    case Op::And:
        return 2;
    case Op::Or:
        return 1;
    default:
        // Every operator missing from the binary table gets 11, above every binary level, and
        // reduce tells unary from binary by this value alone.
        return 11; // unary
    }
}

// A character for a message: itself when printable, else its code.
std::string Shown(std::string_view bytes)
{
    const auto c = static_cast<unsigned char>(bytes[0]);
    // A two-byte token is one double-byte character and is shown as it is; a lone control or high
    // byte, such as a tab, becomes "0x09".
    if ((c > 32 && c < 127) || bytes.size() == 2)
        return std::string(bytes);
    static const char kHex[] = "0123456789ABCDEF";
    return std::string("0x") + kHex[c >> 4] + kHex[c & 15];
}

class Parser {
  public:
    explicit Parser(Program& program) : m_p(program) {}

    void Run(std::string_view text)
    {
        const std::vector<std::string_view> lines = SplitLines(text);
        m_p.lineCount = static_cast<int>(lines.size());
        // Growing these arrays copies every statement again; most lines hold one.
        m_p.statements.reserve(lines.size());
        m_p.exprs.reserve(lines.size() * 2);
        for (size_t i = 0; i < lines.size(); ++i) {
            m_line = lines[i];
            // Line numbers in findings are 1-based.
            m_lineNo = static_cast<int>(i) + 1;
            Line();
        }
        // Finish reports a frame that never reached "end" and closes whatever blocks are still
        // open.
        Finish();
    }

  private:
    // Where statements go: the body of a block's branch, or the main body.
    struct Owner {
        // kNone stands for the main body; branch indexes the owning statement's branches.
        StmtId stmt = kNone;
        int branch = 0;
    };
    struct Open {
        Owner owner;
        bool anonymous; // a "{" without a head: its body belongs to the enclosing block
        // Where the "{" stood, used to report a brace that is never closed.
        int openLine;
    };
    // An entry of the operator stack: paren marks a "(" whose op is only filler, and token is the
    // operator's index, used for its column.
    struct OpEntry {
        Op op;
        bool paren;
        size_t token;
    };
    // Header and Start each consume one non-empty line; After is everything following "end".
    enum class Frame { Header, Start, Body, After };

    // Token offsets are relative to m_line, so a token is only meaningful while its line is
    // current.
    std::string_view Text(const Token& token) const { return m_line.substr(token.begin, token.end - token.begin); }
    bool Is(size_t i, std::string_view text) const
    {
        // String tokens never match, so a quoted ";" or "{" is never taken as punctuation.
        return i < m_tokens.size() && m_tokens[i].kind != TokenKind::String && Text(m_tokens[i]) == text;
    }
    int EndColumn(const Token& token) const { return static_cast<int>(ColumnAt(m_line, token.end)); }

    void Report(int line, int column, Severity severity, FindingKind kind, const char* utf8,
                const std::string& detailGbk = {})
    {
        // Each "%" takes the next of the details, which are separated by \x01.
        std::string message = Gbk(utf8);
        size_t from = 0;
        size_t mark = 0;
        // For example, "“%”需要%个参数" with the details "move" and "2" joined by \x01 puts move in the
        // first mark and 2 in the second. Marks beyond the details get empty text, and mark skips
        // past each inserted detail so that a % inside one is never replaced.
        while ((mark = message.find('%', mark)) != std::string::npos) {
            const size_t stop = std::min(detailGbk.find('\x01', from), detailGbk.size());
            const std::string detail = from <= detailGbk.size() ? detailGbk.substr(from, stop - from) : std::string();
            message.replace(mark, 1, detail);
            mark += detail.size();
            from = stop + 1;
        }
        m_p.findings.push_back({line, column, severity, kind, std::move(message)});
    }
    void Error(int column, FindingKind kind, const char* utf8, const std::string& detail = {})
    {
        Report(m_lineNo, column, Severity::Error, kind, utf8, detail);
    }

    std::vector<StmtId>& Body(Owner owner)
    {
        // The returned reference points into a statement's branch, so it holds only until the next
        // push onto m_p.statements.
        return owner.stmt == kNone ? m_p.body : m_p.statements[owner.stmt].branches[owner.branch].body;
    }
    Owner Current() const { return m_open.empty() ? Owner{} : m_open.back().owner; }

    StmtId Add(Statement statement)
    {
        // Ids are indexes into m_p.statements, which only grows, so an id stays valid; the new
        // statement joins the body of the innermost open block.
        const StmtId id = static_cast<StmtId>(m_p.statements.size());
        m_p.statements.push_back(std::move(statement));
        Body(Current()).push_back(id);
        return id;
    }

    void Line()
    {
        LexLine(m_line, m_tokens);
        // Only a trailing comment token is dropped; a line with nothing else is skipped without
        // advancing the frame.
        if (!m_tokens.empty() && m_tokens.back().kind == TokenKind::Comment)
            m_tokens.pop_back();
        if (m_tokens.empty())
            return;

        // Frame words count only as the sole name on a line, so "end;" is not an end.
        const bool lone = m_tokens.size() == 1 && m_tokens[0].kind == TokenKind::Name;
        const std::string_view word = lone ? Text(m_tokens[0]) : std::string_view();
        if (m_frame == Frame::Header) {
            m_frame = Frame::Start;
            if (word == "qzrobot")
                return;
            // The check falls through on purpose of the state: a first line "start" reports the
            // missing header and is then taken as start, while a first statement line gets both
            // frame errors and is parsed as body.
            Error(1, FindingKind::Frame, "程序的第一行应为“qzrobot”");
        }
        if (m_frame == Frame::Start) {
            m_frame = Frame::Body;
            if (word == "start")
                return;
            Error(1, FindingKind::Frame, "“qzrobot”之后应为“start”");
        }
        // Lines after "end" are skipped; only the first is warned about, at its first token.
        if (m_frame == Frame::After) {
            if (!m_afterWarned)
                Report(m_lineNo, static_cast<int>(m_tokens[0].column), Severity::Warning, FindingKind::Frame,
                       "“end”之后的内容不会执行");
            m_afterWarned = true;
            return;
        }
        if (word == "end") {
            // end closes every open block and reports each one as unclosed.
            CloseAll();
            m_frame = Frame::After;
            return;
        }
        if (word == "qzrobot" || word == "start") {
            Error(1, FindingKind::Frame, "“%”只能出现在程序的开头", std::string(word));
            return;
        }
        Body();
    }

    void Body()
    {
        // Only the line right after an if's "}" may hold its else; any other line clears the
        // candidate.
        const StmtId elseCandidate = m_elseCandidate;
        m_elseCandidate = kNone;
        const bool loneOpen = m_tokens.size() == 1 && Is(0, "{");
        // The line after a head must be a lone "{" that opens the head's latest branch. Otherwise
        // the missing brace is reported at the head's line, this line is parsed on its own, and
        // that branch's body stays empty.
        if (m_pendingHead != kNone) {
            const StmtId head = m_pendingHead;
            m_pendingHead = kNone;
            if (loneOpen) {
                Statement& statement = m_p.statements[head];
                const int branch = static_cast<int>(statement.branches.size()) - 1;
                statement.branches[branch].openLine = m_lineNo;
                m_open.push_back({{head, branch}, false, m_lineNo});
                return;
            }
            MissingOpen(head);
        }

        // Only the first unrecognised token is reported. m_lineBad still lets braces, else and
        // heads shape the blocks, but it suppresses their expression errors and drops simple
        // statements, so one bad character gives one finding.
        for (const Token& token : m_tokens) {
            if (token.kind == TokenKind::Bad) {
                const std::string_view bad = Text(token);
                if (bad[0] == '"')
                    Error(static_cast<int>(token.column), FindingKind::Syntax, "字符串缺少结尾的“\"”");
                else
                    Error(static_cast<int>(token.column), FindingKind::Syntax, "无法识别的字符“%”", Shown(bad));
                m_lineBad = true;
                break;
            }
        }

        if (loneOpen) {
            Error(1, FindingKind::Structure, "“{”之前缺少循环或判断语句");
            // An anonymous block keeps the enclosing owner, so its statements join the enclosing
            // body and its "}" still pairs.
            m_open.push_back({Current(), true, m_lineNo});
        } else if (m_tokens.size() == 1 && Is(0, "}")) {
            Close();
        } else if (Is(0, "{") || Is(0, "}")) {
            // Lone braces were handled above, so this line has a second token.
            Error(static_cast<int>(m_tokens[1].column), FindingKind::Syntax, "“%”必须单独占一行",
                  std::string(Text(m_tokens[0])));
        } else if (Is(0, "else")) {
            Else(elseCandidate);
        } else if (Is(0, "loop") || Is(0, "lim_loop") || Is(0, "while") || Is(0, "if")) {
            Head();
        } else if (!m_lineBad) {
            SimpleStatements();
        }
        m_lineBad = false;
    }

    std::string HeadName(const Statement& statement, const Branch& branch) const
    {
        switch (statement.kind) {
        case StmtKind::Loop:
            return "loop";
        case StmtKind::LimLoop:
            return "lim_loop";
        case StmtKind::While:
            return "while";
        default:
            // For an if, the first branch is "if" and a later one "else if"; an else branch is
            // "else" wherever it stands.
            return branch.isElse ? "else" : &branch == &statement.branches.front() ? "if" : "else if";
        }
    }

    void MissingOpen(StmtId head)
    {
        const Statement& statement = m_p.statements[head];
        const Branch& branch = statement.branches.back();
        // Reported against the latest branch, the one still waiting for its "{".
        Report(branch.headLine, 1, Severity::Error, FindingKind::Structure, "“%”的下一行应为单独的“{”",
               HeadName(statement, branch));
    }

    void Close()
    {
        if (m_open.empty()) {
            Error(1, FindingKind::Structure, "多余的“}”：前面没有与它配对的“{”");
            return;
        }
        const Open open = m_open.back();
        m_open.pop_back();
        // An anonymous block records nothing and never becomes an else candidate.
        if (open.anonymous)
            return;
        Statement& statement = m_p.statements[open.owner.stmt];
        statement.branches[open.owner.branch].closeLine = m_lineNo;
        if (statement.kind == StmtKind::If)
            m_elseCandidate = open.owner.stmt;
    }

    void CloseAll()
    {
        if (m_pendingHead != kNone) {
            MissingOpen(m_pendingHead);
            m_pendingHead = kNone;
        }
        // Each block still open is reported at its head line, from outermost to innermost.
        for (const Open& open : m_open) {
            if (open.anonymous) {
                Report(open.openLine, 1, Severity::Error, FindingKind::Structure, "这个“{”没有与它配对的“}”");
                continue;
            }
            const Statement& statement = m_p.statements[open.owner.stmt];
            const Branch& branch = statement.branches[open.owner.branch];
            Report(branch.headLine, 1, Severity::Error, FindingKind::Structure, "“%”缺少与它配对的“}”",
                   HeadName(statement, branch));
        }
        m_open.clear();
    }

    void Finish()
    {
        const int last = std::max(m_p.lineCount, 1);
        switch (m_frame) {
        case Frame::Header:
            // Header here means that no line held any token.
            Report(1, 1, Severity::Error, FindingKind::Frame, "程序是空的：缺少“qzrobot”、“start”和“end”");
            break;
        case Frame::Start:
            // Start here means that only the header line was seen.
            Report(last, 1, Severity::Error, FindingKind::Frame, "缺少“start”和程序结尾的“end”");
            break;
        case Frame::Body:
            CloseAll();
            Report(last, 1, Severity::Error, FindingKind::Frame, "缺少程序结尾的“end”");
            break;
        case Frame::After:
            break;
        }
    }

    // The token index of the ")" that closes the "(" at open, or 0 when none does.
    size_t MatchingClose(size_t open, size_t end) const
    {
        // Returning 0 for none is unambiguous: callers pass open of at least 1, so a real match is
        // always above 0.
        int depth = 0;
        for (size_t i = open; i < end; ++i) {
            if (Is(i, "("))
                ++depth;
            else if (Is(i, ")") && --depth == 0)
                return i;
        }
        return 0;
    }

    // "(" expression ")" from token at, filling the branch; nothing may follow.
    void HeadExpression(size_t at, Branch& branch, const char* what)
    {
        // On a bad line the error was already given; the head is kept without an expression.
        if (m_lineBad)
            return;
        if (!Is(at, "(")) {
            const int column =
                at < m_tokens.size() ? static_cast<int>(m_tokens[at].column) : EndColumn(m_tokens[at - 1]);
            Error(column, FindingKind::Syntax, "“%”之后应为“(”", std::string(Text(m_tokens[at - 1])));
            return;
        }
        const size_t close = MatchingClose(at, m_tokens.size());
        if (close == 0) {
            Error(EndColumn(m_tokens.back()), FindingKind::Syntax, "缺少“)”");
            return;
        }
        // The raw text between the parentheses, kept even when a fault below leaves expr unset.
        branch.exprText = std::string(m_line.substr(m_tokens[at].end, m_tokens[close].begin - m_tokens[at].end));
        if (close + 1 < m_tokens.size()) {
            Error(static_cast<int>(m_tokens[close + 1].column), FindingKind::Syntax,
                  "“)”之后不能再有内容：“{”要单独占一行");
            return;
        }
        // Empty parentheses, as in "if()", name what is missing: a count for loop, a condition
        // otherwise.
        if (close == at + 1) {
            Error(static_cast<int>(m_tokens[close].column), FindingKind::Syntax, "括号里缺少%", Gbk(what));
            return;
        }
        branch.expr = Expression(at + 1, close);
    }

    void Head()
    {
        const std::string_view word = Text(m_tokens[0]);
        Statement statement;
        statement.kind = word == "loop"       ? StmtKind::Loop
                         : word == "lim_loop" ? StmtKind::LimLoop
                         : word == "while"    ? StmtKind::While
                                              : StmtKind::If;
        statement.line = m_lineNo;
        statement.column = static_cast<int>(m_tokens[0].column);
        statement.branches.emplace_back();
        Branch& branch = statement.branches.back();
        branch.headLine = m_lineNo;
        // lim_loop takes no expression at all.
        if (statement.kind == StmtKind::LimLoop) {
            if (m_tokens.size() > 1 && !m_lineBad)
                Error(static_cast<int>(m_tokens[1].column), FindingKind::Syntax,
                      "“lim_loop”之后不能再有内容：“{”要单独占一行");
        } else {
            HeadExpression(1, branch, statement.kind == StmtKind::Loop ? "循环次数" : "条件");
        }
        // The head is added even with a faulty expression, so its "{" and "}" still pair on the
        // lines that follow.
        m_pendingHead = Add(std::move(statement));
    }

    void Else(StmtId candidate)
    {
        Branch branch;
        branch.headLine = m_lineNo;
        // A bare "else" is a final branch, and "else if(...)" reads its condition from token 2.
        // Anything else after else is reported, and the branch is treated as a plain else.
        if (m_tokens.size() == 1) {
            branch.isElse = true;
        } else if (Is(1, "if")) {
            HeadExpression(2, branch, "条件");
        } else {
            branch.isElse = true;
            if (!m_lineBad)
                Error(static_cast<int>(m_tokens[1].column), FindingKind::Syntax,
                      "“else”之后只能是“if(条件)”，“{”要单独占一行");
        }
        const char* const name = branch.isElse ? "else" : "else if";
        // An orphan else becomes a new if with this as its first branch, so its block still parses
        // and its braces pair.
        if (candidate == kNone) {
            Error(1, FindingKind::Structure, "“%”前面没有与它配对的“if”", name);
            Statement statement;
            statement.kind = StmtKind::If;
            statement.line = m_lineNo;
            statement.column = 1;
            statement.branches.push_back(std::move(branch));
            m_pendingHead = Add(std::move(statement));
            return;
        }
        Statement& statement = m_p.statements[candidate];
        // A branch after an else is reported but kept, so the block still pairs.
        if (statement.branches.back().isElse)
            Error(1, FindingKind::Structure, "“else”之后不能再有“%”", name);
        statement.branches.push_back(std::move(branch));
        // The if becomes the pending head again, so the next line must open the new branch.
        m_pendingHead = candidate;
    }

    void SimpleStatements()
    {
        size_t begin = 0;
        // For example, the tokens a = 1 ; b = 2 give [0,3) terminated and [4,7) unterminated,
        // while ";;" gives an empty segment at the second ";".
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            if (Is(i, ";")) {
                SimpleStatement(begin, i, true);
                begin = i + 1;
            }
        }
        if (begin < m_tokens.size())
            SimpleStatement(begin, m_tokens.size(), false);
    }

    void SimpleStatement(size_t begin, size_t end, bool terminated)
    {
        Statement statement;
        statement.line = m_lineNo;
        // An empty segment between two ";" adds a statement with no text, located at the ";".
        if (begin == end) {
            statement.column = static_cast<int>(m_tokens[begin].column);
            Add(std::move(statement));
            return;
        }
        const Token& first = m_tokens[begin];
        statement.column = static_cast<int>(first.column);
        statement.text = std::string(m_line.substr(first.begin, m_tokens[end - 1].end - first.begin));
        const std::string_view name = Text(first);
        bool ok = false;
        if (first.kind != TokenKind::Name) {
            Error(statement.column, FindingKind::Syntax, "无法识别的语句");
        } else if (IsVariableName(name)) {
            if (!Is(begin + 1, "=")) {
                const int column = begin + 1 < end ? static_cast<int>(m_tokens[begin + 1].column) : EndColumn(first);
                Error(column, FindingKind::Syntax, "变量“%”之后应为“=”", std::string(name));
            } else if (begin + 2 == end) {
                Error(EndColumn(m_tokens[begin + 1]), FindingKind::Syntax, "“=”之后缺少要赋的值");
            } else {
                statement.kind = StmtKind::Assign;
                // The letter's index, 0 for a up to 25 for z.
                statement.variable = name[0] - 'a';
                statement.value = Expression(begin + 2, end);
                ok = statement.value != kNone;
            }
        } else if (const CommandInfo* command = FindCommand(name)) {
            ok = CommandCall(*command, begin, end, statement);
        } else if (FindSensor(name)) {
            Error(statement.column, FindingKind::Syntax, "传感器的读数要赋给变量，例如“a=%();”", std::string(name));
        } else if (IsKeyword(name)) {
            Error(statement.column, FindingKind::Syntax, "“%”要写在单独的一行", std::string(name));
        } else {
            Error(statement.column, FindingKind::Syntax, "未知的语句“%”", std::string(name));
        }
        // A faulty statement is dropped entirely; its one error has already been reported.
        if (!ok)
            return;
        // A missing ";" is reported only on an otherwise valid statement, which is still added.
        if (!terminated)
            Error(EndColumn(m_tokens[end - 1]), FindingKind::Syntax, "语句末尾缺少“;”");
        Add(std::move(statement));
    }

    bool CommandCall(const CommandInfo& info, size_t begin, size_t end, Statement& statement)
    {
        const std::string name = info.name;
        if (!Is(begin + 1, "(")) {
            const int column =
                begin + 1 < end ? static_cast<int>(m_tokens[begin + 1].column) : EndColumn(m_tokens[begin]);
            Error(column, FindingKind::Syntax, "“%”之后应为“(”", name);
            return false;
        }
        const size_t close = MatchingClose(begin + 1, end);
        if (close == 0) {
            Error(EndColumn(m_tokens[end - 1]), FindingKind::Syntax, "缺少“)”");
            return false;
        }
        // The call must end its segment: "move(1)2;" is refused at the 2.
        if (close + 1 != end) {
            Error(static_cast<int>(m_tokens[close + 1].column), FindingKind::Syntax, "“)”之后应为“;”");
            return false;
        }
        statement.kind = StmtKind::Command;
        statement.command = info.command;
        statement.unit = info.unit;
        const size_t argsBegin = begin + 2;
        if (info.stringArg) {
            // play takes exactly one string token, so close must sit right after it.
            if (close != argsBegin + 1 || m_tokens[argsBegin].kind != TokenKind::String) {
                Error(static_cast<int>(m_tokens[begin + 1].column), FindingKind::Syntax,
                      "“play”的参数应为双引号括起的音符，例如“play(\"8481\");”");
                return false;
            }
            const Token& notes = m_tokens[argsBegin];
            // The quotes are stripped, and notesColumn moves past the opening quote so that note
            // columns point at note characters.
            statement.notes = std::string(m_line.substr(notes.begin + 1, notes.end - notes.begin - 2));
            statement.notesColumn = static_cast<int>(notes.column) + 1;
            return true;
        }
        // Split the arguments at the commas outside parentheses.
        std::vector<std::pair<size_t, size_t>> args;
        // For example, move(1,(2+3)) has argsBegin 2 and close 9; only the comma at index 3 is at
        // depth 0, which gives the ranges [2,3) and [4,9). Empty parentheses give no arguments.
        if (close > argsBegin) {
            int depth = 0;
            size_t from = argsBegin;
            for (size_t i = argsBegin; i < close; ++i) {
                if (Is(i, "("))
                    ++depth;
                else if (Is(i, ")"))
                    --depth;
                else if (Is(i, ",") && depth == 0) {
                    args.emplace_back(from, i);
                    from = i + 1;
                }
            }
            args.emplace_back(from, close);
        }
        if (static_cast<int>(args.size()) != info.argCount) {
            if (info.argCount == 0)
                Error(static_cast<int>(m_tokens[argsBegin].column), FindingKind::Syntax, "“%”不带参数", name);
            else
                Error(static_cast<int>(m_tokens[begin + 1].column), FindingKind::Syntax, "“%”需要%个参数",
                      name + "\x01" + std::to_string(info.argCount));
            return false;
        }
        for (const auto& [from, to] : args) {
            // "f(1,)" yields the range [4,4), reported at the ")" it ends on.
            if (from == to) {
                Error(static_cast<int>(m_tokens[to].column), FindingKind::Syntax, "参数不能为空");
                return false;
            }
            const ExprId arg = Expression(from, to);
            // The first faulty argument ends the call, and its error is already reported.
            if (arg == kNone)
                return false;
            statement.args.push_back(arg);
        }
        return true;
    }

    // Parses tokens [begin, end) into m_p.exprs without recursion (operator
    // precedence with an explicit stack). Reports the first fault and returns
    // kNone, leaving no nodes behind.
    ExprId Expression(size_t begin, size_t end)
    {
        const size_t base = m_p.exprs.size();
        // The operator and operand stacks are members reused by every call, so they are cleared
        // here.
        m_ops.clear();
        m_operands.clear();
        auto fail = [&](int column, const char* utf8, const std::string& detail = {},
                        FindingKind kind = FindingKind::Syntax) {
            // Trimming to base removes every node this call pushed, so a failed expression leaves
            // m_p.exprs as it found it.
            m_p.exprs.resize(base);
            Error(column, kind, utf8, detail);
            return kNone;
        };
        auto push = [&](Expr expr) {
            const ExprId id = static_cast<ExprId>(m_p.exprs.size());
            // A leaf is its own first node; reduce copies first from the left operand, so first
            // names the earliest node pushed for the subtree.
            if (expr.first == kNone)
                expr.first = id;
            expr.line = m_lineNo;
            m_p.exprs.push_back(expr);
            m_operands.push_back(id);
        };
        auto reduce = [&]() {
            const OpEntry entry = m_ops.back();
            m_ops.pop_back();
            Expr expr;
            expr.op = entry.op;
            expr.column = static_cast<int>(m_tokens[entry.token].column);
            // A unary node pops one operand and starts at its operator. A binary node pops right,
            // then left, and starts where its left operand starts, so "a+b" starts at a.
            if (Precedence(entry.op) == 11) {
                expr.kind = ExprKind::Unary;
                expr.lhs = m_operands.back();
                m_operands.pop_back();
                expr.startColumn = expr.column;
            } else {
                expr.kind = ExprKind::Binary;
                expr.rhs = m_operands.back();
                m_operands.pop_back();
                expr.lhs = m_operands.back();
                m_operands.pop_back();
                expr.startColumn = m_p.exprs[expr.lhs].startColumn;
            }
            expr.first = m_p.exprs[expr.lhs].first;
            push(expr);
        };

        bool expectOperand = true;
        for (size_t i = begin; i < end; ++i) {
            const Token& token = m_tokens[i];
            const int column = static_cast<int>(token.column);
            const std::string_view text = Text(token);
            if (token.kind == TokenKind::String)
                return fail(column, "字符串只能用作“play”的参数");
            if (expectOperand) {
                Op op;
                if (token.kind == TokenKind::Number) {
                    // True only when a unary minus directly precedes the number, so such a literal
                    // may be one above kIntMax; inside "-(...)" it may not, because the "(" is on
                    // top.
                    const bool negated = !m_ops.empty() && !m_ops.back().paren && m_ops.back().op == Op::Neg;
                    const size_t digits = text.find_first_not_of('0');
                    const std::string_view significant =
                        digits == std::string_view::npos ? std::string_view("0") : text.substr(digits);
                    // Leading zeros are dropped first, so "0007" reads as 7; more than six
                    // significant digits become 99999999 instead of being converted, so stoll
                    // never sees a long run of digits.
                    const int64_t value = significant.size() > 6 ? 99999999 : std::stoll(std::string(significant));
                    if (value > kIntMax + (negated ? 1 : 0))
                        return fail(column, "整数超出范围（-32768～32767）", {}, FindingKind::Value);
                    Expr expr;
                    expr.kind = ExprKind::Number;
                    expr.value = static_cast<int32_t>(value);
                    expr.column = expr.startColumn = column;
                    push(expr);
                    expectOperand = false;
                } else if (token.kind == TokenKind::Name) {
                    Expr expr;
                    expr.column = expr.startColumn = column;
                    if (IsVariableName(text)) {
                        expr.kind = ExprKind::Variable;
                        expr.variable = text[0] - 'a';
                    } else if (const SensorInfo* sensor = FindSensor(text)) {
                        // A sensor needs "()" right after its name, and i skips both tokens.
                        if (i + 2 >= end || !Is(i + 1, "(") || !Is(i + 2, ")"))
                            return fail(column, "“%”之后应为“()”", std::string(text));
                        expr.kind = ExprKind::Sensor;
                        expr.sensor = sensor->sensor;
                        expr.unit = sensor->unit;
                        i += 2;
                    } else if (FindCommand(text)) {
                        return fail(column, "“%”是语句，不能用在表达式里", std::string(text));
                    } else if (IsKeyword(text)) {
                        return fail(column, "“%”不能用在表达式里", std::string(text));
                    } else {
                        return fail(column, "未知的名称“%”：变量只能是a～z", std::string(text));
                    }
                    push(expr);
                    expectOperand = false;
                } else if (text == "(") {
                    // A "(" goes on the operator stack as a barrier; its op is filler that is
                    // never reduced.
                    m_ops.push_back({Op::Plus, true, i});
                } else if (UnaryOp(text, op)) {
                    m_ops.push_back({op, false, i});
                } else {
                    return fail(column, "这里缺少数值或变量");
                }
                continue;
            }
            Op op;
            // Stacked operators of the same or higher level are reduced first, so a-b-c groups as
            // (a-b)-c and a pending unary minus binds before any binary operator. The Punct check
            // keeps names out.
            if (const int precedence = BinaryPrecedence(text, op); precedence > 0 && token.kind == TokenKind::Punct) {
                while (!m_ops.empty() && !m_ops.back().paren && Precedence(m_ops.back().op) >= precedence)
                    reduce();
                m_ops.push_back({op, false, i});
                expectOperand = true;
            } else if (text == ")") {
                // A ")" reduces back to its "(" and discards it; with no "(" inside this range,
                // the ")" is extra.
                while (!m_ops.empty() && !m_ops.back().paren)
                    reduce();
                if (m_ops.empty())
                    return fail(column, "多余的“)”");
                m_ops.pop_back();
            } else if (text == "=") {
                return fail(column, "表达式里不能赋值；比较是否相等要用“==”");
            } else {
                return fail(column, "这里缺少运算符");
            }
        }
        // Ending where an operand is expected, as in "a+", is incomplete.
        if (expectOperand)
            return fail(EndColumn(m_tokens[end - 1]), "表达式不完整");
        while (!m_ops.empty()) {
            if (m_ops.back().paren)
                return fail(static_cast<int>(m_tokens[m_ops.back().token].column), "这个“(”缺少与它配对的“)”");
            reduce();
        }
        // With every operator reduced, the top operand is the root node.
        return m_operands.back();
    }

    Program& m_p;
    std::string_view m_line;
    int m_lineNo = 0;
    std::vector<Token> m_tokens;
    std::vector<Open> m_open;
    std::vector<OpEntry> m_ops;
    std::vector<ExprId> m_operands;
    Frame m_frame = Frame::Header;
    StmtId m_pendingHead = kNone;
    StmtId m_elseCandidate = kNone;
    bool m_afterWarned = false;
    bool m_lineBad = false;
};

} // namespace

int Program::ErrorCount() const
{
    return static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                          [](const Finding& f) { return f.severity == Severity::Error; }));
}

int Program::WarningCount() const
{
    // Every finding that is not an error counts as a warning.
    return static_cast<int>(findings.size()) - ErrorCount();
}

Program ParseProgram(std::string_view text)
{
    Program program;
    // Far beyond what the robot takes (kMaxTransferBytes of cleaned text);
    // refused whole, so that memory and time stay bounded for any input.
    if (text.size() > kMaxProgramBytes) {
        program.findings.push_back({1, 1, Severity::Error, FindingKind::Frame,
                                    Gbk(u8"程序文本太长: 超过2 MB(机器人最多接收65535字节), 没有检查")});
        return program;
    }
    Parser(program).Run(text);
    CheckValues(program);
    // The parser and the checker append findings in their own orders; a stable sort by line and
    // column keeps the report order of findings at the same place.
    std::stable_sort(program.findings.begin(), program.findings.end(), [](const Finding& a, const Finding& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return program;
}

const std::string& SeverityText(Severity severity)
{
    // Each text is converted once and kept for the life of the program.
    static const std::string error = Gbk("错误");
    static const std::string warning = Gbk("警告");
    return severity == Severity::Error ? error : warning;
}

} // namespace talvex::lang
