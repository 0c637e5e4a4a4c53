#include "catalog/blocklines.h"

#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"

#include <algorithm>
#include <string_view>

namespace talvex {

namespace {

std::string Dec(int32_t value)
{
    return std::to_string(value);
}

// Parameters of the escaped class are stored escaped in the node, so the program text needs them
// unescaped first.
std::string Decoded(const CtrlNode& node, std::string_view name)
{
    return UnescapeValueText(TextParam(node, name));
}

// A pupil sees these blocks as comments; the download preparation drops them.
// The text stays on one line so that nothing of it can leak out of the comment.
std::string CommentLine(std::string text)
{
    // Carriage returns and newlines both become spaces, so "a\r\nb" turns into "a  b" and the
    // whole text stays on one program line.
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return "/* " + text;
}

// Drive and turn: modes 0 and 1 run until stopped, 2 and 3 for the "wait"
// text, which is copied as stored.
void EmitTimedMove(const CtrlNode& node, const char* const (&words)[4], ProgramLines& lines)
{
    // Modes 0 and 1 give words[mode] with an "x" suffix, so drive in mode 1 gives "bkx();". Modes
    // 2 and 3 pass the wait text through unchanged, so mode 3 with wait "500" gives "bk(500);".
    // Any other mode still yields one line, a lone ";".
    const int32_t mode = IntParam(node, "mode");
    if (mode == 0 || mode == 1)
        lines.push_back(std::string(words[mode]) + "x();");
    else if (mode == 2 || mode == 3)
        lines.push_back(std::string(words[mode]) + "(" + TextParam(node, "wait") + ");");
    else
        lines.push_back(";");
}

// A condition that opens a brace block: word(condition) and "{".
void EmitOpening(const char* word, const CtrlNode& node, const char* param, ProgramLines& lines)
{
    // For a loop whose times text is "10", this gives the two lines "loop(10)" and "{". The
    // matching "}" comes from the end block's fixed lines.
    lines.push_back(word + ("(" + Decoded(node, param) + ")"));
    lines.push_back("{");
}

std::string Variable(const CtrlNode& node, std::string_view name)
{
    // A stored 0 becomes "a" and 25 becomes "z". Port numbers 0..3 become "a".."d" the same way.
    return std::string(1, VariableLetter(IntParam(node, name)));
}

} // namespace

char VariableLetter(int64_t x)
{
    // The addition is done in unsigned 64-bit arithmetic and narrowed through unsigned char, so it
    // wraps modulo 256 with no signed overflow: x = 2 gives 'c', and x = -1 gives '`'.
    return static_cast<char>(static_cast<unsigned char>(static_cast<uint64_t>(x) + 97u));
}

void EmitBlockLines(const BlockInfo& kind, const XmlElement& node, ProgramLines& lines)
{
    // Cleared first because emitters only append, so a caller can reuse one vector across blocks.
    lines.clear();
    const ProgramForm& program = kind.program;
    // Fixed lines are stored as const char* and are copied into strings here.
    if (program.emitter)
        program.emitter(kind, node, lines);
    else
        lines.assign(program.fixedLines.begin(), program.fixedLines.end());
}

void EmitCall(const BlockInfo& kind, const XmlElement& node, ProgramLines& lines)
{
    // Parameters are written in the row's declared order, with commas only between them. The motor
    // row with motorL 100 and motorR -50 gives "motor(100,-50);", and a row without parameters
    // would give "name();".
    std::string line = std::string(kind.program.call) + "(";
    bool first = true;
    for (const ParamSpec& param : kind.params) {
        if (!first)
            line += ",";
        line += Dec(IntParam(node, param.name));
        first = false;
    }
    lines.push_back(line + ");");
}

void EmitDrive(const BlockInfo&, const XmlElement& node, ProgramLines& lines)
{
    static const char* const kWords[4] = {"fd", "bk", "fd", "bk"};
    EmitTimedMove(node, kWords, lines);
}

void EmitTurn(const BlockInfo&, const XmlElement& node, ProgramLines& lines)
{
    static const char* const kWords[4] = {"lt", "rt", "lt", "rt"};
    EmitTimedMove(node, kWords, lines);
}

void EmitStopMotors(const BlockInfo&, const XmlElement& node, ProgramLines& lines)
{
    const int32_t mode = IntParam(node, "mode");
    // Mode 0 gives "stx();", mode 1 gives "motor(0,0);", and any other value gives a lone ";".
    lines.push_back(mode == 0 ? "stx();" : mode == 1 ? "motor(0,0);" : ";");
}

void EmitMelody(const BlockInfo&, const XmlElement& node, ProgramLines& lines)
{
    // The key line is written only when the flag is set, and always before the play line. The
    // content is copied between the quotes exactly as stored.
    if (FlagParam(node, "keycmd"))
        lines.push_back("key(" + Dec(IntParam(node, "key")) + ");");
    lines.push_back("play(\"" + TextParam(node, "content") + "\");");
}

void EmitLoop(const BlockInfo&, const XmlElement& node, ProgramLines& lines)
{
    EmitOpening("loop", node, "times", lines);
}

void EmitPortDirection(const BlockInfo&, const XmlElement& node, ProgramLines& lines)
{
    // Port number 1 with data 15 gives "ddrb(15);".
    lines.push_back("ddr" + Variable(node, "ddr") + "(" + Dec(IntParam(node, "data")) + ");");
}

void EmitPortIn(const BlockInfo&, const XmlElement& node, ProgramLines& lines)
{
    // Variable 0 with port 2 gives "a=pinc();".
    lines.push_back(Variable(node, "var") + "=pin" + Variable(node, "port") + "();");
}

void EmitPortOut(const BlockInfo&, const XmlElement& node, ProgramLines& lines)
{
    lines.push_back("port" + Variable(node, "port") + "(" + Dec(IntParam(node, "data")) + ");");
}

void EmitExpression(const BlockInfo&, const XmlElement& node, ProgramLines& lines)
{
    // The expression is the user's own text, unescaped, with a semicolon added.
    lines.push_back(Decoded(node, "command") + ";");
}

void EmitDigitalIn(const BlockInfo&, const XmlElement& node, ProgramLines& lines)
{
    const int32_t index = IntParam(node, "index");
    // Index 0..4 reads "pc0".."pc4" and index 5 reads "mic". Index 6, the top of the row's range,
    // and any other value give "pcx".
    const std::string input = (index >= 0 && index <= 4) ? "pc" + Dec(index) : index == 5 ? "mic" : "pcx";
    lines.push_back(Variable(node, "var") + "=" + input + "();");
}

void EmitAnalogIn(const BlockInfo&, const XmlElement& node, ProgramLines& lines)
{
    lines.push_back(Variable(node, "var") + "=adc" + Dec(IntParam(node, "index")) + "();");
}

void EmitWhile(const BlockInfo&, const XmlElement& node, ProgramLines& lines)
{
    EmitOpening("while", node, "condition", lines);
}

void EmitIf(const BlockInfo&, const XmlElement& node, ProgramLines& lines)
{
    EmitOpening("if", node, "condition", lines);
}

void EmitElseIf(const BlockInfo&, const XmlElement& node, ProgramLines& lines)
{
    // The brace of the branch before is closed here, so the block gives "}", "else if(c)", "{". It
    // relies on an if or another else-if having opened that brace.
    lines.push_back("}");
    EmitOpening("else if", node, "condition", lines);
}

void EmitGotoIf(const BlockInfo&, const XmlElement& node, ProgramLines& lines)
{
    // The label is stored escaped too, so it is unescaped like the condition.
    lines.push_back(CommentLine("IF " + Decoded(node, "condition") + " THEN label: " + Decoded(node, "label")));
}

void EmitSubBegin(const BlockInfo&, const XmlElement& node, ProgramLines& lines)
{
    // Subroutine names use their own escaping, which is undone by UnescapeSubName rather than
    // UnescapeValueText.
    lines.push_back(CommentLine("sub: " + UnescapeSubName(TextParam(node, "sub"))));
}

void EmitGosub(const BlockInfo&, const XmlElement& node, ProgramLines& lines)
{
    lines.push_back(CommentLine("GOSUB sub: " + UnescapeSubName(TextParam(node, "sub"))));
}

} // namespace talvex
