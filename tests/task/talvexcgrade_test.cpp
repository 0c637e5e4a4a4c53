/*
 * Runs the talvexc tool's "grade" command as a separate process and checks its console lines, exit
 * statuses and report files. File writes inputs into the test's temporary folder. Run starts the
 * tool with standard output and error sent to files in that folder, waits for it, and reads both
 * back into a ToolRun. The first test grades a folder, a single file and a missing file against an
 * inline task and then repeats the run on one thread. The second pins which inputs end with status
 * 0, 1 or 2.
 */
#include "spawnedprocess.h"
#include "text/gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace talvex {
namespace {

using testing::SpawnedProcess;

struct ToolRun {
    // Stays -1 when the tool did not start; out and err then stay empty.
    int exitCode = -1;
    std::string out;
    std::string err;
};

class TalvexcGradeTest : public ::testing::Test {
  protected:
    ToolRun Run(const QStringList& args)
    {
        SpawnedProcess process;
        const QString out = m_dir.filePath(QStringLiteral("out.txt"));
        const QString err = m_dir.filePath(QStringLiteral("err.txt"));
        ToolRun run;
        // Every call sends its output to the same out.txt and err.txt, and both are read right
        // after the wait.
        if (!process.Start(QStringLiteral(TALVEX_BINARY_DIR "/tools/talvexc"), QStringList{"grade"} + args, out, err)) {
            ADD_FAILURE() << "talvexc did not start";
            return run;
        }
        // Waits up to 300000 ms (five minutes); the value Wait returns is taken as the exit code.
        run.exitCode = process.Wait(300000);
        run.out = Read(out);
        run.err = Read(err);
        return run;
    }

    // Creates parent folders first, so nested names such as "class/a/good.txt" work. Bytes are
    // written unchanged, so GBK text stays GBK. Returns the full path.
    QString File(const QString& name, const std::string& bytes)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }

    static std::string Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    static std::string Program(const std::string& body) { return "qzrobot\r\nstart\r\n" + body + "end\r\n"; }

    QTemporaryDir m_dir;
};

TEST_F(TalvexcGradeTest, GradesFilesAndFoldersInNameOrderAndWritesTheReports)
{
    // Full score is 4: 3 points for ending inside the region 方框 and 1 for having ended, which is
    // the denominator in "4/4分" below.
    const QString task = File(QStringLiteral("box.task"), Gbk("talvex-task 1\ntitle 方框\narena room\ntime 10\n"
                                                              "region 方框 rect 1050 600 1350 900\n"
                                                              "goal 3 end inside 方框\ngoal 1 end ended\n"));
    File(QStringLiteral("class/b.txt"), Program("fd(200);\r\n"));
    File(QStringLiteral("class/a/good.txt"), Program("fd(340);\r\n"));
    // The folder also holds these two files, yet only four lines come out below, so neither is
    // graded.
    File(QStringLiteral("class/qzvoc.txt"), "hello\r\n");
    File(QStringLiteral("class/notes.doc"), "x");
    const QString single = File(QStringLiteral("single.txt"), Program("fly();\r\n"));
    const QString csv = m_dir.filePath(QStringLiteral("grades.csv"));
    const QString html = m_dir.filePath(QStringLiteral("grades.html"));
    const QString folder = m_dir.filePath(QStringLiteral("class"));
    // Options may follow the inputs. gone.lcc does not exist.
    const ToolRun run = Run({task, folder, single, m_dir.filePath(QStringLiteral("gone.lcc")), QStringLiteral("--csv"),
                             csv, QStringLiteral("--html"), html});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Expected order: the folder's entries in name order, its subfolder a/ before b.txt, then the
    // other arguments as given. The missing file gives an error line, not a failed run: the exit
    // code is still 0.
    const QStringList lines = QString::fromUtf8(run.out.c_str()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << run.out;
    EXPECT_EQ(lines[0], folder + QStringLiteral("/a/good.txt: 4/4分 通过"));
    // b.txt drives 200 and misses the box, so it gets only the 1 point for having ended.
    EXPECT_EQ(lines[1], folder + QStringLiteral("/b.txt: 1/4分 不通过"));
    EXPECT_EQ(lines[2], single + QStringLiteral(": 0/4分 不通过"));
    EXPECT_TRUE(lines[3].startsWith(m_dir.filePath(QStringLiteral("gone.lcc: 无法检查: ")))) << lines[3].toStdString();

    const std::string table = Read(csv);
    // Five non-empty CR LF rows, one more than the four inputs graded.
    EXPECT_EQ(FromGbk(table).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 5);
    EXPECT_NE(table.find(Gbk("程序有错误: 第3行")), std::string::npos);
    const std::string page = Read(html);
    EXPECT_NE(page.find("<svg"), std::string::npos);

    // Byte for byte the same on a second run, on one thread.
    const QString csv2 = m_dir.filePath(QStringLiteral("again.csv"));
    const QString html2 = m_dir.filePath(QStringLiteral("again.html"));
    // With --jobs 1 the grading runs on one thread, yet console output and both reports must match
    // the default run byte for byte, so nothing depends on how the work was spread.
    const ToolRun again = Run({QStringLiteral("--jobs"), QStringLiteral("1"), task, folder, single,
                               m_dir.filePath(QStringLiteral("gone.lcc")), QStringLiteral("--csv"), csv2,
                               QStringLiteral("--html"), html2});
    EXPECT_EQ(again.out, run.out);
    EXPECT_EQ(Read(csv2), table);
    EXPECT_EQ(Read(html2), page);
}

TEST_F(TalvexcGradeTest, ExitStatuses)
{
    const QString program = File(QStringLiteral("p.txt"), Program("fd(10);\r\n"));
    // A shipped task by name.
    EXPECT_EQ(Run({QStringLiteral("01-drive-box"), program}).exitCode, 0);
    // A task that cannot be read: 1, with the line named.
    const QString bad = File(QStringLiteral("bad.task"), "talvex-task 1\ntitle T\nspeed 3\n");
    const ToolRun badRun = Run({bad, program});
    EXPECT_EQ(badRun.exitCode, 1);
    EXPECT_NE(QString::fromLocal8Bit(badRun.err.c_str()).indexOf(QStringLiteral("第3行")), -1) << badRun.err;
    // A task file that does not exist also gives 1.
    EXPECT_EQ(Run({m_dir.filePath(QStringLiteral("none.task")), program}).exitCode, 1);
    // Wrong usage: 2.
    EXPECT_EQ(Run({}).exitCode, 2);
    EXPECT_EQ(Run({QStringLiteral("01-drive-box")}).exitCode, 2);
    EXPECT_EQ(Run({QStringLiteral("01-drive-box"), program, QStringLiteral("--csv")}).exitCode, 2);
    EXPECT_EQ(Run({QStringLiteral("01-drive-box"), program, QStringLiteral("--jobs"), QStringLiteral("0")}).exitCode,
              2);
    // A report that cannot be written is no success.
    EXPECT_EQ(Run({QStringLiteral("01-drive-box"), program, QStringLiteral("--csv"),
                   m_dir.filePath(QStringLiteral("no/such/folder/x.csv"))})
                  .exitCode,
              1);
}

} // namespace
} // namespace talvex
