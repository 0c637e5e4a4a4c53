#include "lang/program.h"
#include "sim/robottext.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace talvex::sim {
namespace {

// Comments and blank lines never reach the robot; the simulator's lines are
// still the user's.
TEST(RobotTextTest, KeptLinesRememberTheUsersLine)
{
    const RobotText robot = CleanViewText(QStringLiteral("qzrobot\nstart\n/* 注释\n\n  led(3);   /* 灯\nend\n"));
    EXPECT_EQ(robot.text, "qzrobot\r\nstart\r\n  led(3);\r\nend\r\n");
    EXPECT_EQ(robot.sourceLines, (std::vector<int>{1, 2, 5, 6}));

    const RobotText file = CleanProgramText("qzrobot\r\nstart\n\r/* c\r\nfd(1);\rend");
    EXPECT_EQ(file.text, "qzrobot\r\nstart\r\nfd(1);\r\nend\r\n");
    EXPECT_EQ(file.sourceLines, (std::vector<int>{1, 2, 5, 6}));
}

// A lone CR or LF byte inside a view line (a raw-byte character, as a
// generated value can hold) breaks the download's text and the checker's
// count, but not the view's: both pieces are that view line.
TEST(RobotTextTest, ARawLineBreakInsideAViewLineKeepsItsNumber)
{
    const QString view = QStringLiteral("qzrobot\nstart\na=1;") + RawByteChar('\r') + QStringLiteral("b=2;\nend");
    const RobotText robot = CleanViewText(view);
    EXPECT_EQ(robot.text, "qzrobot\r\nstart\r\na=1;\r\nb=2;\r\nend\r\n");
    EXPECT_EQ(robot.sourceLines, (std::vector<int>{1, 2, 3, 3, 4}));
    EXPECT_EQ(ViewLinesOfCheckedLines(view), (std::vector<int>{1, 2, 3, 3, 4}));
    // The checker's line 5 ("end") is the view's line 4.
    const lang::Program checked = lang::ParseProgram(ToGbk(view));
    EXPECT_EQ(checked.lineCount, 5);

    const RobotText generated = CleanUserLines({"qzrobot", "start", "a=1;\rb=2;", "/* sub: x", "end"});
    EXPECT_EQ(generated.sourceLines, (std::vector<int>{1, 2, 3, 3, 5}));
}

TEST(RobotTextTest, RenumberingCoversStatementsBracesAndFindings)
{
    const RobotText robot = CleanViewText(QStringLiteral("qzrobot\nstart\n/* x\nloop(2)\n\n{\na=1/0;\n}\nend\n"));
    lang::Program program = lang::ParseProgram(robot.text);
    RenumberLines(program, robot.sourceLines);
    ASSERT_EQ(program.body.size(), 1u);
    const lang::Statement& loop = program.statements[static_cast<size_t>(program.body[0])];
    EXPECT_EQ(loop.line, 4);
    ASSERT_EQ(loop.branches.size(), 1u);
    EXPECT_EQ(loop.branches[0].openLine, 6);
    EXPECT_EQ(loop.branches[0].closeLine, 8);
    ASSERT_EQ(loop.branches[0].body.size(), 1u);
    EXPECT_EQ(program.statements[static_cast<size_t>(loop.branches[0].body[0])].line, 7);
    ASSERT_FALSE(program.findings.empty()); // the division by a constant 0
    EXPECT_EQ(program.findings[0].line, 7);
}

} // namespace
} // namespace talvex::sim
