/*
 * Checks ImportProgram, which reads a program text back into flowchart blocks, against
 * GenerateProgram, which writes blocks as text. Blocks are built by DialogBlock the way a dialog
 * would store them, and Generate and Text turn them into CR LF text. FlowchartMaker draws random
 * well-nested flowcharts whose import must give back the same kinds and node texts. Table tests
 * pin which kind each hand-written line becomes, and which broken texts are refused at which line
 * and column. Further tests cover how empty heads warn, and how deep nesting, long lines, control
 * bytes and the program size limit are handled.
 */
#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "codegen/generator.h"
#include "import/importer.h"
#include "nodetext.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace talvex {
namespace {

using testing::CrLfLines;

// A block as the palette and its dialog make it: every parameter of the row,
// in row order, unset ones at their defaults; escaped texts escaped as typed.
BlockData DialogBlock(int32_t code, const std::vector<std::pair<std::string, std::string>>& values = {})
{
    // The kind from FindBlockKind is dereferenced without a check, so code must name a known kind.
    // DefaultNode puts every parameter of the row at its default, and only the named values are
    // replaced.
    const BlockInfo* kind = FindBlockKind(code);
    CtrlNode node = DefaultNode(*kind);
    for (const auto& [name, value] : values) {
        XmlElement* child = node.FindChild(name);
        // Each name must be a parameter of the row. The expectation reports the kind and the name
        // of one that is not.
        EXPECT_NE(child, nullptr) << kind->member << " " << name;
        const ParamClass cls = std::find_if(kind->params.begin(), kind->params.end(), [&](const ParamSpec& p) {
                                   return p.name == name;
                               })->cls;
        // EscapedText parameters are stored escaped, as the dialog stores typed text. Every other
        // parameter is stored verbatim.
        child->text = cls == ParamClass::EscapedText ? EscapeValueText(value) : value;
    }
    // The formatted node is the nodeText the generator reads and the import must reproduce.
    return {code, FormatCtrlNode(node)};
}

std::vector<std::string> Generate(const std::vector<BlockData>& blocks)
{
    std::vector<BlockRecord> records;
    records.reserve(blocks.size());
    // Each record carries only its block.
    for (const BlockData& block : blocks)
        records.push_back({block});
    std::vector<std::string> lines;
    // A failed generation is reported with its message, but the lines are returned either way.
    const Status status = GenerateProgram(records, lines);
    EXPECT_TRUE(status) << status.Message();
    return lines;
}

std::string Text(const std::vector<BlockData>& blocks)
{
    // CrLfLines joins the lines with CR LF, the line ending every program text in these tests
    // uses.
    return CrLfLines(Generate(blocks));
}

// Used in failure messages and in one comparison. FromGbk converts each GBK node text for
// printing.
std::string Describe(const std::vector<BlockData>& blocks)
{
    std::string out;
    for (const BlockData& block : blocks)
        out += FindBlockKind(block.kindCode)->member + std::string(" ") + FromGbk(block.nodeText).toStdString();
    return out;
}

// Random well-nested flowcharts of every kind that generates lines, with
// values across their dialogs' ranges. Values that another kind generates alike (see the language
// document) are left out, since those come back as that kind.
class FlowchartMaker {
  public:
    // The same seed gives the same flowchart, so a failing seed can be rerun.
    explicit FlowchartMaker(unsigned seed) : m_random(seed) {}

    // Whole items are appended until at least `blocks` blocks exist. A single item can add many
    // blocks, so the result may end above the target. For example, at 58 blocks a loop of several
    // items still goes in whole.
    std::vector<BlockData> Make(int blocks)
    {
        // Clearing makes each Make call start a new flowchart.
        m_out.clear();
        while (static_cast<int>(m_out.size()) < blocks)
            Item(0);
        return m_out;
    }

  private:
    // Both ends are included, as they are in uniform_int_distribution.
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    std::string S(int low, int high) { return std::to_string(Int(low, high)); }
    template <typename T> T Pick(std::initializer_list<T> choices)
    {
        return *(choices.begin() + Int(0, static_cast<int>(choices.size()) - 1));
    }
    void Add(int32_t code, const std::vector<std::pair<std::string, std::string>>& values = {})
    {
        m_out.push_back(DialogBlock(code, values));
    }

    std::string Condition()
    {
        return Pick<const char*>(
            {"a<5", "adc3()>=512&&b!=0", "!(a==1)", "pc0()", "a > 5 || b < -3", "1", "(x+1)*2==y%3", "mic()"});
    }

    void Body(int depth)
    {
        // Zero to four items per body, so empty bodies are produced too.
        const int count = Int(0, 4);
        for (int i = 0; i < count; ++i)
            Item(depth + 1);
    }

    void Item(int depth)
    {
        // Up to depth 6, choices 10 to 14 open a group. Deeper down only 0 to 9 is drawn, all
        // simple blocks, which caps the nesting. At the top, 10 of the 15 choices are simple.
        const int choice = depth > 6 ? Int(0, 9) : Int(0, 14);
        if (choice < 10) {
            Simple();
            return;
        }
        switch (choice) {
        case 10:
            Add(bkLoopBegin, {{"times", Pick<const char*>({"3", "a+1", "0", "32767", "b*2"})}});
            Body(depth);
            Add(bkLoopEnd);
            break;
        case 11:
            Add(bkLimLoopBegin);
            Body(depth);
            Add(bkLimLoopEnd);
            break;
        case 12:
            Add(bkWhileBegin, {{"condition", Condition()}});
            Body(depth);
            Add(bkWhileEnd);
            break;
        // Choices 13 and 14 both land here, so if groups come twice as often as each loop kind.
        default: {
            Add(bkIfBegin, {{"condition", Condition()}});
            Body(depth);
            // Zero to two else-ifs and an optional else, each with its own body. One IfEnd closes
            // the group.
            for (int elseIfs = Int(0, 2); elseIfs > 0; --elseIfs) {
                Add(bkIfElseIf, {{"condition", Condition()}});
                Body(depth);
            }
            if (Int(0, 1)) {
                Add(bkIfElse);
                Body(depth);
            }
            Add(bkIfEnd);
            break;
        }
        }
    }

    // Zero to six pairs, each a character from 0-9 or A-F followed by a digit from 1 to 8.
    std::string Notes()
    {
        std::string notes;
        for (int n = Int(0, 6); n > 0; --n) {
            notes += "0123456789ABCDEF"[Int(0, 15)];
            notes += static_cast<char>('1' + Int(0, 7));
        }
        return notes;
    }

    void Simple()
    {
        // Cases 0 and 1 share one branch, and 17 falls to the default.
        switch (Int(0, 17)) {
        case 0:
        case 1: {
            const int32_t code = Pick({bkZhiXing, bkZhuanXiang});
            const int mode = Int(0, 3);
            // Only modes 2 and 3 get a random wait. Modes 0 and 1 keep "0".
            Add(code, {{"mode", std::to_string(mode)}, {"wait", mode >= 2 ? S(0, 32767) : "0"}});
            break;
        }
        case 2: {
            int left = Int(-255, 255);
            const int right = Int(-255, 255);
            // Both motors at zero is left out. A hand-written motor(0,0) imports as TingZhiDJ with
            // mode 1 (see the table test), so it would not come back as QiDongDJ.
            if (left == 0 && right == 0)
                left = 1;
            Add(bkQiDongDJ, {{"motorL", std::to_string(left)}, {"motorR", std::to_string(right)}});
            break;
        }
        case 3:
            Add(bkTingZhiDJ, {{"mode", S(0, 1)}});
            break;
        case 4:
            Add(bkYanShi, {{"wait", S(0, 32767)}});
            break;
        case 5:
            // Half of these blocks set key with keycmd -1. The other half keep both at their
            // defaults and vary only the notes.
            if (Int(0, 1))
                Add(bkFaYin, {{"key", S(0, 7)}, {"keycmd", "-1"}, {"content", Notes()}});
            else
                Add(bkFaYin, {{"content", Notes()}});
            break;
        case 6:
            Add(bkLED, {{"led", S(0, 7)}});
            break;
        case 7:
            Add(bkPORTDDR, {{"ddr", S(0, 3)}, {"data", S(0, 255)}});
            break;
        case 8:
            Add(bkPORTIN, {{"var", S(0, 25)}, {"port", S(0, 3)}});
            break;
        case 9:
            Add(bkPORTOUT, {{"port", S(0, 3)}, {"data", S(0, 255)}});
            break;
        case 10:
            Add(bkServo, {{"data1", S(0, 18)},
                          {"data2", S(0, 18)},
                          {"data3", S(0, 18)},
                          {"data4", S(0, 18)},
                          {"data5", S(0, 18)},
                          {"speed", S(1, 5)}});
            break;
        case 11:
            // The commands include an empty one, two statements on one line, spaced text, and a
            // GBK comment converted by Gbk before DialogBlock escapes it.
            Add(bkBiaoDaShi, {{"command", Pick<std::string>({"", "a=a+1", "b=(c*2)%7", "z=-32768", "a=1;b=2",
                                                             "c=adc3()+1", "a = b", Gbk(u8"/* 注释"), "x=x<<2|1"})}});
            break;
        case 12:
            Add(bkDIN, {{"var", S(0, 25)}, {"index", S(0, 6)}});
            break;
        case 13:
            Add(bkAIN, {{"var", S(0, 25)}, {"index", S(0, 7)}});
            break;
        case 14:
            Add(bkVOICEX, {{"index", S(0, 127)}});
            break;
        case 15:
            // Subroutine and condition-jump blocks: not on the palette, but in older files.
            Add(Pick({bkSubBegin, bkGOSUB}),
                {{"sub", EscapeSubName(Pick<std::string>({"", "main", Gbk(u8"左转 <2>")}))}});
            break;
        case 16:
            if (Int(0, 1))
                Add(bkSubEnd);
            else
                Add(bkGOTOIF, {{"condition", Condition()}, {"label", Pick<const char*>({"", "L1"})}});
            break;
        default:
            // Choice 17 always adds the same fixed LED block.
            Add(bkLED, {{"led", "7"}});
            break;
        }
    }

    std::mt19937 m_random;
    std::vector<BlockData> m_out;
};

// Forty seeds of at least 60 blocks each. Every block must come back with the same kind and node
// text, and generating from the import must reproduce the text. On a refusal the text and the
// refusal message are printed.
TEST(ProgramImport, FlowchartsComeBackFromTheirText)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const std::vector<BlockData> flowchart = FlowchartMaker(seed).Make(60);
        const std::string text = Text(flowchart);
        const ProgramImport imported = ImportProgram(text);
        ASSERT_TRUE(imported.Ok()) << text << RefusalMessage(imported.refusals);
        ASSERT_EQ(imported.blocks.size(), flowchart.size()) << "seed " << seed << "\n" << Describe(imported.blocks);
        for (size_t i = 0; i < flowchart.size(); ++i) {
            EXPECT_EQ(imported.blocks[i].kindCode, flowchart[i].kindCode) << "seed " << seed << " block " << i;
            EXPECT_EQ(imported.blocks[i].nodeText, flowchart[i].nodeText) << "seed " << seed << " block " << i;
        }
        EXPECT_EQ(Text(imported.blocks), text) << "seed " << seed;
    }
}

// Texts the generator makes from blocks a file may hold: values no dialog
// writes, blanks kept as character references, comments and bytes of every
// kind. Importing and generating again gives each text byte for byte.
TEST(ProgramImport, GeneratedTextsComeBackByteForByte)
{
    const std::vector<std::vector<BlockData>> flowcharts = {
        {DialogBlock(bkZhiXing, {{"mode", "2"}, {"wait", "0020"}}), DialogBlock(bkZhiXing, {{"mode", "7"}})},
        {DialogBlock(bkZhuanXiang, {{"mode", "3"}, {"wait", "-5"}}), DialogBlock(bkYanShi, {{"wait", "40000"}})},
        {DialogBlock(bkQiDongDJ, {{"motorL", "0"}, {"motorR", "0"}}), DialogBlock(bkTingZhiDJ, {{"mode", "9"}})},
        {{bkBiaoDaShi, testing::NodeText(20, {{"command", "a&#x20;&#x20;=&#x20;&#x20;1"}})},
         {bkBiaoDaShi, testing::NodeText(20, {{"command", "a=1&#x09;"}})},
         {bkBiaoDaShi, testing::NodeText(20, {{"command", "/* x;"}})},
         {bkBiaoDaShi, testing::NodeText(20, {{"command", "a=&#x01;2"}})}},
        {DialogBlock(bkBiaoDaShi, {{"command", "fd(20)"}}), DialogBlock(bkBiaoDaShi, {{"command", "key(3)"}}),
         DialogBlock(bkFaYin, {{"content", "11"}})},
        {DialogBlock(bkLoopBegin, {{"times", "a < 3 && b"}}),
         DialogBlock(bkBiaoDaShi, {{"command", Gbk(u8"a=1; /* 加一")}}), DialogBlock(bkLoopEnd)},
        {DialogBlock(bkSubBegin, {{"sub", EscapeSubName(Gbk(u8"子程序 <一>"))}}), DialogBlock(bkSubEnd),
         DialogBlock(bkGOSUB, {{"sub", ""}}), DialogBlock(bkSubBegin, {{"sub", ""}}),
         DialogBlock(bkGOTOIF, {{"condition", "a>1"}, {"label", Gbk(u8"标签")}}), DialogBlock(bkGOTOIF)},
        {DialogBlock(bkWhileBegin, {{"condition", "a<5 "}}), DialogBlock(bkWhileEnd),
         DialogBlock(bkIfBegin, {{"condition", "(a)"}}), DialogBlock(bkIfElseIf, {{"condition", "b"}}),
         DialogBlock(bkIfElse), DialogBlock(bkIfEnd)},
        {DialogBlock(bkDIN, {{"index", "9"}}), DialogBlock(bkAIN, {{"var", "2"}, {"index", "7"}}),
         DialogBlock(bkPORTIN, {{"var", "0"}, {"port", "3"}}), DialogBlock(bkVOICEX, {{"index", "500"}})},
        {DialogBlock(bkFaYin, {{"key", "9"}, {"keycmd", "-1"}, {"content", "ZZ"}}),
         DialogBlock(bkServo, {{"data1", "20"}, {"speed", "0"}}), DialogBlock(bkLED, {{"led", "8"}})},
    };
    // Here the blocks themselves need not match. A value such as a wait of "0020" may come back as
    // another kind, as long as generating again gives the same bytes.
    for (const std::vector<BlockData>& flowchart : flowcharts) {
        const std::string text = Text(flowchart);
        const ProgramImport imported = ImportProgram(text);
        ASSERT_TRUE(imported.Ok()) << text << RefusalMessage(imported.refusals);
        EXPECT_EQ(Text(imported.blocks), text) << Describe(imported.blocks);
        // Every imported node text must also parse as a CtrlNode.
        for (const BlockData& block : imported.blocks)
            EXPECT_TRUE(ParseCtrlNode(block.nodeText)) << block.nodeText;
    }
}

// A kind code and the parameter values to pass to DialogBlock. Parameters not named stay at their
// defaults.
struct Expected {
    int32_t code;
    std::vector<std::pair<std::string, std::string>> values; // as the dialog stores them
};

// One hand-written program body and the blocks its import must give, in order.
struct HandWritten {
    const char* name;
    std::vector<std::string> body; // between "start" and "end", UTF-8
    std::vector<Expected> blocks;
};

// What kind each line becomes, and where text that no kind generates goes.
TEST(ProgramImport, HandWrittenTextsBecomeBlocks)
{
    // Worked cases follow. "key(3);" followed by a play line becomes one FaYin, so 20 lines give
    // 19 blocks. "a=pind();" becomes PORTIN with var 0 and port 3. A value that is not a plain
    // literal, such as fd(a), wait(0020) or motor(+5,3), becomes an expression block. Trailing
    // semicolons and blanks are dropped from the command. A lone key(1) is an expression. A
    // comment after an if head becomes its own expression block. Blank lines are skipped.
    const std::vector<HandWritten> cases = {
        {"one statement per kind",
         {"fd(20);",         "fdx();",
          "rt(5);",          "stx();",
          "motor(-5,3);",    "motor(0,0);",
          "wait(100);",      "key(3);",
          "play(\"1122\");", "play(\"\");",
          "led(5);",         "ddrc(255);",
          "portb(1);",       "servoe(1,2,3,4,5,2);",
          "voicex(12);",     "a=pind();",
          "b=pc4();",        "c=mic();",
          "d=pcx();",        "z=adc7();"},
         {{bkZhiXing, {{"mode", "2"}, {"wait", "20"}}},
          {bkZhiXing, {{"mode", "0"}}},
          {bkZhuanXiang, {{"mode", "3"}, {"wait", "5"}}},
          {bkTingZhiDJ, {{"mode", "0"}}},
          {bkQiDongDJ, {{"motorL", "-5"}, {"motorR", "3"}}},
          {bkTingZhiDJ, {{"mode", "1"}}},
          {bkYanShi, {{"wait", "100"}}},
          {bkFaYin, {{"key", "3"}, {"keycmd", "-1"}, {"content", "1122"}}},
          {bkFaYin, {}},
          {bkLED, {{"led", "5"}}},
          {bkPORTDDR, {{"ddr", "2"}, {"data", "255"}}},
          {bkPORTOUT, {{"port", "1"}, {"data", "1"}}},
          {bkServo, {{"data1", "1"}, {"data2", "2"}, {"data3", "3"}, {"data4", "4"}, {"data5", "5"}, {"speed", "2"}}},
          {bkVOICEX, {{"index", "12"}}},
          {bkPORTIN, {{"var", "0"}, {"port", "3"}}},
          {bkDIN, {{"var", "1"}, {"index", "4"}}},
          {bkDIN, {{"var", "2"}, {"index", "5"}}},
          {bkDIN, {{"var", "3"}, {"index", "6"}}},
          {bkAIN, {{"var", "25"}, {"index", "7"}}}}},
        {"brace groups",
         {"loop(3)", "{", "lim_loop", "{", "}", "}", "while(a<5)", "{", "}", "if(a)", "{", "}", "else if(b>2)", "{",
          "}", "else", "{", "}"},
         {{bkLoopBegin, {{"times", "3"}}},
          {bkLimLoopBegin, {}},
          {bkLimLoopEnd, {}},
          {bkLoopEnd, {}},
          {bkWhileBegin, {{"condition", "a<5"}}},
          {bkWhileEnd, {}},
          {bkIfBegin, {{"condition", "a"}}},
          {bkIfElseIf, {{"condition", "b>2"}}},
          {bkIfElse, {}},
          {bkIfEnd, {}}}},
        {"statements no kind generates",
         {"a=b+1;", "fd(a);", "wait(0020);", "motor(+5,3);", "a=1;b=2;  ", ";", "key(1);", "c=adc3()+1;"},
         {{bkBiaoDaShi, {{"command", "a=b+1"}}},
          {bkBiaoDaShi, {{"command", "fd(a)"}}},
          {bkBiaoDaShi, {{"command", "wait(0020)"}}},
          {bkBiaoDaShi, {{"command", "motor(+5,3)"}}},
          {bkBiaoDaShi, {{"command", "a=1;b=2"}}},
          {bkBiaoDaShi, {}},
          {bkBiaoDaShi, {{"command", "key(1)"}}},
          {bkBiaoDaShi, {{"command", "c=adc3()+1"}}}}},
        {"indented lines, comments and blank lines",
         {"  fd(20);", "", "\tif(a<5)   /* check", "  {", "    a=a+1; /* count", "  }", "/* sub: main", "/* RETURN",
          "/* GOSUB sub: main", "/* IF a THEN label: x", "/* hello"},
         {{bkZhiXing, {{"mode", "2"}, {"wait", "20"}}},
          {bkIfBegin, {{"condition", "a<5"}}},
          {bkBiaoDaShi, {{"command", "/* check"}}},
          {bkBiaoDaShi, {{"command", "a=a+1; /* count"}}},
          {bkIfEnd, {}},
          {bkSubBegin, {{"sub", "main"}}},
          {bkSubEnd, {}},
          {bkGOSUB, {{"sub", "main"}}},
          {bkGOTOIF, {{"condition", "a"}, {"label", "x"}}},
          {bkBiaoDaShi, {{"command", "/* hello"}}}}},
        {"values out of range are kept, a key and its play across a blank line",
         {"fd(40000);", "wait(40000);", "led(9);", "key(8);", "", "play(\"1122\");"},
         {{bkBiaoDaShi, {{"command", "fd(40000)"}}},
          {bkBiaoDaShi, {{"command", "wait(40000)"}}},
          {bkLED, {{"led", "9"}}},
          {bkFaYin, {{"key", "8"}, {"keycmd", "-1"}, {"content", "1122"}}}}},
    };
    // Each body is framed by "qzrobot", "start" and "end", GBK-encoded and joined with CR LF. The
    // expected blocks come from DialogBlock, so both sides are formatted alike.
    for (const HandWritten& c : cases) {
        std::vector<std::string> lines = {"qzrobot", "start"};
        for (const std::string& line : c.body)
            lines.push_back(Gbk(line.c_str()));
        lines.push_back("end");
        const ProgramImport imported = ImportProgram(CrLfLines(lines));
        ASSERT_TRUE(imported.Ok()) << c.name << "\n" << RefusalMessage(imported.refusals);
        ASSERT_EQ(imported.blocks.size(), c.blocks.size()) << c.name << "\n" << Describe(imported.blocks);
        for (size_t i = 0; i < c.blocks.size(); ++i) {
            const BlockData expected = DialogBlock(c.blocks[i].code, c.blocks[i].values);
            EXPECT_EQ(imported.blocks[i].kindCode, expected.kindCode) << c.name << " block " << i;
            EXPECT_EQ(imported.blocks[i].nodeText, expected.nodeText) << c.name << " block " << i;
        }
    }
}

struct Refused {
    const char* name;
    std::string text;
    int line;
    int column;
};

TEST(ProgramImport, BrokenTextsAreRefusedWithTheirFindings)
{
    const std::vector<Refused> cases = {
        {"stray brace", "qzrobot\r\nstart\r\nfd(20);\r\n}\r\nend\r\n", 4, 1},
        {"head without its brace", "qzrobot\r\nstart\r\nloop(3)\r\nfd(20);\r\nend\r\n", 3, 1},
        {"syntax error", "qzrobot\r\nstart\r\nfd(20;\r\nend\r\n", 3, 6},
        {"unknown statement", "qzrobot\r\nstart\r\nfoo();\r\nend\r\n", 3, 1},
        {"else without if", "qzrobot\r\nstart\r\nelse\r\n{\r\n}\r\nend\r\n", 3, 1},
        {"missing end", "qzrobot\r\nstart\r\nfd(20);\r\n", 3, 1},
        {"no frame", "fd(20);\r\n", 1, 1},
        {"statements after end", "qzrobot\r\nstart\r\nend\r\nfd(20);\r\n", 4, 1},
        {"binary garbage", std::string("qzrobot\r\nstart\r\n\x01\xff\xfe\x80", 20) + "\r\nend\r\n", 3, 2},
    };
    for (const Refused& c : cases) {
        const ProgramImport imported = ImportProgram(c.text);
        EXPECT_FALSE(imported.Ok()) << c.name;
        // A refused import gives no blocks at all, not the ones read before the error.
        EXPECT_TRUE(imported.blocks.empty()) << c.name;
        ASSERT_FALSE(imported.refusals.empty()) << c.name;
        EXPECT_EQ(imported.refusals.front().line, c.line) << c.name;
        EXPECT_EQ(imported.refusals.front().column, c.column) << c.name;
        // The message must name the refused line in its GBK form, the line number between the two
        // GBK pieces.
        EXPECT_NE(RefusalMessage(imported.refusals).find(Gbk(u8"第") + std::to_string(c.line) + Gbk(u8"行")),
                  std::string::npos)
            << c.name;
    }
}

// A freshly inserted if, else-if, loop or conditional loop has no condition or
// count yet; the generator writes "if()" and the like, and the import takes
// each back as it is, the checker's error carried over as a warning.
TEST(ProgramImport, EmptyConditionsComeBackAsTheyWereWithAWarning)
{
    const std::vector<std::vector<BlockData>> flowcharts = {
        {DialogBlock(bkIfBegin), DialogBlock(bkIfEnd)},
        {DialogBlock(bkIfBegin, {{"condition", "a>1"}}), DialogBlock(bkIfElseIf), DialogBlock(bkIfEnd)},
        {DialogBlock(bkLoopBegin), DialogBlock(bkZhiXing), DialogBlock(bkLoopEnd)},
        {DialogBlock(bkWhileBegin), DialogBlock(bkWhileEnd)},
        {DialogBlock(bkWhileBegin), DialogBlock(bkLoopBegin), DialogBlock(bkLoopEnd), DialogBlock(bkWhileEnd)},
    };
    for (const std::vector<BlockData>& flowchart : flowcharts) {
        const std::string text = Text(flowchart);
        const ProgramImport imported = ImportProgram(text);
        ASSERT_TRUE(imported.Ok()) << text << RefusalMessage(imported.refusals);
        // Compared through Describe because the empty value comes back as the default node.
        EXPECT_EQ(Describe(imported.blocks), Describe(flowchart)) << text;
        EXPECT_EQ(Text(imported.blocks), text);
        // Only the last flowchart has four blocks, and it holds two empty heads, WhileBegin and
        // LoopBegin, so it expects two warnings. Every other flowchart expects one.
        const size_t empty = flowchart.size() == 4 ? 2 : 1;
        ASSERT_EQ(imported.warnings.size(), empty) << text;
        for (const lang::Finding& warning : imported.warnings)
            EXPECT_EQ(warning.severity, lang::Severity::Warning) << text;
    }
    // Anything more on such a line is no generated head and stays refused.
    for (const char* head : {"if() x", "loop()x", "while(", "if()  /* c", "if(())"}) {
        const ProgramImport imported = ImportProgram(CrLfLines({"qzrobot", "start", head, "{", "}", "end"}));
        EXPECT_FALSE(imported.Ok()) << head;
        EXPECT_TRUE(imported.blocks.empty()) << head;
    }
}

TEST(ProgramImport, DeepNestingImportsWithoutRecursion)
{
    // 100000 nested lim_loop groups around one fd(1).
    constexpr int kDepth = 100000;
    std::string text = "qzrobot\r\nstart\r\n";
    for (int i = 0; i < kDepth; ++i)
        text += "lim_loop\r\n{\r\n";
    text += "fd(1);\r\n";
    for (int i = 0; i < kDepth; ++i)
        text += "}\r\n";
    text += "end\r\n";
    const ProgramImport imported = ImportProgram(text);
    ASSERT_TRUE(imported.Ok());
    // 2 × 100000 + 1 = 200001 blocks, with fd(1) at index 100000 as ZhiXing. Generating from them
    // must give the same text back.
    ASSERT_EQ(imported.blocks.size(), 2u * kDepth + 1);
    EXPECT_EQ(imported.blocks.front().kindCode, bkLimLoopBegin);
    EXPECT_EQ(imported.blocks[kDepth].kindCode, bkZhiXing);
    EXPECT_EQ(imported.blocks.back().kindCode, bkLimLoopEnd);
    EXPECT_EQ(Text(imported.blocks), text);
}

TEST(ProgramImport, ALongLineBecomesOneExpressionBlock)
{
    // "a=1" grows by "+1" until it reaches 1 << 20 = 1048576 bytes. 3 + 2 × 524287 gives 1048577.
    std::string expression = "a=1";
    while (expression.size() < (1u << 20))
        expression += "+1";
    const std::string text = "qzrobot\r\nstart\r\n" + expression + ";\r\nend\r\n";
    const ProgramImport imported = ImportProgram(text);
    ASSERT_TRUE(imported.Ok());
    ASSERT_EQ(imported.blocks.size(), 1u);
    EXPECT_EQ(imported.blocks[0].kindCode, bkBiaoDaShi);
    EXPECT_EQ(Text(imported.blocks), text);
}

TEST(ProgramImport, NulBytesAreDroppedLikeBlanks)
{
    // The NUL after the semicolon is dropped, and the line imports exactly as fd(20); alone would:
    // ZhiXing with mode 2 and wait 20.
    const ProgramImport imported = ImportProgram(std::string("qzrobot\r\nstart\r\nfd(20);") + '\0' + "\r\nend\r\n");
    ASSERT_TRUE(imported.Ok());
    ASSERT_EQ(imported.blocks.size(), 1u);
    EXPECT_EQ(imported.blocks[0].nodeText, DialogBlock(bkZhiXing, {{"mode", "2"}, {"wait", "20"}}).nodeText);
}

// NUL and the other control bytes are blanks to the import exactly as to the
// checker: whatever the checker calls an error of words, the import refuses.
TEST(ProgramImport, ControlBytesFollowTheCheckersRule)
{
    const std::string cases[] = {
        std::string("le") + '\0' + "d(1);", std::string("le") + '\x01' + "d(1);",
        std::string("fd") + '\0' + "(20);", std::string("led(1)") + '\0' + ";",
        std::string("\x1b[31mled(1);"),     std::string("a=1") + '\0' + '\0' + "+2;",
    };
    for (const std::string& line : cases) {
        const std::string text = "qzrobot\r\nstart\r\n" + line + "\r\nend\r\n";
        SCOPED_TRACE(::testing::PrintToString(line));
        const lang::Program checked = lang::ParseProgram(text);
        bool checkerRefuses = false;
        // Value findings do not count, since the import keeps values out of range (see the led(9)
        // case). Only errors of other kinds must make it refuse.
        for (const lang::Finding& f : checked.findings)
            checkerRefuses =
                checkerRefuses || (f.severity == lang::Severity::Error && f.kind != lang::FindingKind::Value);
        const ProgramImport imported = ImportProgram(text);
        EXPECT_EQ(imported.Ok(), !checkerRefuses);
    }
    // The case that was found: a NUL inside a word never joins it up.
    EXPECT_FALSE(ImportProgram(std::string("qzrobot\r\nstart\r\nle") + '\0' + "d(1);\r\nend\r\n").Ok());
}

// One stated limit for program texts: the checker and the import refuse a
// longer one with the same message, at once and without its memory.
TEST(ProgramImport, ProgramsOverTheLimitAreRefusedByCheckAndImport)
{
    // The semicolons alone fill kMaxProgramBytes, and the frame lines put the text over the limit.
    const std::string text = "qzrobot\r\nstart\r\n" + std::string(lang::kMaxProgramBytes, ';') + "\r\nend\r\n";
    const lang::Program checked = lang::ParseProgram(text);
    // The checker reports a single error and keeps no statements.
    ASSERT_EQ(checked.ErrorCount(), 1);
    EXPECT_TRUE(checked.statements.empty());
    const ProgramImport imported = ImportProgram(text);
    ASSERT_FALSE(imported.Ok());
    ASSERT_EQ(imported.refusals.size(), 1u);
    // The import's only refusal carries the checker's message word for word.
    EXPECT_EQ(imported.refusals[0].message, checked.findings[0].message);
    EXPECT_NE(FromGbk(checked.findings[0].message).indexOf(QString::fromUtf8(u8"超过2 MB")), -1);
}

} // namespace
} // namespace talvex
