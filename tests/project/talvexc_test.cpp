/*
 * Runs the talvexc tool as a separate process and checks its exit code, standard output and
 * standard error byte for byte. A fixture starts the binary with a timeout, captures both streams,
 * and writes each test's input files into a temporary directory. Several tests build the expected
 * output in-process with GenerateProgram, BuildProjectDocument and SerialiseProject, so the tool's
 * output must match what those functions produce for the same file. Exit code 0 means success, 1
 * means unreadable or refused input or a failed write, and 2 means wrong usage.
 */
#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "codegen/generator.h"
#include "codegen/programtext.h"
#include "diagram/canvas.h"
#include "diagram/flowlist.h"
#include "nodetext.h"
#include "project/filebytes.h"
#include "project/loader.h"
#include "project/projectfile.h"
#include "text/gbk.h"
#include "toolstart.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string_view>

#include <random>

namespace talvex {
namespace {

using testing::CrLfLines;

// Outcome of one run; if the tool never starts, finished stays false and exitCode stays -1.
struct ToolRun {
    // False when the timeout expired and the process had to be killed.
    bool finished = false;
    bool crashed = false;
    int exitCode = -1;
    std::string out;
    std::string err;
};

class TalvexcTest : public ::testing::Test {
  protected:
    // Starts the tool, waits up to timeoutMs, and reads both streams only after the process has
    // ended; a start failure is recorded as a test failure and returns the default ToolRun.
    ToolRun Talvexc(const QStringList& args, int timeoutMs = 60000)
    {
        QProcess process;
        ToolRun run;
        if (!testing::StartTool(process, QStringLiteral(TALVEX_BINARY_DIR "/tools/talvexc"), args)) {
            ADD_FAILURE() << "talvexc did not start: " << process.errorString().toStdString();
            return run;
        }
        run.finished = process.waitForFinished(timeoutMs);
        // A hung tool is killed and reaped so it does not outlive the QProcess; the exit fields
        // then describe the killed process.
        if (!run.finished) {
            process.kill();
            process.waitForFinished();
        }
        run.crashed = process.exitStatus() == QProcess::CrashExit;
        run.exitCode = process.exitCode();
        run.out = process.readAllStandardOutput().toStdString();
        run.err = process.readAllStandardError().toStdString();
        return run;
    }

    // Writes the bytes under the temporary directory and returns the path; a failed write is only
    // an expectation, so the test goes on with that path.
    QString File(const char* name, const std::string& bytes)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(WriteWholeFile(path, bytes));
        return path;
    }

    // QTemporaryDir removes itself when destroyed, so each test gets a fresh directory.
    QTemporaryDir m_dir;
};

// The canonical saved form, with an XML declaration, two-space indents and CRLF line ends. It is
// both the gen input of the first test and the fmt fixed point checked later.
const std::string kWorkedExample = CrLfLines({
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>",
    "<TALVEX>",
    "  <record>",
    "    <CtrlNode type=\"1\">",
    "      <mode>2</mode>",
    "      <wait>20</wait>",
    "    </CtrlNode>",
    "  </record>",
    "  <record>",
    "    <CtrlNode type=\"28\">",
    "      <condition>a&lt;5</condition>",
    "    </CtrlNode>",
    "  </record>",
    "  <record>",
    "    <CtrlNode type=\"20\">",
    "      <command>a=a+1</command>",
    "    </CtrlNode>",
    "  </record>",
    "  <record>",
    "    <CtrlNode type=\"31\"/>",
    "  </record>",
    "</TALVEX>",
});

TEST_F(TalvexcTest, GenPrintsTheProgramText)
{
    const ToolRun run = Talvexc({QStringLiteral("gen"), File("example.lcc", kWorkedExample)});
    EXPECT_EQ(run.exitCode, 0);
    // Traced from the records: type 1 with wait 20 gives fd(20); type 28 gives if(a<5) with the
    // &lt; entity decoded; type 20 gives a=a+1; and type 31 closes the brace, all wrapped in the
    // qzrobot/start/end lines.
    EXPECT_EQ(run.out, "qzrobot\r\nstart\r\nfd(20);\r\nif(a<5)\r\n{\r\na=a+1;\r\n}\r\nend\r\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(TalvexcTest, GenKeepsGbkBytes)
{
    // Gbk turns UTF-8 into GBK bytes, which go into the file raw, with no XML declaration; the
    // output must carry the same bytes unchanged.
    const std::string song = Gbk(u8"你好");
    const std::string file = "<TALVEX><record><CtrlNode type=\"6\"><keycmd>0</keycmd><content>" + song +
                             "</content></CtrlNode></record><record><CtrlNode type=\"25\"><sub>" + Gbk(u8"前进") +
                             "</sub></CtrlNode></record></TALVEX>";
    const ToolRun run = Talvexc({QStringLiteral("gen"), File("song.lcc", file)});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              CrLfLines({"qzrobot", "start", "play(\"" + song + "\");", "/* GOSUB sub: " + Gbk(u8"前进"), "end"}));
}

// Every single byte, as an escaped command, a raw melody note and an IO
// direction letter beyond "z", comes out as the generator made it.
TEST_F(TalvexcTest, GenKeepsEveryByte)
{
    std::string file = "<TALVEX>";
    std::vector<BlockRecord> records;
    std::vector<std::string> texts;
    // Records the expected canonical node text and appends the same parameter to the file, so the
    // tool and the in-process reference see identical values.
    auto add = [&](int type, const char* param, const std::string& value) {
        texts.push_back(testing::NodeText(type, {{param, value}}));
        file += "<record><CtrlNode type=\"" + std::to_string(type) + "\"><" + param + ">" + value + "</" + param +
                "></CtrlNode></record>";
    };
    // Byte 0 is left out; bytes 1 to 255 each appear inside an escaped command, and only bytes
    // from 0x80 up also go in as a melody note.
    for (int b = 1; b <= 0xFF; ++b) {
        const std::string byte(1, static_cast<char>(b));
        add(20, "command", EscapeValueText("a" + byte + "b"));
        if (b >= 0x80)
            add(6, "content", byte + "1");
    }
    add(16, "ddr", "44"); // IO direction: the variable letter 'a' + 44 is the byte 0x8D
    file += "</TALVEX>";
    // The kind code is rebuilt as kBlockKindBase plus the type parsed back out of the node text,
    // giving the records GenerateProgram expects.
    for (const std::string& text : texts)
        records.push_back({{kBlockKindBase + ParseIntText(*ParseCtrlNode(text)->Attribute("type")), text}});

    const ToolRun run = Talvexc({QStringLiteral("gen"), File("bytes.lcc", file)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> program;
    ASSERT_TRUE(GenerateProgram(records, program));
    // The in-process generator is the reference, so every byte has to match the lines it joins.
    EXPECT_EQ(run.out, JoinProgramLines(program));
}

TEST_F(TalvexcTest, FmtPrintsWhatSaveWrites)
{
    // Not canonical: a leading comment, other root and record names, single-quoted attributes, a
    // type 14 record and a wait padded with spaces. The expected output drops the type 14 record,
    // trims the wait to 7 and renames the elements.
    const std::string variant = "<!-- x --><doc><item><CtrlNode type='31'/></item><item><CtrlNode type='14'/></item>"
                                "<item><CtrlNode type='5'><wait>  7</wait></CtrlNode></item></doc>";
    const ToolRun run = Talvexc({QStringLiteral("fmt"), File("variant.lcc", variant)});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              CrLfLines({"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", "<TALVEX>", "  <record>",
                         "    <CtrlNode type=\"31\"/>", "  </record>", "  <record>", "    <CtrlNode type=\"5\">",
                         "      <wait>7</wait>", "    </CtrlNode>", "  </record>", "</TALVEX>"}));

    // Input that is already canonical comes back unchanged.
    const ToolRun again = Talvexc({QStringLiteral("fmt"), File("example.lcc", kWorkedExample)});
    EXPECT_EQ(again.out, kWorkedExample);
}

// talvexc skips the diagram; its output must still be what the editor writes
// after opening the file.
TEST_F(TalvexcTest, OutputMatchesOpeningTheFileInTheEditor)
{
    // Records with types -1 to 34, each carrying every parameter, an extra attribute,
    // entity-encoded bytes and GBK text, with an empty record and a text-only record after each
    // one.
    std::string file = "<!-- mixed --><doc>";
    for (int type = -1; type <= 34; ++type) {
        file += "<r><CtrlNode type='" + std::to_string(type) + "' extra='v'><mode>" + std::to_string(type % 5) +
                "</mode><wait> 0" + std::to_string(type) +
                "</wait><condition>a&amp;&amp;b&#xC4;&#xE3;</condition>"
                "<command>x  =  1</command><sub>" +
                Gbk(u8"前进") + "</sub><index>" + std::to_string(type % 4) + "</index><var>" + std::to_string(type) +
                "</var><content/></CtrlNode></r>";
        file += "<r/><r>text</r>";
    }
    file += "</doc>";
    const QString path = File("mixed.lcc", file);

    // The file is loaded into a flow list on a canvas, given a new flowchart first, so the
    // expected output comes from the loaded diagram.
    CanvasModel canvas;
    FlowList flowchart(canvas);
    flowchart.BuildNewFlowchart();
    ASSERT_TRUE(LoadProjectInto(flowchart, path, {}));
    // Only 31 of the records become blocks; the tool must keep exactly those, since both expected
    // outputs are built from this flowchart.
    ASSERT_EQ(flowchart.BlockObjects().size(), 31u);
    std::vector<std::string> program;
    ASSERT_TRUE(GenerateProgram(flowchart, program));
    XmlElement document;
    ASSERT_TRUE(BuildProjectDocument(flowchart, document));

    const ToolRun gen = Talvexc({QStringLiteral("gen"), path});
    EXPECT_EQ(gen.exitCode, 0);
    // The generated lines go through the same view conversion and back to file bytes, so gen must
    // print what would be saved, not the raw joined lines.
    EXPECT_EQ(gen.out, ViewTextToFileBytes(GeneratedTextToView(JoinProgramLines(program))));
    const ToolRun fmt = Talvexc({QStringLiteral("fmt"), path});
    EXPECT_EQ(fmt.exitCode, 0);
    EXPECT_EQ(fmt.out, SerialiseProject(document));
}

TEST_F(TalvexcTest, UnusableFilesFailWithTheReadersMessage)
{
    // Never written, so opening it fails for both commands.
    const QString missing = m_dir.filePath(QStringLiteral("missing.lcc"));
    for (const QString& command : {QStringLiteral("gen"), QStringLiteral("fmt")}) {
        ToolRun run = Talvexc({command, missing});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        // Only the reader's message prefix with the quoted path is checked, not the whole error
        // text.
        EXPECT_NE(run.err.find("Cannot open file \"" + missing.toStdString() + "\". "), std::string::npos) << run.err;

        // The record element is never closed, so the XML cannot be parsed; only a non-empty
        // message is required.
        run = Talvexc({command, File("bad.lcc", "<TALVEX><record></TALVEX>")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err, "");
    }
}

TEST_F(TalvexcTest, FilesTheEditorRefusesFailNamingTheRecord)
{
    const std::string delay = "<record><CtrlNode type=\"5\"><wait>1</wait></CtrlNode></record>";
    // Each case gives the file name, its bytes and the record label that must appear in the
    // message.
    const struct {
        const char* name;
        std::string bytes;
        const char* record;
    } cases[] = {
        // The attribute value holds a double quote, which the canonical text cannot carry.
        {"quote.lcc",
         "<TALVEX><record><CtrlNode type=\"5\" note='say \"hi\"'><wait>1</wait></CtrlNode></record></TALVEX>",
         u8"第1条记录"},
        {"cdata.lcc",
         "<TALVEX>" + delay + delay +
             "<record><CtrlNode type=\"23\"><sub><![CDATA[a<b]]></sub></CtrlNode></record></TALVEX>",
         u8"第3条记录"},
    };
    for (const auto& c : cases) {
        for (const QString& command : {QStringLiteral("gen"), QStringLiteral("fmt")}) {
            const ToolRun run = Talvexc({command, File(c.name, c.bytes)});
            EXPECT_EQ(run.exitCode, 1) << c.name;
            EXPECT_EQ(run.out, "") << c.name;
            EXPECT_NE(run.err.find(c.record), std::string::npos) << c.name << ": " << run.err;
        }
    }
}

TEST_F(TalvexcTest, UsageErrors)
{
    const QString file = File("example.lcc", kWorkedExample);
    // No arguments, an unknown command, a missing file, an extra file and an empty path must all
    // exit 2 with the usage text on standard error.
    const QStringList wrong[] = {
        {},
        {QStringLiteral("compile"), file},
        {QStringLiteral("gen")},
        {QStringLiteral("fmt"), file, file},
        {QStringLiteral("gen"), QString()},
    };
    for (const QStringList& args : wrong) {
        const ToolRun run = Talvexc(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(u8"用法：talvexc"), std::string::npos);
    }
}

// Output that cannot be written (a full disk, /dev/full) is a failure with a
// message, for every command that prints a result.
TEST_F(TalvexcTest, FailedWritesToStandardOutputFail)
{
    const QString project = File("example.lcc", kWorkedExample);
    const QString program = File("program.txt", "qzrobot\r\nstart\r\nled(1);\r\nend\r\n");
    const QStringList commands[] = {
        {QStringLiteral("gen"), project},
        {QStringLiteral("fmt"), project},
        {QStringLiteral("import"), program},
        {QStringLiteral("run"), QStringLiteral("--seconds"), QStringLiteral("1"), program},
        {QStringLiteral("check"), File("bad.txt", "qzrobot\r\nstart\r\nfoo;\r\n")},
        {QStringLiteral("--help")},
    };
    // Standard output goes to /dev/full, where every write fails because the device reports it is
    // full; each command, --help included, must then exit normally with code 1 and name the failed
    // write.
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess process;
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        ASSERT_TRUE(testing::StartTool(process, QStringLiteral(TALVEX_BINARY_DIR "/tools/talvexc"), args));
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_NE(QString::fromUtf8(process.readAllStandardError()).indexOf(QString::fromUtf8(u8"无法写出结果")), -1);
    }
}

// A bad option value is named; a file's control bytes quoted in a message
// never reach the terminal raw.
TEST_F(TalvexcTest, MessagesNameTheOptionAndEscapeControlBytes)
{
    const QString program = File("program.txt", "qzrobot\r\nstart\r\nled(1);\r\nend\r\n");
    // A non-numeric --seconds value is a usage error, exit 2, and the message quotes both the
    // option and the value.
    const ToolRun bad = Talvexc({QStringLiteral("run"), QStringLiteral("--seconds"), QStringLiteral("x"), program});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find(u8"选项 --seconds 的值“x”无效"), std::string::npos) << bad.err;

    // The arena file has ESC and BEL bytes in one of its lines; the message must quote them as \x
    // escapes and contain no raw control byte.
    const QString arena = File("evil.arena", "talvex-arena 1\nsize 1000 800\n\x1b]0;owned\x07 1 2\n");
    const ToolRun run = Talvexc({QStringLiteral("run"), QStringLiteral("--arena"), arena, program});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x07'), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\\x1b]0;owned\\x07"), std::string::npos) << run.err;

    // An ESC inside a string literal; check's report on standard output must not carry it raw.
    const QString text = File("evil.txt", "qzrobot\r\nstart\r\nfd(\"\x1b[2J\");\r\nend\r\n");
    const ToolRun check = Talvexc({QStringLiteral("check"), text});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.out.find('\x1b'), std::string::npos) << check.out;
}

// --max-records ends an endless trace after N lines, with a note.
TEST_F(TalvexcTest, RunStopsAtMaxRecords)
{
    // lim_loop never ends, so 600 seconds would trace far more records than the cap.
    const QString program = File(
        "blink.txt", "qzrobot\r\nstart\r\nlim_loop\r\n{\r\nled(1);\r\nwait(1);\r\nled(0);\r\nwait(1);\r\n}\r\nend\r\n");
    const ToolRun run = Talvexc({QStringLiteral("run"), QStringLiteral("--seconds"), QStringLiteral("600"),
                                 QStringLiteral("--max-records"), QStringLiteral("50"), program});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Exactly 50 newline-ended lines reach standard output, the note goes to standard error, and
    // the run still exits 0.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 50);
    EXPECT_NE(run.err.find("--max-records"), std::string::npos) << run.err;
}

// A teacher reads both tools' help in Chinese; the option and command names
// stay as they are typed.
TEST_F(TalvexcTest, HelpIsChineseWithOptionNamesAsTyped)
{
    // The tool to run and the command and option names that must appear in its help exactly as
    // typed.
    struct Case {
        const char* tool;
        std::vector<const char*> names;
    };
    const Case cases[] = {
        {"talvexc",
         {"gen FILE.lcc", "fmt FILE.lcc", "check FILE", "import FILE.txt", "export FILE.lcc", "--port", "--arena",
          "--seconds", "--clap", "--max-records", "--help"}},
        {"talvex-robot", {"--out", "--log", "--loop", "--reject", "--arena", "--trace", "--max-records", "--speed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
#ifdef _WIN32
        if (std::string_view(c.tool) == "talvex-robot")
            continue; // the virtual robot needs a pseudo-terminal: Linux only
#endif
        QProcess process;
        ASSERT_TRUE(testing::StartTool(process, QStringLiteral(TALVEX_BINARY_DIR "/tools/") + QLatin1String(c.tool),
                                       {QStringLiteral("--help")}));
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0);
        const std::string out = process.readAllStandardOutput().toStdString();
        // rfind with position 0 only matches at the start, so the help must begin with the usage
        // word and the tool's name.
        EXPECT_EQ(out.rfind(std::string(u8"用法：") + c.tool, 0), 0u) << out;
        for (const char* name : c.names)
            EXPECT_NE(out.find(name), std::string::npos) << name;
        // No English sentence is left: the usual words of the old texts.
        for (const char* english : {"show this text", "Usage", "write the", "print the", "with --arena"})
            EXPECT_EQ(out.find(english), std::string::npos) << english;
        // Help goes only to standard output.
        EXPECT_EQ(process.readAllStandardError().toStdString(), "");
    }
}

// Hostile inputs: each must load or be refused with a message, quickly and
// without a crash.
TEST_F(TalvexcTest, HostileFilesLoadOrAreRefused)
{
    // 200000 nested elements, with no TALVEX content, must be refused rather than crash.
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    for (int i = 0; i < 200000; ++i)
        deep += "</a>";

    // A single 5 MiB command value (5 << 20 bytes) that must load.
    const std::string longValue = "<TALVEX><record><CtrlNode type=\"20\"><command>" + std::string(5 << 20, 'v') +
                                  "</command></CtrlNode></record></TALVEX>";

    std::string manyAttributes = "<TALVEX><record><CtrlNode type=\"5\"";
    for (int i = 0; i < 20000; ++i)
        manyAttributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    manyAttributes += "><wait>1</wait></CtrlNode></record></TALVEX>";

    // Nine entity levels, each ten times the one before, so lol9 would expand to 10^9 copies of
    // "lol"; the case passes only if gen and fmt output stay within 4096 bytes (plus the fmt
    // allowance).
    std::string entities = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    entities += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
    for (int i = 2; i <= 9; ++i) {
        const std::string prev = "&lol" + std::to_string(i - 1) + ";";
        std::string body;
        for (int k = 0; k < 10; ++k)
            body += prev;
        entities += "<!ENTITY lol" + std::to_string(i) + " \"" + body + "\">\n";
    }
    entities += "]>\n<TALVEX><record><CtrlNode type=\"20\"><command>&lol9;</command></CtrlNode></record></TALVEX>";

    // A fixed seed makes the 64 KiB of random bytes the same on every run.
    std::mt19937 random(20240611u);
    std::string garbage(64 << 10, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random() & 0xFF);

    // loads says whether both commands must succeed; maxOutput bounds the successful output size.
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
        size_t maxOutput;
    } cases[] = {
        {"deep.lcc", deep, false, 0},
        {"long.lcc", longValue, true, (5u << 20) + 64},
        {"attributes.lcc", manyAttributes, true, 1u << 20},
        {"entities.lcc", entities, true, 4096},
        {"garbage.lcc", garbage, false, 0},
        {"empty.lcc", "", false, 0},
    };
    for (const auto& c : cases) {
        const QString path = File(c.name, c.bytes);
        for (const QString& command : {QStringLiteral("gen"), QStringLiteral("fmt")}) {
            const ToolRun run = Talvexc({command, path});
            // ASSERT stops the test here, since a hung or crashed run makes the remaining checks
            // meaningless.
            ASSERT_TRUE(run.finished) << c.name;
            ASSERT_FALSE(run.crashed) << c.name;
            if (c.loads) {
                EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
                EXPECT_GT(run.out.size(), 0u) << c.name;
                // fmt may print up to 512 KiB more than gen; for long.lcc that is 5,242,944 bytes
                // for gen and 5,767,232 for fmt.
                EXPECT_LE(run.out.size(), c.maxOutput + (command == QLatin1String("fmt") ? 512u << 10 : 0u)) << c.name;
            } else {
                EXPECT_EQ(run.exitCode, 1) << c.name;
                EXPECT_EQ(run.out, "") << c.name;
                EXPECT_NE(run.err, "") << c.name;
            }
        }
    }
}

} // namespace
} // namespace talvex
