/*
 * Checks the main window's document buttons (generate, New and exit) and closing, with any message
 * boxes answered by the text of the button to press. AnswerBoxes records each box's text in
 * m_boxTexts, so a test can count the questions asked and compare their wording. Blocks are put in
 * by reloading the document with a palette block appended, not by clicking the palette.
 */
#include "app/documentcommands.h"
#include "app/mainwindow.h"
#include "catalog/ctrlnode.h"
#include "text/gbk.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "blockfill.h"
#include "modaldialogs.h"

#include <functional>

namespace talvex {
namespace {

class MainWindowDocumentsTest : public ::testing::Test {
  protected:
    void SetUp() override { m_form.show(); }

    void AddBlock(int item) { testing::LoadWithBlockAppended(m_form.CurrentDocument(), testing::PaletteBlock(item)); }

    // Runs action and presses the button of that text on each message box it
    // brings up, recording the boxes' texts.
    void AnswerBoxes(const char* button, const std::function<void()>& action)
    {
        testing::AnswerModals(action, [&](QDialog& dialog) { testing::PressButton(dialog, button, &m_boxTexts); });
    }

    TForm1 m_form;
    QStringList m_boxTexts;
};

TEST_F(MainWindowDocumentsTest, GenerateButtonFillsTheCodeView)
{
    AddBlock(5);
    QTest::mouseClick(m_form.SpeedButton(7), Qt::LeftButton);
    // Palette item 5 by itself generates one wait(0); line between the start and end markers.
    EXPECT_EQ(m_form.Memo1()->toPlainText(), QStringLiteral("qzrobot\nstart\nwait(0);\nend\n"));
    // Filling the view must not leave its updates switched off.
    EXPECT_TRUE(m_form.Memo1()->updatesEnabled());
}

TEST_F(MainWindowDocumentsTest, NewButtonOnAnEmptyFlowchartAsksNothing)
{
    // Generated text counts as no typed work: New after Generate asks nothing, clears the code
    // view and leaves a flow of three items.
    QTest::mouseClick(m_form.SpeedButton(7), Qt::LeftButton);
    QTest::mouseClick(m_form.SpeedButton(1), Qt::LeftButton);
    EXPECT_TRUE(m_boxTexts.isEmpty());
    EXPECT_TRUE(m_form.Memo1()->toPlainText().isEmpty());
    EXPECT_EQ(m_form.Flows().Count(), 3);
    EXPECT_EQ(m_form.windowTitle(), ApplicationTitle());
}

// A program typed into the code view is the pupil's work too: the exit
// button, New and "生成" ask before it goes, and "No" keeps it.
TEST_F(MainWindowDocumentsTest, TypedProgramIsNotThrownAwayWithoutAQuestion)
{
    // The prompt is held as GBK bytes with a \r\n break, while the box shows it with a plain \n.
    const QString question = FromGbk(DiscardProgramTextPrompt()).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_form.Memo1()->setFocus();
    QTest::keyClicks(m_form.Memo1(), QStringLiteral("fd(20);"));
    // Exit (5), New (1) and generate (7) must each ask once, and answering No must keep both the
    // window and the typed text.
    for (int button : {5, 1, 7}) {
        AnswerBoxes("&No", [&] { QTest::mouseClick(m_form.SpeedButton(button), Qt::LeftButton); });
        EXPECT_TRUE(m_form.isVisible()) << button;
        EXPECT_EQ(m_form.Memo1()->toPlainText(), QStringLiteral("fd(20);")) << button;
    }
    ASSERT_EQ(m_boxTexts.size(), 3);
    for (const QString& text : m_boxTexts)
        EXPECT_EQ(text, question);

    // Yes lets the exit button go ahead, hiding the window after a fourth question.
    AnswerBoxes("&Yes", [&] { QTest::mouseClick(m_form.SpeedButton(5), Qt::LeftButton); });
    EXPECT_FALSE(m_form.isVisible());
    EXPECT_EQ(m_boxTexts.size(), 4);
}

TEST_F(MainWindowDocumentsTest, ClosingWithUnsavedChangesAsks)
{
    AddBlock(1);
    bool closed = true;
    // Cancel on the save question makes close() return false and keeps the window.
    AnswerBoxes("Cancel", [&] { closed = m_form.close(); });
    EXPECT_FALSE(closed);
    EXPECT_TRUE(m_form.isVisible());
    ASSERT_EQ(m_boxTexts.size(), 1);
    EXPECT_EQ(m_boxTexts[0], QString::fromUtf8(u8"流程图文件的内容已经被更改,\n是否保存更改?"));

    // No discards the changes, so the exit button closes the window after a single further
    // question.
    AnswerBoxes("&No", [&] { QTest::mouseClick(m_form.SpeedButton(5), Qt::LeftButton); });
    EXPECT_FALSE(m_form.isVisible());
    EXPECT_EQ(m_boxTexts.size(), 2);
}

TEST_F(MainWindowDocumentsTest, FileNameReachesTheCaption)
{
    m_form.CurrentDocument().SetCurrentFileName(QStringLiteral("/somewhere/robot1.lcc"));
    EXPECT_EQ(m_form.CurrentFileName(), QStringLiteral("/somewhere/robot1.lcc"));
    EXPECT_EQ(m_form.windowTitle(), ApplicationTitle() + QStringLiteral(" - robot1.lcc"));
    // Clearing the name through the form must reach the document and bring back the bare
    // application title.
    m_form.SetCurrentFile(QString());
    EXPECT_TRUE(m_form.CurrentDocument().CurrentFileName().isEmpty());
    EXPECT_EQ(m_form.windowTitle(), ApplicationTitle());
}

} // namespace
} // namespace talvex
