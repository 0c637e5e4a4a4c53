#include "app/currentprogram.h"
#include "app/mainwindow.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace talvex {
namespace {

// Every reader gets the same value until the text changes; an edit makes the
// next read a new value of the new text, and says so.
TEST(CurrentProgram, OneValuePerEditOfTheCodeView)
{
    TForm1 form;
    const CurrentProgram& program = form.Program();
    QSignalSpy changed(&program, &CurrentProgram::Changed);
    form.Memo1()->setPlainText(QStringLiteral("qzrobot\nstart\nfd(20); /* go */\nend"));
    const auto first = program.Value();
    EXPECT_EQ(program.Value(), first);
    EXPECT_EQ(first->CleanedBytes(), "qzrobot\r\nstart\r\nfd(20);\r\nend\r\n");
    EXPECT_EQ(first->Parsed().ErrorCount(), 0);

    const int changes = changed.count();
    EXPECT_GE(changes, 1);
    form.Memo1()->moveCursor(QTextCursor::End);
    QTest::keyClicks(form.Memo1(), "x");
    EXPECT_GT(changed.count(), changes);
    const auto second = program.Value();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->CleanedBytes(), "qzrobot\r\nstart\r\nfd(20);\r\nendx\r\n");
    EXPECT_GT(second->Parsed().ErrorCount(), 0);
}

// The line map follows both the text and the flowchart.
TEST(CurrentProgram, BlocksFollowTheFlowchartAndTheText)
{
    TForm1 form;
    form.CurrentDocument().InsertBlock(1);
    form.SpeedButton(7)->click();
    const CurrentProgram& program = form.Program();
    EXPECT_NE(program.Blocks().BlockOfLine(3), kNoObject);
    EXPECT_EQ(program.Blocks().BlockOfLine(1), kNoObject);

    // The block gone: the text no longer is what the flowchart generates.
    form.CurrentDocument().DeleteSelectedBlock();
    EXPECT_EQ(program.Blocks().BlockOfLine(3), kNoObject);
    form.CurrentDocument().Undo();
    EXPECT_NE(program.Blocks().BlockOfLine(3), kNoObject);
    // A hand edit: no line belongs to a block any more.
    form.Memo1()->setPlainText(form.Memo1()->toPlainText() + QStringLiteral("\n/* note */"));
    EXPECT_EQ(program.Blocks().BlockOfLine(3), kNoObject);
}

} // namespace
} // namespace talvex
