/*
 * Tests how a flowchart becomes project bytes and how those bytes reach and leave the disk. The
 * fixture builds a fresh flowchart on its own canvas and a temporary folder; Serialised goes
 * through BuildProjectDocument and SerialiseProject, while Bytes and Put wrap ReadWholeFile and
 * WriteWholeFile. SameProjectText and SavedProject are checked against serialising the whole
 * document, the reference their answers must match. POSIX-only tests check that ordinary files are
 * replaced by a new inode. They also check that links, devices, pipes and files in folders the
 * user cannot write are written in place, and that no call hangs.
 */
#include "project/projectfile.h"

#include "catalog/catalog.h"
#include "diagram/canvas.h"
#include "diagram/flowlist.h"
#include "nodetext.h"
#include "project/filebytes.h"
#include "project/loader.h"
#include "text/gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace talvex {
namespace {

using testing::CrLfLines;
using testing::NodeText;

// The exact bytes of three default blocks (types 1, 28 and 31): each nesting level indents two
// more spaces, lines end in CRLF, and empty elements are self-closed.
const std::string kExample = CrLfLines({
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>",
    "<TALVEX>",
    "  <record>",
    "    <CtrlNode type=\"1\">",
    "      <mode>0</mode>",
    "      <wait>0</wait>",
    "    </CtrlNode>",
    "  </record>",
    "  <record>",
    "    <CtrlNode type=\"28\">",
    "      <condition/>",
    "    </CtrlNode>",
    "  </record>",
    "  <record>",
    "    <CtrlNode type=\"31\"/>",
    "  </record>",
    "</TALVEX>",
});

class ProjectFileTest : public ::testing::Test {
  protected:
    ProjectFileTest() { m_flowchart.BuildNewFlowchart(); }

    std::string Serialised()
    {
        XmlElement document;
        const Status status = BuildProjectDocument(m_flowchart, document);
        EXPECT_TRUE(status) << status.Message();
        return SerialiseProject(document);
    }

    QString PathOf(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Records a failed read and returns an empty string, so the test's comparison fails too.
    std::string Bytes(const QString& path) const
    {
        Result<std::string> bytes = ReadWholeFile(path);
        EXPECT_TRUE(bytes) << bytes.Message();
        return bytes ? *bytes : std::string();
    }

    // ASSERT inside a void helper ends only Put; the calling test carries on.
    void Put(const QString& path, const std::string& bytes) const { ASSERT_TRUE(WriteWholeFile(path, bytes)); }

    CanvasModel m_canvas;
    FlowList m_flowchart{m_canvas};
    // QTemporaryDir removes the folder and its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(ProjectFileTest, ExampleOfThreeDefaultBlocks)
{
    m_flowchart.AppendBlock(1);
    m_flowchart.AppendBlock(28);
    m_flowchart.AppendBlock(31);
    EXPECT_EQ(Serialised(), kExample);
}

TEST_F(ProjectFileTest, EmptyFlowchartIsDeclarationAndEmptyRoot)
{
    EXPECT_EQ(Serialised(), "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<TALVEX/>\r\n");
}

TEST(SameProjectText, AgreesWithComparingTheWrittenBytes)
{
    // An element with a name and text only, no attributes or children.
    auto leaf = [](std::string name, std::string text) { return XmlElement{std::move(name), {}, std::move(text), {}}; };
    const XmlElement base{"TALVEX", {}, "", {XmlElement{"record", {}, "", {leaf("a", "1")}}}};
    XmlElement otherValue = base;
    otherValue.children[0].children[0].text = "2";
    XmlElement otherAttribute = base;
    otherAttribute.children[0].attributes.emplace_back("x", "1");
    XmlElement extraRecord = base;
    extraRecord.children.push_back(base.children[0]);
    // Not alike, written alike: a value beside children is never written, and
    // nothing is escaped, so a value can look like the end of one element and
    // the start of another.
    XmlElement ignoredValue = base;
    ignoredValue.children[0].text = "lost";
    XmlElement twoLeaves{"r", {}, "", {leaf("a", "1"), leaf("a", "2")}};
    // Written unescaped at the same indent, this value reproduces the bytes of the two leaves
    // above.
    XmlElement oneLeafLookingLikeTwo{"r", {}, "", {leaf("a", "1</a>\r\n  <a>2")}};
    const struct {
        const char* what;
        ProjectDocument a, b;
    } cases[] = {
        {"both empty", std::nullopt, std::nullopt},
        {"empty and not", std::nullopt, base},
        {"the same", base, base},
        {"another value", base, otherValue},
        {"another attribute", base, otherAttribute},
        {"another record", base, extraRecord},
        {"a value that is not written", base, ignoredValue},
        {"a value written as two elements", twoLeaves, oneLeafLookingLikeTwo},
    };
    for (const auto& c : cases) {
        // SameProjectText must agree with comparing the written bytes and must give the same
        // answer in either order.
        EXPECT_EQ(SameProjectText(c.a, c.b), SerialiseProject(c.a) == SerialiseProject(c.b)) << c.what;
        EXPECT_EQ(SameProjectText(c.b, c.a), SameProjectText(c.a, c.b)) << c.what;
    }
    // Pins the answers down: the lookalike equals the two leaves, while a changed value differs.
    EXPECT_TRUE(SameProjectText(twoLeaves, oneLeafLookingLikeTwo));
    EXPECT_FALSE(SameProjectText(base, otherValue));
}

// What the whole document would give: the bytes, or the reader's message.
Result<std::string> BuiltBytes(const std::vector<std::string>& texts)
{
    // On a failed build the status is returned so that callers can compare messages.
    XmlElement document;
    if (Status status = BuildProjectDocument(std::vector<std::string_view>(texts.begin(), texts.end()), document);
        !status)
        return status;
    return SerialiseProject(document);
}

// Saving again and the unsaved-changes check reuse the records of the texts
// they share with the snapshot; both must answer as the whole document would.
TEST(SavedProject, AnswersAsTheWholeDocument)
{
    const std::string a = NodeText(5, {{"wait", "1"}}), b = NodeText(5, {{"wait", "2"}});
    const std::string c = NodeText(20, {{"command", "x=1"}});
    // Other texts of the same nodes: the same records.
    const std::string spacedA = "<CtrlNode type=\"5\"><wait>  1</wait></CtrlNode>";
    const std::string cdataA = "<CtrlNode type=\"5\"><wait><![CDATA[1]]></wait></CtrlNode>";
    // A value holding a line break, and one the writer cannot write back.
    const std::string lines = NodeText(20, {{"command", "x=1\r\n  y=2"}});
    const std::string lessThan = "<CtrlNode type=\"20\"><command><![CDATA[a<b]]></command></CtrlNode>";
    const std::string broken = "<CtrlNode";
    using Texts = std::vector<std::string>;
    const struct {
        const char* what;
        Texts saved, now;
    } cases[] = {
        {"nothing", {}, {}},
        {"the same", {a, b, c}, {a, b, c}},
        {"one inserted first", {a, b, c}, {c, a, b, c}},
        {"one inserted in the middle", {a, b, c}, {a, b, b, c}},
        {"one appended", {a, b, c}, {a, b, c, a}},
        {"one removed", {a, b, c}, {a, c}},
        {"all removed", {a, b, c}, {}},
        {"the first added", {}, {a}},
        {"one changed", {a, b, c}, {a, c, c}},
        {"another text of the same node", {a, b, c}, {spacedA, b, cdataA}},
        {"the same text twice over", {a, a, a}, {a, a}},
        {"a value with line breaks", {lines, a}, {lines, a}},
        {"a value with a line break changed", {lines, a}, {c, a}},
        {"a CDATA value", {lessThan, a}, {lessThan, a}},
        {"a text that cannot be read", {a, b}, {a, broken, b}},
        {"two that cannot be read", {a}, {broken, b, "<x"}},
    };
    for (const auto& c : cases) {
        const Result<std::string> before = BuiltBytes(c.saved);
        const Result<std::string> after = BuiltBytes(c.now);
        ASSERT_TRUE(before) << c.what;
        // With no previous snapshot this is a first writing, whose bytes must equal building the
        // whole document.
        const Result<SavedProject> saved = SavedProject::Write({c.saved.begin(), c.saved.end()}, nullptr);
        ASSERT_TRUE(saved) << c.what;
        EXPECT_EQ(saved->Bytes(), *before) << c.what;
        const std::vector<std::string_view> now(c.now.begin(), c.now.end());
        // Both the unsaved-changes check and writing again against the snapshot must fail with the
        // whole build's message when a text cannot be read.
        const Result<bool> differs = saved->DiffersFrom(now);
        const Result<SavedProject> again = SavedProject::Write(now, &*saved);
        if (!after) {
            EXPECT_EQ(differs.Message(), after.Message()) << c.what;
            EXPECT_EQ(again.Message(), after.Message()) << c.what;
            continue;
        }
        ASSERT_TRUE(differs) << c.what;
        // A difference is reported exactly when the bytes change: {a, a, a} to {a, a} differs
        // because a record is dropped, while {spacedA, b, cdataA} gives the bytes of {a, b, c}.
        EXPECT_EQ(*differs, *after != *before) << c.what;
        ASSERT_TRUE(again) << c.what;
        EXPECT_EQ(again->Bytes(), *after) << c.what;
        // What was written again knows its texts as well as a first writing.
        EXPECT_FALSE(again->DiffersFrom(now).Value()) << c.what;
    }
}

// Open's snapshot is the document it read; the records whose node the block
// holds as its text are known by it, the others are read when compared.
TEST(SavedProject, OfAReadDocumentKnowsTheTextsTheBlocksHold)
{
    const Result<XmlElement> read = ReadXmlText(kExample);
    ASSERT_TRUE(read);
    // BlocksDocument keeps only the records that make blocks; each text is the node's own writing
    // by FormatCtrlNode.
    const XmlElement document = BlocksDocument(*read);
    std::vector<std::string> texts;
    for (const XmlElement& record : document.children)
        texts.push_back(FormatCtrlNode(record.children.front()));
    const SavedProject saved = SavedProject::OfDocument(document, {texts.begin(), texts.end()});
    EXPECT_EQ(saved.Bytes(), kExample);
    ASSERT_TRUE(saved.NodeTexts());
    // All three records are known by their texts.
    EXPECT_EQ(saved.NodeTexts()->size(), 3u);

    const std::string spaced = "<CtrlNode type=\"31\" ></CtrlNode>";
    // The variants are the same texts, a spaced form of the type 31 node, one record removed, one
    // duplicated, and none.
    const std::vector<std::string> others[] = {
        texts, {texts[0], texts[1], spaced}, {texts[0], texts[2]}, {texts[1], texts[1], texts[2]}, {}};
    for (const std::vector<std::string>& now : others) {
        const std::vector<std::string_view> views(now.begin(), now.end());
        EXPECT_EQ(saved.DiffersFrom(views).Value(), BuiltBytes(now).Value() != kExample) << now.size();
        EXPECT_EQ(SavedProject::Write(views, &saved).Value().Bytes(), BuiltBytes(now).Value()) << now.size();
    }
    // A record is known by exactly its node's own writing, whatever the node holds.
    XmlElement deep = NewCtrlNode(20);
    AddTextParam(deep, "command", "x=1\r\n  <y>");
    deep.children.push_back(XmlElement{"group", {{"a", "1"}, {"b", ""}}, "", {XmlElement{"v", {}, "", {}}}});
    // A record is recognised only by its node's own text; a trailing space, a dropped first or
    // last character, or a middle character replaced by a space leaves the texts unknown.
    for (const XmlElement& node : {read->children[0].children[0], deep}) {
        const XmlElement one{"TALVEX", {}, "", {XmlElement{"record", {}, "", {node}}}};
        const std::string own = FormatCtrlNode(node);
        for (const std::string& text : {own, own + " ", own.substr(0, own.size() - 1), own.substr(1),
                                        own.substr(0, own.size() / 2) + " " + own.substr(own.size() / 2 + 1)})
            EXPECT_EQ(SavedProject::OfDocument(one, {text}).NodeTexts().has_value(), text == own) << text;
    }
    // Texts the blocks do not hold leave the records unknown, not wrong.
    const std::vector<std::string_view> strangers(3, std::string_view(spaced));
    // With unknown texts the bytes are still kExample, and every comparison reads the texts
    // instead.
    const SavedProject unknown = SavedProject::OfDocument(document, strangers);
    EXPECT_EQ(unknown.Bytes(), kExample);
    EXPECT_FALSE(unknown.NodeTexts());
    // The real texts give no difference, while three type 31 nodes do.
    EXPECT_FALSE(unknown.DiffersFrom({texts.begin(), texts.end()}).Value());
    EXPECT_TRUE(unknown.DiffersFrom(strangers).Value());
}

TEST_F(ProjectFileTest, EmptyDocumentIsTheDeclarationAlone)
{
    // With no document at all only the declaration is written, whereas an empty flowchart also
    // gives <TALVEX/>.
    EXPECT_EQ(SerialiseProject(std::nullopt), "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n");
}

TEST_F(ProjectFileTest, UnreadableNodeFailsTheBuildAndKeepsTheTarget)
{
    m_flowchart.AppendBlock(5);
    m_flowchart.AppendBlock(5);
    // The second block gets an unclosed node, so the build must fail partway.
    m_flowchart.SetNodeText(m_flowchart.LastAppendedObject, "<CtrlNode type=\"5\">");
    XmlElement target;
    target.name = "kept";
    const Status status = BuildProjectDocument(m_flowchart, target);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.Message(), ParseCtrlNode("<CtrlNode type=\"5\">").Message());
    // The target keeps its name, so a failed build writes nothing into it.
    EXPECT_EQ(target.name, "kept");
}

TEST_F(ProjectFileTest, ValuesAreWrittenAsStored)
{
    // Stored values are written as they are, so "&amp;" stays "&amp;" and is not escaped a second
    // time.
    const std::string sub = Gbk(u8"前进") + "&amp;1";
    m_flowchart.AppendBlock(23);
    m_flowchart.SetNodeText(m_flowchart.LastAppendedObject, NodeText(23, {{"sub", sub}}));
    m_flowchart.AppendBlock(28);
    m_flowchart.SetNodeText(m_flowchart.LastAppendedObject, NodeText(28, {{"condition", "a&lt;5"}}));
    const std::string text = Serialised();
    // Child elements of the node sit at six spaces of indentation.
    EXPECT_NE(text.find("      <sub>" + sub + "</sub>\r\n"), std::string::npos);
    EXPECT_NE(text.find("      <condition>a&lt;5</condition>\r\n"), std::string::npos);
}

TEST_F(ProjectFileTest, EveryChangeChangesTheBytes)
{
    m_flowchart.AppendBlock(5);
    m_flowchart.AppendBlock(1);
    const std::string before = Serialised();
    // Serialising twice gives the same bytes.
    EXPECT_EQ(Serialised(), before);
    FcObject* delay = m_flowchart.BlockObjects().front();
    m_flowchart.SetNodeText(delay, NodeText(5, {{"wait", "1"}}));
    EXPECT_NE(Serialised(), before);
    m_flowchart.SetNodeText(delay, NodeText(5, {{"wait", "0"}}));
    // Setting wait back to 0 restores the original bytes, so a new type 5 block stores wait 0.
    EXPECT_EQ(Serialised(), before);
    m_flowchart.AppendBlock(5);
    EXPECT_NE(Serialised(), before);
}

TEST_F(ProjectFileTest, WriteThenReadGivesTheSameDocument)
{
    m_flowchart.AppendBlock(1);
    m_flowchart.AppendBlock(28);
    XmlElement document;
    ASSERT_TRUE(BuildProjectDocument(m_flowchart, document));
    ASSERT_TRUE(WriteProjectFile(document, PathOf("a.lcc")));
    // The bytes on disk must be exactly the serialised document, and the document read back must
    // write out the same way.
    EXPECT_EQ(Bytes(PathOf("a.lcc")), SerialiseProject(document));
    Result<XmlElement> read = ReadProjectFile(PathOf("a.lcc"));
    ASSERT_TRUE(read) << read.Message();
    EXPECT_EQ(WriteXmlText(*read), SerialiseProject(document));
}

TEST_F(ProjectFileTest, WriteReplacesTheWholeFileAndLeavesNoTemporaryFile)
{
    Put(PathOf("p.lcc"), std::string(5000, 'x'));
    // The shorter second write must leave no tail of the 5000 bytes.
    Put(PathOf("p.lcc"), "short");
    EXPECT_EQ(Bytes(PathOf("p.lcc")), "short");
    // Hidden files are listed too, so no temporary file may remain beside p.lcc.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.lcc")});
}

TEST_F(ProjectFileTest, WriteFailuresNameTheFileAndTheReason)
{
    const QString missingFolder = PathOf("no/such/folder/p.lcc");
    Status error = WriteWholeFile(missingFolder, "x");
    ASSERT_FALSE(error);
    // A Chinese sentence naming the file first, then the system's words.
    const std::string sentence = Gbk(u8"无法创建文件\"") + ToGbk(missingFolder) + "\"";
    EXPECT_EQ(error.Message().substr(0, sentence.size()), sentence);
    const std::string created = "Cannot create file \"" + ToGbk(missingFolder) + "\". ";
    const size_t english = error.Message().find(created);
    ASSERT_NE(english, std::string::npos);
    EXPECT_GT(error.Message().size(), english + created.size());

    // A folder at the path makes the open fail rather than the create, and the message uses the
    // open wording.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.lcc")));
    error = WriteWholeFile(PathOf("folder.lcc"), "x");
    ASSERT_FALSE(error);
    EXPECT_EQ(error.Message().rfind(Gbk(u8"无法打开文件\"") + ToGbk(PathOf("folder.lcc")), 0), 0u);
    const std::string opened = "Cannot open file \"" + ToGbk(PathOf("folder.lcc")) + "\". ";
    EXPECT_NE(error.Message().find(opened), std::string::npos);
}

TEST_F(ProjectFileTest, ReadFailures)
{
    Result<XmlElement> missing = ReadProjectFile(PathOf("missing.lcc"));
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.Message().find("Cannot open file \"" + ToGbk(PathOf("missing.lcc")) + "\". "), std::string::npos);

    Put(PathOf("bad.lcc"), "<TALVEX><record></TALVEX>");
    Result<XmlElement> bad = ReadProjectFile(PathOf("bad.lcc"));
    EXPECT_FALSE(bad);
    // A malformed file gives the reader's own message, which is never empty.
    EXPECT_EQ(bad.Message(), ReadXmlText("<TALVEX><record></TALVEX>").Message());
    EXPECT_FALSE(bad.Message().empty());
}

// Inodes, links, devices, pipes and file modes as POSIX systems have them.
#ifndef _WIN32
ino_t Inode(const QString& path)
{
    // Zero-initialised, so a failed stat returns inode 0 after the expectation records the
    // failure.
    struct stat info {};
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_ino;
}

bool IsSymLink(const QString& path)
{
    struct stat info {};
    // lstat looks at the link itself rather than at its target.
    return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

TEST_F(ProjectFileTest, OrdinaryFilesAreReplacedWhole)
{
    Put(PathOf("p.lcc"), "first");
    const ino_t before = Inode(PathOf("p.lcc"));
    Put(PathOf("p.lcc"), "second");
    EXPECT_EQ(Bytes(PathOf("p.lcc")), "second");
    // A changed inode shows the file was replaced rather than rewritten.
    EXPECT_NE(Inode(PathOf("p.lcc")), before) << "a new file took the old one's place";
}

// Renaming a new file over a link would put a regular file in its place.
TEST_F(ProjectFileTest, LinksAndDevicesAreWrittenWhereTheyAre)
{
    // The link's target gets the bytes, the link stays a link, and the shorter content leaves no
    // old tail.
    Put(PathOf("real.lcc"), std::string(100, 'x'));
    ASSERT_TRUE(QFile::link(PathOf("real.lcc"), PathOf("link.lcc")));
    Put(PathOf("link.lcc"), "short");
    EXPECT_TRUE(IsSymLink(PathOf("link.lcc")));
    EXPECT_EQ(Bytes(PathOf("real.lcc")), "short");

    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), PathOf("null.lcc")));
    Put(PathOf("null.lcc"), "gone");
    EXPECT_TRUE(IsSymLink(PathOf("null.lcc")));

    // A device that takes nothing: the failed write is reported.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), PathOf("full.lcc")));
    // /dev/full refuses every write, so the status must fail and name the path.
    const Status full = WriteWholeFile(PathOf("full.lcc"), "data");
    EXPECT_FALSE(full);
    EXPECT_NE(full.Message().find(ToGbk(PathOf("full.lcc"))), std::string::npos);
    EXPECT_TRUE(IsSymLink(PathOf("full.lcc")));
}

// A named pipe whose other end nobody holds, or a device that never ends,
// must give an answer instead of a hung editor.
TEST_F(ProjectFileTest, PipesAndEndlessDevicesNeverHang)
{
    const QByteArray pipe = QFile::encodeName(PathOf("pipe.lcc"));
    ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);

    // With no writer at the other end, the read returns empty instead of blocking.
    const Result<std::string> unwritten = ReadWholeFile(PathOf("pipe.lcc"));
    ASSERT_TRUE(unwritten) << unwritten.Message();
    EXPECT_EQ(*unwritten, "");
    // Empty bytes are not a project, so the read fails.
    EXPECT_FALSE(ReadProjectFile(PathOf("pipe.lcc")));

    // With no reader, the write fails with the path in its message rather than waiting.
    const Status unread = WriteWholeFile(PathOf("pipe.lcc"), "data");
    EXPECT_FALSE(unread);
    EXPECT_NE(unread.Message().find(ToGbk(PathOf("pipe.lcc"))), std::string::npos);

    // With a reader at the other end the bytes go through.
    const int reader = open(pipe.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(WriteWholeFile(PathOf("pipe.lcc"), "data"));
    char received[8] = {};
    // All four bytes of "data" arrive.
    EXPECT_EQ(read(reader, received, sizeof received), 4);
    EXPECT_EQ(std::string(received, 4), "data");
    close(reader);

    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), PathOf("zero.lcc")));
    const Result<std::string> endless = ReadWholeFile(PathOf("zero.lcc"));
    // An endless source fails with the path in its message instead of being read forever.
    EXPECT_FALSE(endless);
    EXPECT_NE(endless.Message().find(ToGbk(PathOf("zero.lcc"))), std::string::npos);
}

// A teacher's folder: the pupil may write the pre-made file but create
// nothing beside it.
TEST_F(ProjectFileTest, FilesInAFolderTheUserCannotWriteAreWrittenInPlace)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("class")));
    const QString folder = PathOf("class");
    const QString path = PathOf("class/pupil.lcc");
    Put(path, std::string(100, 'o'));
    const ino_t before = Inode(path);
    // Read-only folder (0555), writable file (0666): the write can only go into the existing file.
    ASSERT_EQ(chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0666), 0);
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0555), 0);

    // Root ignores the folder's mode, so a child process drops to id 65534 before writing.
    if (geteuid() == 0) {
        // Root may create files anywhere; the pupil is an ordinary user.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // setgid comes first because after setuid to a non-root id the group could no longer
            // be changed; exit code 3 means the switch failed and 1 means the write failed.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
            // _exit leaves the forked copy without running the parent's exit handlers.
            _exit(WriteWholeFile(path, "new") ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        EXPECT_TRUE(WriteWholeFile(path, "new"));
    }
    // Gives the folder back its write permission so QTemporaryDir can delete it.
    chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(Bytes(path), "new");
    // The same inode and no extra file show the write went into the existing file.
    EXPECT_EQ(Inode(path), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pupil.lcc")});
}

#endif // _WIN32

} // namespace
} // namespace talvex
