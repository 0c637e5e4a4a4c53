/*
 * Runs the talvexc command-line tool as a separate process against a simulated robot, then checks
 * its exit code, its standard output and standard error, and what the robot received. Talvexc
 * starts the binary with both streams sent to files in a temporary directory and reads them back
 * once the process has ended. The TalvexcSend fixture writes the program file that a test hands to
 * the tool. The cases are a successful send, a refused grant, a port that cannot be opened, and
 * inputs that must be refused before any port is tried.
 */
#include "robotprocess.h"
#include "spawnedprocess.h"
#include "text/gbk.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using talvex::testing::RobotProcess;

namespace {

// Result of one tool run; exitCode stays -1 when the process could not be started, and both
// streams then stay empty.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// An unreadable or missing capture comes back as an empty array, so the checks on it fail rather
// than this helper.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each call has its own temporary directory, which is removed when the function returns, after
// both captures have been read; the wait is given a limit of 30000.
ToolRun Talvexc(const QStringList& arguments)
{
    QTemporaryDir dir;
    talvex::testing::SpawnedProcess process;
    ToolRun run;
    if (!process.Start(QStringLiteral(TALVEX_BINARY_DIR "/tools/talvexc"), arguments, dir.filePath("out"),
                       dir.filePath("err")))
        return run;
    run.exitCode = process.Wait(30000);
    run.out = ReadAll(dir.filePath("out"));
    run.err = ReadAll(dir.filePath("err"));
    return run;
}

class TalvexcSend : public ::testing::Test {
  protected:
    // Always writes to program.txt in the fixture's directory, so a second call in one test would
    // overwrite the first.
    QString WriteProgram(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath("program.txt");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(TalvexcSend, SendsTheCleanedTextAndReportsInUtf8)
{
    RobotProcess robot;
    std::string error;
    ASSERT_TRUE(robot.Start({}, &error)) << error;
    // Mixes CRLF, bare CR and LF line ends with a block comment. The robot must get 30 bytes: 9
    // for "qzrobot", 7 for "start", 9 for "fd(20);" once the comment and its leading space are
    // dropped, and 5 for "end", each line ending in CRLF, the last one included.
    const QString path = WriteProgram("qzrobot\r\nstart\rfd(20); /* \xC7\xB0 */\nend");
    const ToolRun run = Talvexc({"send", "--port", robot.Device(), path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The result line goes to standard output in UTF-8, while the progress such as "1/1" goes to
    // standard error.
    EXPECT_EQ(run.out.toStdString(), std::string("30") + u8"字节数据发送成功" + "\n");
    EXPECT_TRUE(run.err.contains("1/1"));
    ASSERT_TRUE(robot.WaitForExit());
    EXPECT_EQ(robot.Out(), "qzrobot\r\nstart\r\nfd(20);\r\nend\r\n");
}

TEST_F(TalvexcSend, RefusedGrantReportsFailure)
{
    RobotProcess robot;
    std::string error;
    ASSERT_TRUE(robot.Start({"--refuse-grant"}, &error)) << error;
    const ToolRun run = Talvexc({"send", "--port", robot.Device(), WriteProgram("start\nend\n")});
    EXPECT_EQ(run.exitCode, 1);
    // The cleaned "start\r\nend\r\n" is 12 bytes, and the failure line still reports that count.
    EXPECT_EQ(run.out.toStdString(), std::string("12") + u8"字节数据发送失败" + "\n");
}

TEST_F(TalvexcSend, PortThatCannotBeOpenedFails)
{
    // A path inside the temporary directory that does not exist; the error must name it, and
    // nothing is printed to standard output.
    const ToolRun run = Talvexc({"send", "--port", m_dir.filePath("no-such-tty"), WriteProgram("start\n")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("no-such-tty"));
}

// The file is read as the editor reads it: a pipe nobody writes is not waited
// on, an endless device stops at the program limit, and a text that cleans to
// nothing is refused. None of them reaches the port.
TEST_F(TalvexcSend, PipesDevicesAndEmptyProgramsAreRefusedBeforeThePort)
{
    const QString pipe = m_dir.filePath("pipe.txt");
    // A named pipe that no process writes to, so a tool that waited on it would hang until the
    // wait limit.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const std::pair<QString, const char*> cases[] = {
        {pipe, u8"没有下载"},
        {QStringLiteral("/dev/zero"), "larger than 2 MB"},
        {WriteProgram("/* just a comment */\r\n   \r\n"), u8"没有下载"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path.toStdString());
        // Every case names a port that cannot be opened, so an error naming that port would show
        // the tool got as far as the port.
        const ToolRun run = Talvexc({"send", "--port", m_dir.filePath("no-such-tty"), path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(expected)) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("no-such-tty")) << run.err.toStdString();
    }
}

} // namespace
