#include "app/canvasview.h"
#include "app/findingspanel.h"
#include "app/importcommand.h"
#include "app/mainwindow.h"
#include "catalog/catalog.h"
#include "codegen/generator.h"
#include "codegen/programtext.h"
#include "project/filebytes.h"
#include "text/gbk.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "modaldialogs.h"

#include <functional>

#include "paletteclick.h"

namespace talvex {
namespace {

// A program that covers loops, an if chain, captions that show parameters and
// blocks whose captions never change.
const QString kProgram = QStringLiteral("qzrobot\nstart\nloop(3)\n{\nfd(20);\nb=adc2();\n}\nif(b>500)\n{\n"
                                        "voicex(1);\n}\nelse\n{\na=a+1;\n}\nwait(150);\nend\n");
// Two errors: an unknown statement on line 3 and a loop that is never closed.
const QString kFaulty = QStringLiteral("qzrobot\nstart\njump(3);\nloop(2)\n{\nfd(1);\nend\n");

class ImportCommandTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        m_form.show();
        m_form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    }

    const FlowList& Flow() const { return m_form.Flows(); }
    Document& Doc() { return m_form.CurrentDocument(); }
    QToolButton* Button() { return m_form.ExtraToolButton(ExtraTool::Import); }

    // The blocks as kind and node text, in column order.
    std::vector<std::pair<int32_t, std::string>> Blocks()
    {
        std::vector<std::pair<int32_t, std::string>> blocks;
        for (const FcObject* object : Flow().BlockObjects())
            blocks.emplace_back(Flow().KindOf(object), Flow().BlockShownBy(object)->data.nodeText);
        return blocks;
    }

    // The program text file the generate command would make of the flowchart.
    std::string GeneratedFile()
    {
        std::vector<std::string> lines;
        EXPECT_TRUE(GenerateProgram(Flow(), lines));
        return ViewTextToFileBytes(GeneratedTextToView(JoinProgramLines(lines)));
    }

    void AddPaletteBlocks(std::initializer_list<int> items)
    {
        for (int item : items) {
            m_form.CurrentDocument().Select(static_cast<TNormalSpot*>(Flow().Item(1))->Marker->Id());
            if (!ClickPaletteItem(*m_form.dxNavBar1(), item))
                ADD_FAILURE() << "no palette item " << item;
        }
    }

    // Runs action and presses the button of that text on each message box it
    // brings up, recording the boxes' texts.
    void AnswerBoxes(const char* button, const std::function<void()>& action)
    {
        testing::AnswerModals(action, [&](QDialog& dialog) { testing::PressButton(dialog, button, &m_boxTexts); });
    }

    // Ctrl+Z on the canvas, once a closed box has handed activation back as a
    // window manager would.
    void UndoOnCanvas()
    {
        m_form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
        QTest::keyClick(m_form.dxFlowChart1(), Qt::Key_Z, Qt::ControlModifier);
    }

    TForm1 m_form;
    QStringList m_boxTexts;
};

TEST_F(ImportCommandTest, ButtonOnItsSpotWithTooltipAndTheOtherButtonsAsTheyWere)
{
    ASSERT_NE(Button(), nullptr);
    EXPECT_EQ(Button()->geometry().left(), ExtraToolSpotOf(ExtraTool::Import).left);
    EXPECT_EQ(Button()->defaultAction()->text(), QString::fromUtf8(u8"文本转流程图"));
    EXPECT_TRUE(Button()->toolTip().contains(QStringLiteral("Ctrl+Shift+I")));
    EXPECT_FALSE(Button()->icon().isNull());
    for (int n = 1; n <= 10; ++n)
        EXPECT_TRUE(m_form.SpeedButton(n)->toolTip().isEmpty()) << n;
    // No other command of the window answers to the same keys.
    int sharing = 0;
    for (QAction* action : m_form.findChildren<QAction*>())
        sharing += action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)) ? 1 : 0;
    EXPECT_EQ(sharing, 1);
}

TEST_F(ImportCommandTest, ButtonReplacesTheFlowchartAndCtrlZBringsItBack)
{
    AddPaletteBlocks({5, 20, 1});
    const auto before = Blocks();
    ASSERT_EQ(before.size(), 3u);
    const size_t steps = Doc().HistorySize();
    m_form.Memo1()->setPlainText(kProgram);

    AnswerBoxes("&No", [&] { QTest::mouseClick(Button(), Qt::LeftButton); });
    // Nothing is asked: Ctrl+Z takes the step back.
    EXPECT_TRUE(m_boxTexts.isEmpty());

    EXPECT_EQ(GeneratedFile(), ViewTextToFileBytes(kProgram));
    EXPECT_EQ(m_form.Memo1()->toPlainText(), kProgram);
    EXPECT_EQ(Doc().HistorySize(), steps + 1);
    EXPECT_EQ(Flow().Canvas().SingleSelection(), static_cast<TNormalSpot*>(Flow().Item(1))->Marker);
    // The voice block shows its phrase, as after opening a project.
    bool voiceCaptioned = false;
    for (const FcObject* object : Flow().BlockObjects())
        if (Flow().KindOf(object) == bkVOICEX)
            voiceCaptioned = object->Height() == 40 && object->Text() != KindCaption(bkVOICEX);
    EXPECT_TRUE(voiceCaptioned);
    const auto imported = Blocks();

    UndoOnCanvas();
    EXPECT_EQ(Blocks(), before);
    QTest::keyClick(m_form.dxFlowChart1(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Blocks(), imported);
    EXPECT_EQ(m_form.Memo1()->toPlainText(), kProgram);
}

TEST_F(ImportCommandTest, RefusedProgramChangesNothingAndListsItsErrors)
{
    AddPaletteBlocks({5, 20});
    const auto before = Blocks();
    const size_t steps = Doc().HistorySize();
    const bool modified = Doc().IsModified();
    m_form.Memo1()->setPlainText(kFaulty);

    AnswerBoxes("OK", [&] { QTest::keyClick(m_form.Memo1(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier); });
    ASSERT_EQ(m_boxTexts.size(), 1); // the refusal; nothing asked about saving
    EXPECT_TRUE(m_boxTexts[0].startsWith(ImportRefusedLead() + QLatin1Char('\n'))) << m_boxTexts[0].toStdString();
    EXPECT_TRUE(m_boxTexts[0].contains(QString::fromUtf8(u8"第3行第1列: 错误: "))) << m_boxTexts[0].toStdString();

    EXPECT_EQ(Blocks(), before);
    EXPECT_EQ(Doc().HistorySize(), steps);
    EXPECT_EQ(Doc().IsModified(), modified);
    EXPECT_EQ(m_form.Memo1()->toPlainText(), kFaulty);

    FindingsPanel* panel = m_form.Findings();
    EXPECT_TRUE(panel->isVisible());
    ASSERT_GE(panel->Findings().size(), 2u);
    EXPECT_EQ(panel->Findings()[0].line, 3);
    // A click on a finding leads to its line.
    QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, panel->visualItemRect(panel->item(0)).center());
    EXPECT_EQ(m_form.Memo1()->textCursor().selectedText(), QStringLiteral("jump(3);"));
    EXPECT_EQ(m_form.Memo1()->textCursor().block().blockNumber(), 2);

    // Once the program is mended and converted, its old errors leave the view.
    m_form.Memo1()->setPlainText(kProgram);
    AnswerBoxes("&No", [&] { QTest::mouseClick(Button(), Qt::LeftButton); });
    EXPECT_NE(Blocks(), before);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ImportCommandTest, ChangedProjectIsNotAskedAboutAndUndoLeadsBackToIt)
{
    AddPaletteBlocks({5});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("robot.lcc"));
    Doc().SetCurrentFileName(file);
    const auto before = Blocks();
    ASSERT_TRUE(Doc().IsModified());
    m_form.Memo1()->setPlainText(kProgram);

    AnswerBoxes("Cancel", [&] { QTest::mouseClick(Button(), Qt::LeftButton); });
    EXPECT_TRUE(m_boxTexts.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(GeneratedFile(), ViewTextToFileBytes(kProgram));
    UndoOnCanvas();
    EXPECT_EQ(Blocks(), before);
    EXPECT_TRUE(Doc().IsModified());
}

// The editor's own text for a freshly inserted if and loop converts back, and
// the empty condition and count are listed under the code view as warnings.
TEST_F(ImportCommandTest, EmptyConditionsConvertWithWarnings)
{
    const QString program = QStringLiteral("qzrobot\nstart\nif()\n{\nloop()\n{\n}\n}\nend\n");
    m_form.Memo1()->setPlainText(program);
    AnswerBoxes("OK", [&] { QTest::mouseClick(Button(), Qt::LeftButton); });
    EXPECT_TRUE(m_boxTexts.isEmpty());
    std::vector<int32_t> kinds;
    for (const FcObject* object : Flow().BlockObjects())
        kinds.push_back(Flow().KindOf(object));
    EXPECT_EQ(kinds, (std::vector<int32_t>{bkIfBegin, bkLoopBegin, bkLoopEnd, bkIfEnd}));
    EXPECT_EQ(GeneratedFile(), ViewTextToFileBytes(program));
    FindingsPanel* panel = m_form.Findings();
    EXPECT_TRUE(panel->isVisible());
    ASSERT_EQ(panel->Findings().size(), 2u);
    EXPECT_EQ(panel->Findings()[0].line, 3);
    EXPECT_EQ(panel->Findings()[1].line, 5);
    for (const lang::Finding& finding : panel->Findings())
        EXPECT_EQ(finding.severity, lang::Severity::Warning);
}

TEST_F(ImportCommandTest, CodeViewContextMenuOffersTheCommand)
{
    m_form.Memo1()->setPlainText(kProgram);
    QStringList items;
    QTimer menuPoll;
    QObject::connect(&menuPoll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        menuPoll.stop();
        QAction* import = nullptr;
        for (QAction* action : menu->actions()) {
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
            if (action->text() == QString::fromUtf8(u8"文本转流程图"))
                import = action;
        }
        if (import) {
            menu->setActiveAction(import);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    menuPoll.start(10);
    QWidget* viewport = m_form.Memo1()->viewport();
    const QPoint at(20, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    menuPoll.stop();

    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.last(), QString::fromUtf8(u8"文本转流程图"));
    EXPECT_EQ(items.at(items.size() - 2), QStringLiteral("-"));
    EXPECT_GT(items.size(), 3); // the text field's own items stay
    // Nothing to ask about on an empty flowchart: the program is in at once.
    EXPECT_EQ(GeneratedFile(), ViewTextToFileBytes(kProgram));
}

} // namespace
} // namespace talvex
