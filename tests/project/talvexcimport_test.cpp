/*
 * Checks talvexc import by round trip: flowcharts that cover every block kind in the catalog, with
 * typical parameter sets, are generated into program text in-process. The text is imported with
 * the tool, and gen on the imported project must give back the same text byte for byte. Another
 * test compares the tool's import output with the in-process import saved through Document, and
 * the last one checks exit codes and messages for refused text, missing files and wrong usage.
 */
#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "codegen/generator.h"
#include "codegen/programtext.h"
#include "import/importer.h"
#include "nodetext.h"
#include "project/document.h"
#include "project/filebytes.h"
#include "project/projectfile.h"
#include "text/gbk.h"
#include "toolstart.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace talvex {
namespace {

using testing::CrLfLines;
using testing::NodeText;
using testing::Params;

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Has no timeout handling: expectation failures are recorded, but the captured output is still
// returned so later checks can report it.
ToolRun Talvexc(const QStringList& args)
{
    QProcess process;
    EXPECT_TRUE(testing::StartTool(process, QStringLiteral(TALVEX_BINARY_DIR "/tools/talvexc"), args));
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// Converts to GBK and escapes it as value text, so parameters hold the bytes a saved file would.
std::string Escaped(const char* utf8)
{
    return EscapeValueText(Gbk(utf8));
}

// Parameter sets the blocks' dialogs produce, a few per kind; flowchart k
// takes set k of each kind, round robin.
std::map<int32_t, std::vector<Params>> ParamSets()
{
    std::map<int32_t, std::vector<Params>> sets;
    // Both kinds share the same four mode and wait sets.
    for (int32_t code : {bkZhiXing, bkZhuanXiang})
        sets[code] = {{{"mode", "0"}, {"wait", "0"}},
                      {{"mode", "1"}, {"wait", "5"}},
                      {{"mode", "2"}, {"wait", "20"}},
                      {{"mode", "3"}, {"wait", "32767"}}};
    sets[bkQiDongDJ] = {{{"motorL", "-255"}, {"motorR", "255"}},
                        {{"motorL", "0"}, {"motorR", "0"}},
                        {{"motorL", "100"}, {"motorR", "-7"}}};
    sets[bkTingZhiDJ] = {{{"mode", "0"}}, {{"mode", "1"}}};
    sets[bkYanShi] = {{{"wait", "0"}}, {{"wait", "150"}}, {{"wait", "32767"}}};
    sets[bkFaYin] = {{{"key", "0"}, {"keycmd", "0"}, {"content", "18F8"}},
                     {{"key", "7"}, {"keycmd", "-1"}, {"content", "01122334455667788192A3B4C5D6E7F8"}},
                     {{"key", "3"}, {"keycmd", "-1"}, {"content", ""}}};
    sets[bkLoopBegin] = {{{"times", "3"}}, {{"times", Escaped("a*2+1")}}, {{"times", "0"}}};
    sets[bkGOTOIF] = {{{"condition", Escaped("a<5")}, {"label", Escaped("标签")}}};
    sets[bkLED] = {{{"led", "0"}}, {{"led", "5"}}, {{"led", "7"}}};
    for (int32_t code : {bkPORTDDR, bkPORTOUT}) {
        const char* port = code == bkPORTDDR ? "ddr" : "port";
        sets[code] = {{{port, "0"}, {"data", "0"}}, {{port, "2"}, {"data", "255"}}, {{port, "3"}, {"data", "17"}}};
    }
    sets[bkPORTIN] = {{{"var", "0"}, {"port", "0"}}, {{"var", "25"}, {"port", "3"}}};
    sets[bkServo] = {
        {{"data1", "0"}, {"data2", "9"}, {"data3", "18"}, {"data4", "1"}, {"data5", "2"}, {"speed", "1"}},
        {{"data1", "18"}, {"data2", "18"}, {"data3", "0"}, {"data4", "9"}, {"data5", "9"}, {"speed", "5"}}};
    sets[bkBiaoDaShi] = {{{"command", Escaped("a=a+1")}},
                         {{"command", Escaped("z=(a-b)*-3%7")}},
                         {{"command", ""}},
                         {{"command", Escaped("fd(20)")}}};
    sets[bkDIN] = {{{"var", "0"}, {"index", "0"}}, {{"var", "12"}, {"index", "6"}}};
    sets[bkAIN] = {{{"var", "25"}, {"index", "7"}}, {{"var", "1"}, {"index", "0"}}};
    for (int32_t code : {bkSubBegin, bkGOSUB})
        sets[code] = {{{"sub", EscapeSubName("main")}}, {{"sub", EscapeSubName(Gbk(u8"子程序"))}}};
    for (int32_t code : {bkWhileBegin, bkIfBegin, bkIfElseIf})
        sets[code] = {{{"condition", Escaped("a>3 && b<2")}},
                      {{"condition", "1"}},
                      {{"condition", Escaped("!(pc0()==1) || adc7()>=1023")}}};
    sets[bkVOICEX] = {{{"index", "0"}}, {{"index", "127"}}, {{"index", "42"}}};
    return sets;
}

// A block's kind code and its canonical node text.
struct Block {
    int32_t code;
    std::string node;
};

// The blocks a kind needs around it to form a well-nested program.
std::vector<Block> InContext(const Block& block)
{
    // The if head an ElseIf needs, with a plain condition.
    const Block ifHead{bkIfBegin, NodeText(bkIfBegin - kBlockKindBase, {{"condition", "a"}})};
    const Block ifEnd{bkIfEnd, NodeText(bkIfEnd - kBlockKindBase, {})};
    auto plain = [](int32_t code) { return Block{code, NodeText(code - kBlockKindBase, {})}; };
    switch (block.code) {
    case bkLoopBegin:
        return {block, plain(bkLoopEnd)};
    case bkLimLoopBegin:
        return {block, plain(bkLimLoopEnd)};
    case bkWhileBegin:
        return {block, plain(bkWhileEnd)};
    case bkIfBegin:
        return {block, ifEnd};
    // An ElseIf is only valid between an if head and an else and end.
    case bkIfElseIf:
        return {ifHead, block, plain(bkIfElse), ifEnd};
    case bkLoopEnd:
    case bkLimLoopEnd:
    case bkWhileEnd:
    case bkIfElse:
    case bkIfEnd:
        // Closers are dropped here because the catalog walk also visits them; emitting them on
        // their own would leave unmatched ends.
        return {}; // made by their heads
    default:
        return {block};
    }
}

// Flowchart k: every kind, starting at a different one each time, with
// parameter set k; odd ones wrapped in a loop or an if chain.
std::vector<Block> Flowchart(int k)
{
    const auto sets = ParamSets();
    std::vector<int32_t> codes;
    for (const BlockInfo& info : BlockCatalog())
        if (info.isBlock)
            codes.push_back(info.code);
    std::vector<Block> blocks;
    for (size_t i = 0; i < codes.size(); ++i) {
        // The start rotates by 7 per flowchart; with 30 kinds, k = 2 starts at codes[14] and wraps
        // around.
        const int32_t code = codes[(i + static_cast<size_t>(k) * 7) % codes.size()];
        Params params;
        if (auto it = sets.find(code); it != sets.end())
            params = it->second[static_cast<size_t>(k) % it->second.size()];
        for (Block& b : InContext({code, NodeText(code - kBlockKindBase, params)}))
            blocks.push_back(std::move(b));
    }
    // k = 1 and 5 wrap the whole flowchart in a lim_loop, and k = 3 in a while with condition a<9.
    if (k % 2 == 1) {
        const int32_t head = k % 4 == 1 ? bkLimLoopBegin : bkWhileBegin;
        const Params condition = head == bkWhileBegin ? Params{{"condition", Escaped("a<9")}} : Params{};
        blocks.insert(blocks.begin(), Block{head, NodeText(head - kBlockKindBase, condition)});
        // The closer's code is taken as head + 1.
        blocks.push_back({head + 1, NodeText(head + 1 - kBlockKindBase, {})});
    }
    return blocks;
}

// The program text file the editor saves after generating the flowchart.
std::string ProgramTextOf(const std::vector<Block>& blocks)
{
    std::vector<BlockRecord> records;
    for (const Block& block : blocks)
        records.push_back({{block.code, block.node}});
    std::vector<std::string> lines;
    // EXPECT, not ASSERT, so a failed generation is reported and the text is still returned.
    const Status status = GenerateProgram(records, lines);
    EXPECT_TRUE(status) << status.Message();
    // Passed through the same view and file-byte conversion as gen output, so it can be compared
    // with gen byte for byte.
    return ViewTextToFileBytes(GeneratedTextToView(JoinProgramLines(lines)));
}

class TalvexcImport : public ::testing::Test {
  protected:
    QString File(const QString& name, const std::string& bytes)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(WriteWholeFile(path, bytes));
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(TalvexcImport, GeneratingTheImportedProjectGivesTheProgramBackByteForByte)
{
    // k = 0 to 5 covers unwrapped, lim_loop and while wrappings, together with each rotation and
    // parameter set.
    for (int k = 0; k < 6; ++k) {
        const std::string text = ProgramTextOf(Flowchart(k));
        const QString program = File(QStringLiteral("program%1.txt").arg(k), text);
        const ToolRun imported = Talvexc({QStringLiteral("import"), program});
        ASSERT_EQ(imported.exitCode, 0) << k << ": " << imported.err << text;
        EXPECT_EQ(imported.err, "");
        // The import output is saved as a project and fed back to gen.
        const QString project = File(QStringLiteral("program%1.lcc").arg(k), imported.out);
        const ToolRun generated = Talvexc({QStringLiteral("gen"), project});
        ASSERT_EQ(generated.exitCode, 0) << k << ": " << generated.err;
        EXPECT_EQ(generated.out, text) << k;
    }
}

TEST_F(TalvexcImport, PrintsWhatTheEditorSavesAfterTheSameImport)
{
    const std::string text = ProgramTextOf(Flowchart(3));
    const ToolRun run = Talvexc({QStringLiteral("import"), File(QStringLiteral("p.txt"), text)});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The reference: imports in-process, copies each block's kind code and node text into a new
    // Document's flowchart, and serialises it.
    const ProgramImport imported = ImportProgram(text);
    ASSERT_TRUE(imported.Ok());
    std::vector<BlockData> blocks;
    for (const BlockData& block : imported.blocks)
        blocks.push_back({block.kindCode, block.nodeText});
    Document document;
    document.NewFlowchart();
    document.ReplaceFlowchart(blocks, {});
    XmlElement saved;
    ASSERT_TRUE(BuildProjectDocument(document.Flows(), saved));
    EXPECT_EQ(run.out, SerialiseProject(saved));
}

TEST_F(TalvexcImport, RefusedTextAndUnreadableFilesExitOneAndWrongUsageTwo)
{
    const QString refused =
        File(QStringLiteral("bad.txt"), CrLfLines({"qzrobot", "start", "jump(3);", "loop(2)", "{", "end"}));
    const ToolRun refusal = Talvexc({QStringLiteral("import"), refused});
    EXPECT_EQ(refusal.exitCode, 1);
    EXPECT_EQ(refusal.out, "");
    EXPECT_EQ(refusal.err.rfind(refused.toStdString() + ":3:1: 错误: ", 0), 0u) << refusal.err;
    // One line per refusal, each naming the file.
    size_t lines = 0;
    for (size_t at = 0; (at = refusal.err.find('\n', at)) != std::string::npos; ++at)
        ++lines;
    const ProgramImport expected = ImportProgram(CrLfLines({"qzrobot", "start", "jump(3);", "loop(2)", "{", "end"}));
    EXPECT_EQ(lines, expected.refusals.size());
    EXPECT_GE(lines, 2u);

    const ToolRun missing = Talvexc({QStringLiteral("import"), m_dir.filePath(QStringLiteral("none.txt"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("none.txt"), std::string::npos) << missing.err;

    const QString good = File(QStringLiteral("good.txt"), CrLfLines({"qzrobot", "start", "end"}));
    // Missing or extra file arguments, --out without a value, and an empty path are all usage
    // errors with exit 2.
    const QStringList wrong[] = {
        {QStringLiteral("import")},
        {QStringLiteral("import"), good, good},
        {QStringLiteral("import"), QStringLiteral("--out")},
        {QStringLiteral("import"), QString()},
    };
    for (const QStringList& args : wrong) {
        const ToolRun run = Talvexc(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(u8"用法：talvexc"), std::string::npos);
    }

    // The help must list the import command.
    const ToolRun help = Talvexc({QStringLiteral("--help")});
    EXPECT_NE(help.out.find("import FILE.txt"), std::string::npos);
}

} // namespace
} // namespace talvex
