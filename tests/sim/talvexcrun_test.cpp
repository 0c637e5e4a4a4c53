/*
 * Runs the talvexc tool's run command as a child process and checks what it writes. Stdout must
 * hold one JSON object per line, each a change of state, ending with an end event; errors go to
 * stderr with an exit code. The fixture writes input files and the tool's stdout and stderr into
 * one temporary directory per test. Run parses each nonempty stdout line, and the tests cover
 * plain text, generated projects with block numbers and --vars, arenas, claps, the time limit and
 * exit codes 0, 1 and 2.
 */
#include "catalog/catalog.h"
#include "lang/syntax.h"
#include "nodetext.h"
#include "spawnedprocess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace talvex {
namespace {

using testing::CrLfLines;
using testing::NodeText;
using testing::SpawnedProcess;

struct ToolRun {
    // Stays -1 when the tool fails to start.
    int exitCode = -1;
    std::vector<QJsonObject> lines;
    std::string out;
    std::string err;
};

class TalvexcRunTest : public ::testing::Test {
  protected:
    ToolRun Run(const QStringList& args)
    {
        SpawnedProcess process;
        const QString out = m_dir.filePath(QStringLiteral("out.txt"));
        const QString err = m_dir.filePath(QStringLiteral("err.txt"));
        ToolRun run;
        // Stdout and stderr go to files in the temporary directory rather than pipes, and are read
        // back after Wait.
        if (!process.Start(QStringLiteral(TALVEX_BINARY_DIR "/tools/talvexc"), QStringList{"run"} + args, out, err)) {
            ADD_FAILURE() << "talvexc did not start";
            return run;
        }
        // Waits up to 120 s for the tool to exit.
        run.exitCode = process.Wait(120000);
        run.out = Read(out);
        run.err = Read(err);
        for (const QByteArray& line : QByteArray::fromStdString(run.out).split('\n')) {
            // Skips the empty piece left after the final newline, and any blank line.
            if (line.isEmpty())
                continue;
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(line, &error);
            // A line that is not an object only records a failure; document.object() then gives an
            // empty object, so later indices still line up with stdout.
            EXPECT_TRUE(document.isObject()) << line.toStdString();
            run.lines.push_back(document.object());
        }
        return run;
    }

    QString File(const char* name, const std::string& bytes)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes the bytes as given, so CRLF line ends reach the tool unchanged.
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }

    static std::string Read(const QString& path)
    {
        QFile file(path);
        // A missing output file reads as an empty string.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    QTemporaryDir m_dir;
};

TEST_F(TalvexcRunTest, PrintsOneObjectPerChangeEndingWithEnd)
{
    // Comments and blank lines go before the robot sees the text, as in a download.
    const QString path = File(
        "p.txt", CrLfLines({"qzrobot", "start", "/* drive", "", "led(6);", "fd(100);", "lt(50);   /* turn", "end"}));
    const ToolRun run = Run({path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_GE(run.lines.size(), 4u) << run.out;
    for (const QJsonObject& line : run.lines) {
        for (const char* key : {"t_ms", "x_mm", "y_mm", "heading_deg", "leds", "line"})
            EXPECT_TRUE(line.contains(QLatin1String(key))) << key;
    }
    // lines[0] is the starting state, so the first change, led(6), is lines[1].
    const QJsonObject& led = run.lines[1];
    EXPECT_EQ(led["leds"].toInt(), 6);
    // Lines are numbered as the code view numbers them, comments and blank
    // lines counted.
    EXPECT_EQ(led["line"].toInt(), 5);
    EXPECT_EQ(led["block"].toInt(), 0); // a program text has no blocks
    const QJsonObject& end = run.lines.back();
    EXPECT_EQ(end["event"].toString(), "end");
    EXPECT_EQ(end["reason"].toString(), "end");
    // fd(100) takes 1000 ms and lt(50) takes 500 ms, 1500 ms in all.
    EXPECT_EQ(end["t_ms"].toInt(), 1500);
    // Start x 400 plus one second of fd(100) travel, 300 * 200 / 255 mm.
    EXPECT_NEAR(end["x_mm"].toDouble(), 400 + 300.0 * 200 / 255, 0.1);
    EXPECT_GT(end["heading_deg"].toDouble(), 50); // a left turn grows the heading
}

TEST_F(TalvexcRunTest, AProjectIsGeneratedFirst)
{
    const std::string project =
        CrLfLines({"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", "<TALVEX>", "  <record>",
                   "    <CtrlNode type=\"15\">", "      <led>2</led>", "    </CtrlNode>", "  </record>", "</TALVEX>"});
    const ToolRun run = Run({File("p.lcc", project)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_GE(run.lines.size(), 2u);
    // The project has one LED block setting 2, and the generated program's final state shows it.
    EXPECT_EQ(run.lines.back()["leds"].toInt(), 2);
}

// Records name the line as the code view shows the generated text and the
// block's place in the column; a comment block (the subroutine's) writes a
// line the robot never receives, which shifts nothing.
TEST_F(TalvexcRunTest, AProjectsRecordsNameTheBlockAndWithVarsTheChangedVariables)
{
    std::string project = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<TALVEX>\r\n";
    // An expression block a=5, a subroutine-start block naming x, and an LED block setting 2.
    for (const std::string& node :
         {NodeText(bkBiaoDaShi - 576, {{"command", "a=5"}}), NodeText(bkSubBegin - 576, {{"sub", "x"}}),
          NodeText(bkLED - 576, {{"led", "2"}})}) {
        project += "  <record>\r\n";
        for (const std::string_view line : lang::SplitLines(node))
            project += "    " + std::string(line) + "\r\n";
        project += "  </record>\r\n";
    }
    project += "</TALVEX>\r\n";
    const QString path = File("p.lcc", project);

    const ToolRun plain = Run({path});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    for (const QJsonObject& line : plain.lines)
        EXPECT_FALSE(line.contains(QLatin1String("vars")));
    ASSERT_GE(plain.lines.size(), 3u) << plain.out;
    EXPECT_EQ(plain.lines[1]["leds"].toInt(), 2);
    EXPECT_EQ(plain.lines[1]["line"].toInt(), 5); // qzrobot, start, a=5;, /* sub: x, led(2);
    // The LED block is the third block in the column, so blocks are counted from 1 and 0 means no
    // block.
    EXPECT_EQ(plain.lines[1]["block"].toInt(), 3);
    EXPECT_EQ(plain.lines.front()["block"].toInt(), 0);
    EXPECT_EQ(plain.lines.back()["block"].toInt(), 0); // after "end"

    // A variable's change is a change of state of its own with --vars.
    const ToolRun vars = Run({"--vars", path});
    EXPECT_EQ(vars.exitCode, 0) << vars.err;
    ASSERT_GE(vars.lines.size(), 4u) << vars.out;
    EXPECT_EQ(vars.lines[1]["line"].toInt(), 3);
    EXPECT_EQ(vars.lines[1]["block"].toInt(), 1);
    EXPECT_EQ(vars.lines[1]["vars"].toObject(), QJsonObject({{"a", 5}}));
    EXPECT_EQ(vars.lines[2]["block"].toInt(), 3);
    // A record with no variable change still carries vars, as an empty object.
    EXPECT_EQ(vars.lines[2]["vars"].toObject(), QJsonObject());
}

TEST_F(TalvexcRunTest, ClapsArenasAndTheTimeLimit)
{
    const QString path = File("p.txt", CrLfLines({"qzrobot", "start", "lim_loop", "{", "a=mic();", "if(a==1)", "{",
                                                  "led(0);", "fdx();", "}", "}", "end"}));
    const ToolRun run = Run({"--arena", "maze", "--seconds", "3", "--clap", "1500", path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_FALSE(run.lines.empty());
    // The maze arena's start x is 200, not the room's 400.
    EXPECT_EQ(run.lines.front()["x_mm"].toDouble(), 200); // the maze's start
    int claps = 0;
    for (const QJsonObject& line : run.lines) {
        if (line["event"].toString() == "clap") {
            ++claps;
            // The clap is recorded exactly at the time given by --clap, 1500 ms.
            EXPECT_EQ(line["t_ms"].toInt(), 1500);
        }
    }
    EXPECT_EQ(claps, 1);
    EXPECT_EQ(run.lines.back()["reason"].toString(), "time");
    // --seconds 3 ends the endless lim_loop at 3000 ms with reason time.
    EXPECT_EQ(run.lines.back()["t_ms"].toInt(), 3000);
    // The loop heard the clap and ran led(0) before the limit.
    EXPECT_EQ(run.lines.back()["leds"].toInt(), 0);
}

TEST_F(TalvexcRunTest, ExitCodes)
{
    const QString good = File("good.txt", CrLfLines({"qzrobot", "start", "end"}));
    const QString bad = File("bad.txt", CrLfLines({"qzrobot", "start", "fd(;", "end"}));
    const QString fault = File("fault.txt", CrLfLines({"qzrobot", "start", "a=0;", "a=1%a;", "end"}));
    // An arena file with only a header and a size line is rejected, and its message names size.
    const QString arena = File("bad.arena", "talvex-arena 1\nsize 10 10\n");
    struct Case {
        QStringList args;
        int exitCode;
        const char* message; // on stderr, UTF-8
    } const cases[] = {
        {{good}, 0, ""},
        {{bad}, 1, "第3行"},
        {{fault}, 1, "第4行: 除数是0, 程序运行到这里会停止"}, // a run-time error, the checker's words
        {{m_dir.filePath("missing.txt")}, 1, "missing.txt"},
        {{"--arena", arena, good}, 1, "size"},
        {{"--arena", "nowhere", good}, 1, "找不到场地“nowhere”"},
        {{}, 2, "用法"},
        // A bad value names its option.
        {{"--seconds", "0", good}, 2, "选项 --seconds 的值“0”无效"},
        {{"--seconds", "x", good}, 2, "选项 --seconds 的值“x”无效"},
        {{"--clap", "-5", good}, 2, "选项 --clap 的值“-5”无效"},
        {{"--max-records", "0", good}, 2, "选项 --max-records 的值“0”无效"},
        {{"--speed", "2", good}, 2, "用法"},
        {{good, good}, 2, "用法"},
    };
    // Exit code 0 is success, 1 a bad program, file, arena or run-time fault, and 2 a usage or
    // option error.
    for (const Case& c : cases) {
        const ToolRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args.join(' ').toStdString() << "\n" << run.err;
        // A run that fails after writing records must end them with reason error.
        if (c.exitCode == 1 && !run.lines.empty()) {
            EXPECT_EQ(run.lines.back()["reason"].toString(), "error");
        }
    }
}

} // namespace
} // namespace talvex
