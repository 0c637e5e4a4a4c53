/*
 * Tests the program check on the code view's text. It covers the Check tool button, F7 listing
 * findings under the code view, and clicks on a finding selecting its line and its block. It also
 * covers canvas marks on blocks whose begin and end do not pair, the question asked before a
 * download with errors, and the code view's gutter and colouring. Each ProgramCheckTest builds,
 * shows and activates its own TForm1 so that key clicks reach it. The shared text kFaulty yields
 * exactly three findings, and several tests rely on that count and on its lines.
 */
#include "app/canvasmarks.h"
#include "app/codeview.h"
#include "app/findingspanel.h"
#include "app/mainwindow.h"
#include "app/programcheck.h"
#include "app/programhighlighter.h"
#include "app/startup.h"
#include "catalog/catalog.h"
#include "link/ui/downloaddialog.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

#include "blockfill.h"
#include "modaldialogs.h"

#include <gtest/gtest.h>

namespace talvex {
namespace {

// The tests expect exactly three findings from this text and expect the text to be unchanged after
// each check.
const QString kFaulty = QStringLiteral("qzrobot\nstart\nloop(3)\n{\nmotor(300,0);\njump();\nend\n");

class ProgramCheckTest : public ::testing::Test {
  protected:
    ProgramCheckTest()
    {
        m_form.show();
        // Making the form the active window lets QTest::keyClick deliver F7 to the code view as a
        // real key press would.
        QApplication::setActiveWindow(&m_form);
    }

    TForm1 m_form;
};

TEST_F(ProgramCheckTest, ButtonOnItsSpotWithTooltipAndTheTenButtonsUnmoved)
{
    QToolButton* check = m_form.ExtraToolButton(ExtraTool::Check);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->geometry().left(), ExtraToolSpotOf(ExtraTool::Check).left);
    EXPECT_FALSE(check->toolTip().isEmpty());
    EXPECT_EQ(check->defaultAction()->text(), QString::fromUtf8("检查"));
    // Only the extra Check button carries a tooltip; each of the ten speed buttons must have none.
    for (int n = 1; n <= 10; ++n)
        EXPECT_TRUE(m_form.SpeedButton(n)->toolTip().isEmpty()) << n;
}

TEST_F(ProgramCheckTest, F7ListsTheFindingsUnderTheCodeView)
{
    m_form.Memo1()->setPlainText(kFaulty);
    EXPECT_FALSE(m_form.Findings()->isVisible());
    QTest::keyClick(m_form.Memo1(), Qt::Key_F7);
    EXPECT_TRUE(m_form.Findings()->isVisible());
    const auto& findings = m_form.Findings()->Findings();
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(findings[0].line, 3); // the loop without "}"
    EXPECT_EQ(findings[1].line, 5); // speed 300
    EXPECT_EQ(findings[2].line, 6); // unknown statement
    ASSERT_EQ(m_form.Findings()->count(), 3);
    // Column 7 of motor(300,0); is the 3 of 300, counting the first character as column 1.
    EXPECT_TRUE(m_form.Findings()->item(1)->text().startsWith(QString::fromUtf8("第5行 第7列 错误: ")))
        << m_form.Findings()->item(1)->text().toStdString();
    EXPECT_EQ(m_form.Memo1()->toPlainText(), kFaulty);

    m_form.Memo1()->setPlainText(QStringLiteral("qzrobot\nstart\nend"));
    QTest::keyClick(m_form.Memo1(), Qt::Key_F7);
    // A clean program empties the findings, yet the list keeps one message row, so count and
    // Findings size differ here.
    EXPECT_TRUE(m_form.Findings()->Findings().empty());
    EXPECT_EQ(m_form.Findings()->count(), 1); // "没有发现问题。"
}

TEST_F(ProgramCheckTest, ClickOnAFindingSelectsItsLine)
{
    m_form.Memo1()->setPlainText(kFaulty);
    m_form.Check().Run();
    QListWidget* panel = m_form.Findings();
    const QRect row = panel->visualItemRect(panel->item(2));
    QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(m_form.Memo1()->textCursor().selectedText(), QStringLiteral("jump();"));
    EXPECT_EQ(m_form.Memo1()->textCursor().block().blockNumber(), 5);
}

TEST_F(ProgramCheckTest, CanvasMarksTheBlocksWhoseBeginAndEndDoNotPair)
{
    // A loop tail without its head, an endless loop head without its tail.
    m_form.CurrentDocument().LoadBlocks(testing::KindBlocks({bkLoopEnd, bkLimLoopBegin, bkZhiXing}));
    const std::vector<FcObject*> blocks = m_form.Flows().BlockObjects();
    auto nodeTexts = [&] {
        return m_form.Flows().BlockShownBy(blocks[0])->data.nodeText +
               m_form.Flows().BlockShownBy(blocks[1])->data.nodeText;
    };
    // Comparing node texts before and after shows that the check marks blocks without editing
    // their data.
    const std::string nodeTextsBefore = nodeTexts();
    m_form.SpeedButton7Click();
    QTest::keyClick(m_form.Memo1(), Qt::Key_F7);
    ASSERT_NE(m_form.Marks(), nullptr);
    EXPECT_EQ(m_form.Marks()->Marked(), (std::vector<ObjectId>{blocks[0]->Id(), blocks[1]->Id()}));
    EXPECT_TRUE(m_form.Marks()->isVisible());
    EXPECT_EQ(nodeTexts(), nodeTextsBefore);

    // A click on a finding selects its block as well as its line.
    QListWidget* panel = m_form.Findings();
    int headRow = -1;
    for (int i = 0; i < panel->count(); ++i) {
        if (m_form.Findings()->Findings()[static_cast<size_t>(i)].line == 4)
            headRow = i;
    }
    ASSERT_GE(headRow, 0);
    QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, panel->visualItemRect(panel->item(headRow)).center());
    EXPECT_EQ(m_form.Chart().SingleSelection(), blocks[1]);

    // Once the text is edited by hand its lines no longer belong to blocks.
    m_form.Memo1()->appendPlainText(QStringLiteral("fd(1);"));
    QTest::keyClick(m_form.Memo1(), Qt::Key_F7);
    EXPECT_TRUE(m_form.Marks()->Marked().empty());
    EXPECT_FALSE(m_form.Marks()->isVisible());
}

TEST_F(ProgramCheckTest, DownloadOfAProgramWithErrorsAsksFirst)
{
    // CreateForms makes the download dialog a direct child of the form, so this instance can be
    // compared with the dialog that opens.
    CreateForms(m_form);
    auto* dialog = m_form.findChild<TFormDownload*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(dialog, nullptr);
    struct Run {
        QString text;
        bool answer;
        int expectedAsked; // errors asked about, 0 when not asked
        bool expectDialog;
    };
    // Errors answered no skip the dialog and answered yes open it; a text with only a warning
    // opens the dialog without calling the question, leaving asked at 0.
    const Run runs[] = {
        {kFaulty, false, 3, false},
        {kFaulty, true, 3, true},
        {QStringLiteral("qzrobot\nstart\nend\nfd(1);"), false, 0, true}, // a warning does not ask
    };
    for (const Run& run : runs) {
        m_form.Memo1()->setPlainText(run.text);
        int asked = 0;
        // The hook stands in for the question box: it records the error count it is given and
        // returns the run's answer.
        m_form.AskDownloadDespiteErrors = [&](int errors) {
            asked = errors;
            return run.answer;
        };
        bool dialogShown = false;
        talvex::testing::AnswerModals([&] { QTest::mouseClick(m_form.SpeedButton(6), Qt::LeftButton); },
                                      [&](QDialog& shown) {
                                          dialogShown = &shown == dialog;
                                          // done(1) closes whichever dialog opened, so the click
                                          // returns and the loop goes on to the next run.
                                          shown.done(1);
                                      });
        EXPECT_EQ(asked, run.expectedAsked);
        EXPECT_EQ(dialogShown, run.expectDialog);
    }
}

TEST_F(ProgramCheckTest, CodeViewNumbersAndColoursLinesWithoutChangingThem)
{
    auto* view = dynamic_cast<CodeView*>(m_form.Memo1());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->font().fixedPitch());
    EXPECT_GE(view->font().pixelSize(), 13);
    const QString text = QStringLiteral("qzrobot\nstart\nfd(20); /* go\na=pc0()+7;\nend");
    view->setPlainText(text);
    EXPECT_EQ(view->toPlainText(), text);
    EXPECT_GT(view->LineNumberWidth(), 0);
    // The viewport is shifted right by exactly the gutter width, so the line numbers sit beside
    // the text rather than over it.
    EXPECT_EQ(view->viewport()->geometry().left() - view->contentsRect().left(), view->LineNumberWidth());

    auto* highlighter = view->document()->findChild<ProgramHighlighter*>();
    ASSERT_NE(highlighter, nullptr);
    // Line and column both count from zero; a position outside every format range gives a default
    // format, which would fail the comparisons.
    auto formatAt = [&](int line, int column) {
        const QTextBlock block = view->document()->findBlockByNumber(line);
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (column >= range.start && column < range.start + range.length)
                return range.format;
        }
        return QTextCharFormat();
    };
    using Role = ProgramHighlighter::Role;
    EXPECT_EQ(formatAt(0, 0), highlighter->FormatOf(Role::Keyword));
    EXPECT_EQ(formatAt(2, 0), highlighter->FormatOf(Role::Command));
    EXPECT_EQ(formatAt(2, 3), highlighter->FormatOf(Role::Number));
    EXPECT_EQ(formatAt(2, 10), highlighter->FormatOf(Role::Comment));
    EXPECT_EQ(formatAt(3, 2), highlighter->FormatOf(Role::Sensor));
    EXPECT_NE(highlighter->FormatOf(Role::Keyword), highlighter->FormatOf(Role::Comment));
}

} // namespace
} // namespace talvex
