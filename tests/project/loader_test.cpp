/*
 * Tests how project records become flowchart blocks and how those blocks are written back. The
 * LoaderTest fixture owns a CanvasModel and a FlowList drawn on it, and the FlowList starts as a
 * freshly built flowchart. Load parses bytes with ReadXmlText and hands the document to
 * RebuildFlowchart. Saved goes back through BuildProjectDocument and SerialiseProject, so a loaded
 * file can be compared byte for byte with what it saves. Other tests check skipped records,
 * captions and heights, column layout and repaint counts. They also check that LoadProjectInto,
 * ReadProjectToOpen, EveryRecordReadsBack and BlocksDocument agree with reading the whole
 * document, and that a failure leaves the flowchart as it was.
 */
#include "project/loader.h"

#include "catalog/catalog.h"
#include "diagram/canvas.h"
#include "diagram/flowlist.h"
#include "nodetext.h"
#include "project/filebytes.h"
#include "project/projectfile.h"
#include "text/gbk.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace talvex {
namespace {

using testing::CrLfLines;
using testing::NodeText;

// Every canonical project begins with this line; Project and the empty-root test put it in front
// so that saved bytes can equal loaded ones.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";

// Observer that only counts CanvasChanged calls, so a test can measure how many repaints one load
// causes; scroll requests are ignored.
class CountingView : public CanvasObserver {
  public:
    void CanvasChanged() override { ++changes; }
    void CanvasScrollIntoView(const FcRect&) override {}
    int changes = 0;
};

class LoaderTest : public ::testing::Test {
  protected:
    // Each test starts from a freshly built flowchart; tests that reset it call ClearFlowchart and
    // then BuildNewFlowchart, in that order.
    LoaderTest() { m_flowchart.BuildNewFlowchart(); }

    // ASSERT_TRUE inside a void helper returns only from Load, so on a parse failure the flowchart
    // is left untouched and the calling test goes on to its own checks; phrases is the list voice
    // captions are looked up in.
    void Load(const std::string& fileBytes, const std::vector<std::string>& phrases = {})
    {
        Result<XmlElement> document = ReadXmlText(fileBytes);
        ASSERT_TRUE(document) << document.Message();
        RebuildFlowchart(m_flowchart, *document, phrases);
    }

    // EXPECT rather than ASSERT because the helper returns a value; on a failed build it still
    // serialises whatever the document holds, and the test fails through the recorded expectation.
    std::string Saved()
    {
        XmlElement document;
        const Status status = BuildProjectDocument(m_flowchart, document);
        EXPECT_TRUE(status) << status.Message();
        return SerialiseProject(document);
    }

    // Block kinds in canvas order, for comparison with the bk constants; objects that are not
    // blocks are not listed.
    std::vector<int32_t> Kinds() const
    {
        std::vector<int32_t> kinds;
        for (const FcObject* object : m_flowchart.BlockObjects())
            kinds.push_back(m_flowchart.KindOf(object));
        return kinds;
    }

    // at() throws on an index past the last block, so a test that expects too many blocks fails
    // instead of reading out of range.
    FcObject* Block(size_t index) const { return m_flowchart.BlockObjects().at(index); }

    CanvasModel m_canvas;
    // Declared after m_canvas because it is built on it, and members are initialised in
    // declaration order.
    FlowList m_flowchart{m_canvas};
};

// A project of records, each given as the CtrlNode element's lines.
std::string Project(const std::vector<std::vector<std::string>>& records)
{
    // Builds the canonical saved layout: records are indented by two spaces, their node lines by
    // four, and CrLfLines joins the lines with CRLF. For example, one record {"<CtrlNode
    // type=\"10\"/>"} gives the declaration, "<TALVEX>", "  <record>", "    <CtrlNode
    // type=\"10\"/>", "  </record>" and "</TALVEX>".
    std::vector<std::string> lines = {kDeclaration, "<TALVEX>"};
    for (const auto& record : records) {
        lines.push_back("  <record>");
        for (const std::string& line : record)
            lines.push_back("    " + line);
        lines.push_back("  </record>");
    }
    lines.push_back("</TALVEX>");
    return CrLfLines(lines);
}

TEST_F(LoaderTest, LoadThenSaveGivesTheSameBytes)
{
    // The records cover escaped entities, GBK text, an empty self-closed child, a self-closed
    // node, an unknown child element and an extra attribute.
    const std::string file = Project({
        {"<CtrlNode type=\"1\">", "  <mode>2</mode>", "  <wait>20</wait>", "</CtrlNode>"},
        {"<CtrlNode type=\"28\">", "  <condition>a&lt;5 &amp;&amp; b&gt;2</condition>", "</CtrlNode>"},
        {"<CtrlNode type=\"23\">", "  <sub>" + Gbk(u8"前进") + "&amp;</sub>", "</CtrlNode>"},
        {"<CtrlNode type=\"6\">", "  <key>0</key>", "  <keycmd>0</keycmd>", "  <content/>", "</CtrlNode>"},
        {"<CtrlNode type=\"10\"/>"},
        {"<CtrlNode type=\"7\">", "  <anything>1</anything>", "</CtrlNode>"},
        {"<CtrlNode type=\"32\" extra=\"x\">", "  <index>0</index>", "</CtrlNode>"},
    });
    Load(file);
    EXPECT_EQ(Kinds(),
              (std::vector<int32_t>{bkZhiXing, bkIfBegin, bkSubBegin, bkFaYin, bkLoopEnd, bkHongWai, bkVOICEX}));
    // Equal bytes show that stored values keep their escapes (&lt; is not decoded and re-encoded)
    // and that unknown children and attributes survive the round trip.
    EXPECT_EQ(Saved(), file);
}

TEST_F(LoaderTest, ReadingVariationsLoadTheSame)
{
    const std::string canonical = Project({
        {"<CtrlNode type=\"1\">", "  <mode>3</mode>", "  <wait>9</wait>", "</CtrlNode>"},
        {"<CtrlNode type=\"20\">", "  <command>a = b</command>", "</CtrlNode>"},
    });
    // Differs from canonical only in reading form: a leading comment and DOCTYPE, other root and
    // record names, single-quoted attributes, tabs, LF and CRLF, a comment between records, and
    // runs of spaces inside values.
    const std::string variant = "<!-- saved elsewhere -->\n"
                                "<!DOCTYPE doc [ <!ELEMENT doc ANY> ]>\n"
                                "<doc>\t<item><CtrlNode type='1'><mode>3</mode>\n<wait>   9</wait></CtrlNode></item>\n"
                                "<!-- between -->"
                                "<entry>\r\n  <node type='20'><command>a   =  b</command></node></entry></doc>";
    Load(variant);
    std::string expected = canonical;
    // The second record's element keeps its own name.
    expected.replace(expected.find("<CtrlNode type=\"20\">"), 20, "<node type=\"20\">");
    // The search for the closing tag starts at "<node", so the first record's </CtrlNode> is left
    // alone.
    expected.replace(expected.find("</CtrlNode>", expected.find("<node")), 11, "</node>");
    // "   9" is stored as "9": the leading spaces of a value are dropped when the node text is
    // rebuilt.
    EXPECT_EQ(m_flowchart.BlockShownBy(Block(0))->data.nodeText, NodeText(1, {{"mode", "3"}, {"wait", "9"}}));
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{bkZhiXing, bkBiaoDaShi}));
    std::string saved = Saved();
    // The root and record names are written as TALVEX and record whatever the file used, and "a
    // =  b" is saved as "a = b".
    EXPECT_EQ(saved, expected);
}

// Each record between the type 5 and the type 15 names no block: an unlisted or non-numeric type,
// a missing type, an empty record, text only or a comment only. None of them adds a block.
TEST_F(LoaderTest, RecordsThatNameNoBlockAreSkipped)
{
    const std::vector<std::string> delay = {"<CtrlNode type=\"5\">", "  <wait>1</wait>", "</CtrlNode>"};
    const std::vector<std::string> led = {"<CtrlNode type=\"15\">", "  <led>3</led>", "</CtrlNode>"};
    const std::string file = kDeclaration + "\r\n<TALVEX>"
                                            "<record><CtrlNode type=\"5\"><wait>1</wait></CtrlNode></record>"
                                            "<record><CtrlNode type=\"14\"/></record>"
                                            "<record><CtrlNode type=\"99\"><wait>1</wait></CtrlNode></record>"
                                            "<record><CtrlNode type=\"0\"/></record>"
                                            "<record><CtrlNode type=\"-3\"/></record>"
                                            "<record><CtrlNode type=\"33\"/></record>"
                                            "<record><CtrlNode type=\"x\"/></record>"
                                            "<record><CtrlNode><wait>1</wait></CtrlNode></record>"
                                            "<record/>"
                                            "<record>text only</record>"
                                            "<record><!-- a comment --></record>"
                                            "<record><CtrlNode type=\"15\"><led>3</led></CtrlNode></record>"
                                            "</TALVEX>";
    Load(file);
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{bkYanShi, bkLED}));
    // The saved bytes equal a fresh Project of just the two kept records, so skipped records leave
    // no trace and the layout becomes canonical.
    EXPECT_EQ(Saved(), Project({delay, led}));
}

// A record counts only when its node comes first. A comment, processing instruction, text or CDATA
// ahead of the node skips the record, while leading whitespace and a comment after the node do
// not, so only the last record is kept.
TEST_F(LoaderTest, RecordsStartingWithSomethingElseThanTheirNodeAreSkipped)
{
    const std::string delay = "<CtrlNode type=\"5\"><wait>2</wait></CtrlNode>";
    Load("<TALVEX><record><!-- a note -->" + delay + "</record><record><?robot fast?>" + delay +
         "</record><record>text" + delay + "</record><record><![CDATA[x]]>" + delay + "</record><record>\r\n  " +
         delay + "<!-- after --></record></TALVEX>");
    EXPECT_EQ(Kinds(), std::vector<int32_t>{bkYanShi});
}

TEST_F(LoaderTest, InfraredAndLightBlocks)
{
    // Type 7 has no children and stays NodeText(7, {}); type 8 keeps its level child.
    Load(Project({{"<CtrlNode type=\"7\"/>"}, {"<CtrlNode type=\"8\">", "  <level>4</level>", "</CtrlNode>"}}));
    ASSERT_EQ(Kinds(), (std::vector<int32_t>{bkHongWai, bkGuangGan}));
    EXPECT_EQ(Block(0)->Text(), Gbk(u8"红外线"));
    EXPECT_EQ(Block(1)->Text(), Gbk(u8"光感"));
    EXPECT_EQ(m_flowchart.BlockShownBy(Block(0))->data.nodeText, NodeText(7, {}));
    EXPECT_EQ(m_flowchart.BlockShownBy(Block(1))->data.nodeText, NodeText(8, {{"level", "4"}}));
}

// Voice (type 32) captions: an index inside the phrase list shows that phrase, any other index
// shows the number, and a missing index element reads as -1. With three phrases, "1" shows
// phrases[1], while "3", "5", "500" and "-1" show themselves.
TEST_F(LoaderTest, VoiceCaptionsComeFromThePhraseList)
{
    const std::vector<std::string> phrases = {Gbk(u8"你好"), Gbk(u8"前进"), Gbk(u8"再见")};
    const struct {
        const char* index; // nullptr: no "index" element
        std::string shown;
    } cases[] = {
        {"1", Gbk(u8"前进")}, {"3", "3"}, {"5", "5"}, {"500", "500"}, {"-1", "-1"}, {nullptr, "-1"},
    };
    std::vector<std::vector<std::string>> records;
    for (const auto& c : cases)
        records.push_back(c.index
                              ? std::vector<std::string>{"<CtrlNode type=\"32\">",
                                                         std::string("  <index>") + c.index + "</index>", "</CtrlNode>"}
                              : std::vector<std::string>{"<CtrlNode type=\"32\"/>"});
    Load(Project(records), phrases);
    // Checked first so that Block(i) in the loop cannot throw.
    ASSERT_EQ(m_flowchart.BlockObjects().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Block(i)->Text(), Gbk(u8"语音: ") + cases[i].shown) << i;
        // Every voice block with a caption here is 40 tall, whether it shows a phrase or a number.
        EXPECT_EQ(Block(i)->Height(), 40) << i;
    }
}

TEST_F(LoaderTest, VoiceWithAnEmptyPhraseKeepsThePaletteCaption)
{
    // Index 1 picks the empty phrase "", which does not count as a caption.
    Load(Project({{"<CtrlNode type=\"32\">", "  <index>1</index>", "</CtrlNode>"}}), {"a", "", "c"});
    EXPECT_EQ(Block(0)->Text(), Gbk(u8"语音模块"));
    // Without a caption the block keeps the ordinary height 32 instead of 40.
    EXPECT_EQ(Block(0)->Height(), 32);
}

TEST_F(LoaderTest, ExpressionAndSubroutineCaptions)
{
    // A label and an unescaped value make a 40-tall block; an empty sub or a missing command
    // leaves the bare palette caption.
    Load(Project({
        {"<CtrlNode type=\"20\">", "  <command>a&lt;5</command>", "</CtrlNode>"},
        {"<CtrlNode type=\"23\">", "  <sub/>", "</CtrlNode>"},
        {"<CtrlNode type=\"25\">", "  <sub>a&lt;b&amp;c</sub>", "</CtrlNode>"},
        {"<CtrlNode type=\"20\"/>"},
    }));
    EXPECT_EQ(Block(0)->Text(), Gbk(u8"表达式:a<5"));
    EXPECT_EQ(Block(0)->Height(), 40);
    // The node text keeps the escaped "a&lt;5", while the caption shows "a<5".
    EXPECT_EQ(m_flowchart.BlockShownBy(Block(0))->data.nodeText, NodeText(20, {{"command", "a&lt;5"}}));
    EXPECT_EQ(Block(1)->Text(), Gbk(u8"子程序开始"));
    EXPECT_EQ(Block(1)->Height(), 32);
    EXPECT_EQ(Block(2)->Text(), Gbk(u8"调用子程序:a<b&c"));
    EXPECT_EQ(Block(2)->Height(), 40);
    EXPECT_EQ(Block(3)->Text(), Gbk(u8"表达式"));
}

TEST_F(LoaderTest, SubroutineCaptionsShowTheUnescapedName)
{
    // "前" is C7 B0 in GBK.
    Load(Project({
        {"<CtrlNode type=\"23\">", "  <sub>&#xC7;&#xB0;&quot;x&lt;</sub>", "</CtrlNode>"},
        {"<CtrlNode type=\"25\">", "  <sub>" + Gbk(u8"前进") + "&amp;</sub>", "</CtrlNode>"},
    }));
    EXPECT_EQ(Block(0)->Text(), Gbk(u8"子程序开始:前\"x<"));
    EXPECT_EQ(Block(1)->Text(), Gbk(u8"调用子程序:前进&"));
}

TEST_F(LoaderTest, ColumnIsLaidOutWithTallBlocks)
{
    Load(Project({
        {"<CtrlNode type=\"20\">", "  <command>x</command>", "</CtrlNode>"},
        {"<CtrlNode type=\"5\"/>"},
    }));
    // start 16, spot 48, tall block 80, spot 120, block 152, spot 184, end 216
    EXPECT_EQ(Block(0)->Top(), 80);
    // Positions step by 32 except after the tall block, which takes 40: 16, 48, 80, then
    // 80+40=120, then 152, 184 and 216 in steps of 32.
    EXPECT_EQ(Block(1)->Top(), 152);
    EXPECT_EQ(m_flowchart.EndObject->Top(), 216);
    EXPECT_EQ(Block(1)->Left(), 70);
}

TEST_F(LoaderTest, EmptyRootGivesAnEmptyFlowchart)
{
    // This block must not survive the load: loading replaces the blocks rather than adding to
    // them.
    m_flowchart.AppendBlock(1);
    Load(kDeclaration + "\r\n<TALVEX/>\r\n");
    // Three objects with no block among them, the same count as a newly built flowchart.
    EXPECT_EQ(m_flowchart.Count(), 3);
}

TEST_F(LoaderTest, RepaintsOnceWhateverTheNumberOfBlocks)
{
    CountingView view;
    m_canvas.SetView(&view);
    // Resets the flowchart and zeroes the counter just before Load, so repaints caused by the
    // reset are not counted.
    auto changesFor = [&](int blocks) {
        m_flowchart.ClearFlowchart();
        m_flowchart.BuildNewFlowchart();
        std::vector<std::vector<std::string>> records(
            static_cast<size_t>(blocks), {"<CtrlNode type=\"20\">", "  <command>x</command>", "</CtrlNode>"});
        view.changes = 0;
        Load(Project(records));
        // No update batch may be left open after a load.
        EXPECT_FALSE(m_canvas.Updating());
        return view.changes;
    };
    const int few = changesFor(2);
    // Forty blocks must cause as many repaints as two, so block insertion is not repainted one by
    // one.
    EXPECT_EQ(changesFor(40), few);
    // Detaches the local view before it goes out of scope while the canvas still holds it.
    m_canvas.SetView(nullptr);
}

// A file that does not parse gives exactly the parser's message and keeps the type 5 block
// appended before the load.
TEST_F(LoaderTest, UnreadableFileLeavesTheFlowchartAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.lcc"));
    ASSERT_TRUE(WriteWholeFile(path, "<TALVEX><record>"));
    m_flowchart.AppendBlock(5);
    const Status status = LoadProjectInto(m_flowchart, path, {});
    ASSERT_FALSE(status);
    EXPECT_EQ(status.Message(), ReadXmlText("<TALVEX><record>").Message());
    EXPECT_EQ(Kinds(), std::vector<int32_t>{bkYanShi});
}

// The reader takes these records, but their rebuilt node texts would not read
// back as the same node; opening them used to trap the editor.
TEST_F(LoaderTest, RecordsThatCannotBeReadBackRefuseTheFile)
{
    const std::string delay = "<record><CtrlNode type=\"5\"><wait>1</wait></CtrlNode></record>";
    // refusedRecord counts every record from 1, skipped ones included: in element.lcc the refused
    // record is the third, after a type 99 record that names no block.
    const struct {
        const char* name;
        std::string records;
        int refusedRecord; // counting from 1; 0: the file loads
        size_t blocks;     // loaded when it loads, the delay last
    } cases[] = {
        {"cdata.lcc", delay + "<record><CtrlNode type=\"23\"><sub><![CDATA[a<b]]></sub></CtrlNode></record>", 2, 0},
        {"quote.lcc", "<record><CtrlNode type=\"5\" note='say \"hi\"'><wait>1</wait></CtrlNode></record>", 1, 0},
        {"element.lcc",
         delay + "<record><CtrlNode type=\"99\"/></record>" +
             "<record><CtrlNode type=\"20\"><command><![CDATA[<b/>]]></command></CtrlNode></record>",
         3, 0},
        {"skipped.lcc", "<record><CtrlNode type=\"99\"><sub><![CDATA[a<b]]></sub></CtrlNode></record>" + delay, 0, 1},
        {"harmless.lcc",
         "<record><CtrlNode type='23' note='a&gt;b'><sub><![CDATA[a&b>c]]></sub></CtrlNode></record>" + delay, 0, 2},
    };
    QTemporaryDir dir;
    // Each case starts from one type 15 block, whose saved bytes must be unchanged whenever the
    // file is refused.
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(WriteWholeFile(path, "<TALVEX>" + c.records + "</TALVEX>"));
        m_flowchart.ClearFlowchart();
        m_flowchart.BuildNewFlowchart();
        m_flowchart.AppendBlock(15);
        const std::string before = Saved();

        // Reading alone and loading must give the same verdict and, on refusal, the same message.
        const Result<XmlElement> read = ReadProjectFile(path);
        const Status loaded = LoadProjectInto(m_flowchart, path, {});
        if (c.refusedRecord == 0) {
            EXPECT_TRUE(read) << c.name << ": " << read.Message();
            EXPECT_TRUE(loaded) << c.name;
            ASSERT_EQ(Kinds().size(), c.blocks) << c.name;
            EXPECT_EQ(Kinds().back(), bkYanShi) << c.name;
            continue;
        }
        // The message must name the refused record by its number, written in GBK.
        const std::string named = Gbk(u8"第") + std::to_string(c.refusedRecord) + Gbk(u8"条记录");
        EXPECT_FALSE(read) << c.name;
        EXPECT_NE(read.Message().find(named), std::string::npos) << c.name;
        ASSERT_FALSE(loaded) << c.name;
        EXPECT_EQ(loaded.Message(), read.Message()) << c.name;
        EXPECT_EQ(Saved(), before) << c.name;
    }
}

// The check decides on the one parse of the file; it must agree with writing
// each record's node out and reading it in again.
TEST(RecordReadBackTest, AgreesWithWritingAndReadingAgain)
{
    const char* const nodes[] = {
        "<CtrlNode type=\"5\"><wait>1</wait></CtrlNode>",
        "<CtrlNode type='5' note='say \"hi\"'><wait>1</wait></CtrlNode>",
        "<CtrlNode type=\"5\" note=\"it's\"><wait>1</wait></CtrlNode>",
        "<CtrlNode type=\"20\"><command><![CDATA[a<b]]></command></CtrlNode>",
        "<CtrlNode type=\"20\"><command><![CDATA[a>b&c]]></command></CtrlNode>",
        "<CtrlNode type=\"20\"><command><![CDATA[x]]]]><![CDATA[>]]></command></CtrlNode>",
        "<CtrlNode type=\"20\"><command>  a \t\r\n  b</command></CtrlNode>",
        "<CtrlNode type=\"20\"><command>a &lt; b</command></CtrlNode>",
        "<CtrlNode type=\"20\"><deep><deeper k='\"'/></deep></CtrlNode>",
        "<CtrlNode type=\"20\"><deep><deeper><![CDATA[<]]></deeper></deep></CtrlNode>",
        "<CtrlNode type=\"20\"><deep>text<![CDATA[<]]><deeper/></deep></CtrlNode>",
        "<CtrlNode type=\"20\"><!-- c --><command>1</command></CtrlNode>",
        "<CtrlNode type=\"20\"><command><?pi <x?>1</command></CtrlNode>",
        "<CtrlNode type=\"20\" a='&quot;'><command>1</command></CtrlNode>",
        "<CtrlNode type=\"20\" a='<b>' c='\r\n'><command>x]]>y</command></CtrlNode>",
    };
    for (const char* text : nodes) {
        const Result<XmlElement> root = ReadXmlText(std::string("<TALVEX><record>") + text + "</record></TALVEX>");
        ASSERT_TRUE(root) << text << ": " << root.Message();
        const XmlElement& node = root->children.at(0).children.at(0);
        const std::string written = WriteXmlText(node);
        const Result<XmlElement> again = ReadXmlText(written);
        // A node counts as reading back only if its written text parses again and writes out to
        // exactly the same text.
        const bool readsBack = again && WriteXmlText(*again) == written;
        // The check works on the single parse of the file, yet must give the same answer for each
        // node, from CDATA holding "<" to attributes holding both kinds of quote.
        EXPECT_EQ(EveryRecordReadsBack(*root).Ok(), readsBack) << text;
    }
}

// Open keeps what it read as the saved state; it is what the rebuilt
// flowchart would save.
TEST_F(LoaderTest, BlocksDocumentIsWhatTheRebuiltFlowchartSaves)
{
    // Of these five records only the first (type 5) and the fourth (type 20) make blocks: the
    // second starts with a comment, the third has an unlisted type, and the fifth is empty.
    const std::string records =
        "<record><CtrlNode type='5' note=\"it's\">\r\n  <wait>  7  </wait></CtrlNode></record>"
        "<record><!-- skipped --><CtrlNode type=\"5\"/></record>"
        "<record><CtrlNode type=\"99\"><wait>1</wait></CtrlNode></record>"
        "<record><CtrlNode type=\"20\"><command><![CDATA[a>b]]></command><x y='1'>t</x></CtrlNode></record>"
        "<record/>";
    const Result<XmlElement> root = ReadXmlText("<TALVEX a='1'>" + records + "</TALVEX>");
    ASSERT_TRUE(root) << root.Message();
    ASSERT_TRUE(EveryRecordReadsBack(*root));
    RebuildFlowchart(m_flowchart, *root, {});
    ASSERT_EQ(m_flowchart.BlockObjects().size(), 2u);
    // The document kept from the parse must write out exactly as the rebuilt flowchart saves, odd
    // whitespace, CDATA and the unknown child included.
    EXPECT_EQ(WriteXmlText(BlocksDocument(*root)), Saved());
}

// Open reads a file record by record, freeing each as it goes; the blocks,
// captions, snapshot and messages must be those of reading the whole document
// first, whatever the records hold.
TEST(ReadProjectToOpenTest, GivesWhatTheWholeDocumentGives)
{
    std::string deep;
    // Builds kMaxXmlDepth nested <d> elements; one file places them under three more levels, so
    // the nesting depth of a record is tested.
    for (int i = 0; i < kMaxXmlDepth; ++i)
        deep += "<d>";
    for (int i = 0; i < kMaxXmlDepth; ++i)
        deep += "</d>";
    const std::string delay = "<record><CtrlNode type=\"5\"><wait>1</wait></CtrlNode></record>";
    const std::string trap = "<record><CtrlNode type=\"23\"><sub><![CDATA[a<b]]></sub></CtrlNode></record>";
    // The files range from canonical records and skipped or refused ones to a trap record, an
    // unfinished root, two roots and an embedded NUL.
    const std::string files[] = {
        Project({
            {"<CtrlNode type=\"1\">", "  <mode>2</mode>", "  <wait>20</wait>", "</CtrlNode>"},
            {"<CtrlNode type=\"28\">", "  <condition>a&lt;5 &amp;&amp; b&gt;2</condition>", "</CtrlNode>"},
            {"<CtrlNode type=\"23\">", "  <sub>" + Gbk(u8"前进") + "&amp;</sub>", "</CtrlNode>"},
            {"<CtrlNode type=\"32\">", "  <index>1</index>", "</CtrlNode>"},
            {"<CtrlNode type=\"32\">", "  <index>7</index>", "</CtrlNode>"},
            {"<CtrlNode type=\"15\"/>"},
        }),
        "<TALVEX a='1'>text<!-- c --><record><CtrlNode type='5' note=\"it's\">\r\n  <wait>  7 \t 8 </wait>"
        "</CtrlNode><x/></record><record/><record>only text</record><record><!-- c --><CtrlNode type=\"5\"/>"
        "</record><record><CtrlNode type=\"99\"><wait>1</wait></CtrlNode></record><record><CtrlNode type=\"0\"/>"
        "</record><record><CtrlNode type=\"14\"/></record><record><CtrlNode type=\"x\"/></record>"
        "<other b='2'><CtrlNode type=\"20\"><command><![CDATA[a>b&c]]> &lt;d&#x41;</command><x y='1'>t</x>"
        "</CtrlNode></other><record><CtrlNode type=\"28\"><condition><![CDATA[x>1]]></condition></CtrlNode>"
        "</record><?p i?></TALVEX>",
        "<TALVEX/>",
        "<TALVEX><record/><record><CtrlNode type=\"99\"/></record></TALVEX>",
        "<TALVEX>" + delay + trap + "</TALVEX>",
        "<TALVEX>" + trap + delay + "<record><x>" + deep + "</x></record></TALVEX>",
        "<TALVEX><record><CtrlNode type=\"5\" note='say \"hi\"'/></record></TALVEX>",
        "<TALVEX>" + delay,
        "<TALVEX/><TALVEX/>",
        std::string("<TALVEX>\0</TALVEX>", 18),
    };
    const std::vector<std::string> phrases = {"zero", "one"};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("open.lcc"));
    for (const std::string& file : files) {
        ASSERT_TRUE(WriteWholeFile(path, file));
        const Result<XmlElement> read = ReadProjectFile(path);
        // Reading record by record must succeed exactly when reading the whole file does, and must
        // fail with the same message.
        Result<OpenedProject> opened = ReadProjectToOpen(path, phrases);
        ASSERT_EQ(opened.Ok(), read.Ok()) << file;
        if (!read) {
            EXPECT_EQ(opened.Message(), read.Message()) << file;
            continue;
        }
        CanvasModel wholeCanvas, openedCanvas;
        FlowList whole{wholeCanvas}, byRecord{openedCanvas};
        RebuildFlowchart(whole, *read, phrases);
        // The expected snapshot comes from the whole document and the node texts of the blocks
        // that document rebuilt.
        const SavedProject expected = SavedProject::OfDocument(BlocksDocument(*read), [&whole] {
            std::vector<std::string_view> texts;
            for (const Block* block : whole.Blocks())
                texts.push_back(block->data.nodeText);
            return texts;
        }());
        // The snapshot is moved out before the blocks are moved into RebuildFlowchart.
        const SavedProject saved = std::move(opened->saved);
        RebuildFlowchart(byRecord, std::move(opened->blocks));

        EXPECT_EQ(byRecord.BlockRecords(), whole.BlockRecords()) << file;
        EXPECT_EQ(saved.Bytes(), expected.Bytes()) << file;
        std::vector<std::string_view> texts;
        for (const Block* block : byRecord.Blocks())
            texts.push_back(block->data.nodeText);
        EXPECT_EQ(saved.NodeTexts(), texts) << file;
        EXPECT_FALSE(saved.DiffersFrom(texts).Value()) << file;
        // One extra block makes the texts differ from the file; both snapshots must then give the
        // same answer.
        texts.push_back("<CtrlNode type=\"5\"><wait>1</wait></CtrlNode>");
        EXPECT_EQ(saved.DiffersFrom(texts).Value(), expected.DiffersFrom(texts).Value()) << file;
    }
    // A missing file must fail with the same message as ReadProjectFile.
    const Result<OpenedProject> missing = ReadProjectToOpen(dir.filePath(QStringLiteral("missing.lcc")), phrases);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.Message(), ReadProjectFile(dir.filePath(QStringLiteral("missing.lcc"))).Message());
}

TEST(VoicePhraseTextTest, IndexOrPhrase)
{
    const std::vector<std::string> phrases = {"a", "b"};
    EXPECT_EQ(VoicePhraseText(0, phrases), "a");
    EXPECT_EQ(VoicePhraseText(1, phrases), "b");
    EXPECT_EQ(VoicePhraseText(2, phrases), "2");
    // INT32_MIN is written as -2147483647 - 1 because 2147483648 does not fit in int, so negating
    // that literal would give a wider type.
    EXPECT_EQ(VoicePhraseText(-2147483647 - 1, phrases), "-2147483648");
}

} // namespace
} // namespace talvex
