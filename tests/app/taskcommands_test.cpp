/*
 * Tests the task commands that InstallTaskCommands adds to the main window. The fixture installs
 * the simulate command and the task commands on one form, routes task messages into a vector
 * instead of boxes, and shows and activates the window. Its helpers drive the commands the way a
 * user would: Ctrl+T with a replaced file chooser, and F6 followed by waiting for the background
 * check to finish. The tests cover the toolbar button and its menu, the palette limited to the
 * task's block kinds, the unsaved-changes question before a starter flowchart, the graded result
 * tree with replay of failed runs, and the regions the simulator draws.
 */
#include "app/canvasview.h"
#include "app/documentcommands.h"
#include "app/extratools.h"
#include "app/mainwindow.h"
#include "app/navbar.h"
#include "app/simulatecommand.h"
#include "app/taskcommands.h"
#include "app/taskpanel.h"
#include "catalog/catalog.h"
#include "sim/ui/arenaview.h"
#include "sim/ui/simulatorwindow.h"
#include "task/taskfile.h"
#include "text/gbk.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "eventwait.h"
#include "modaldialogs.h"
#include "paletteclick.h"

namespace talvex {
namespace {

// task::FindTask resolves a shipped task's name to its file path.
QString ShippedTask(const char* name)
{
    return QString::fromStdString(task::FindTask(name));
}

QString Solution(const char* taskName, const char* file)
{
    // Solutions sit in a solutions folder beside the task file, named after the given file with
    // the .lcc suffix.
    return QFileInfo(ShippedTask(taskName)).dir().filePath(QStringLiteral("solutions/%1.lcc").arg(QLatin1String(file)));
}

class TaskCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Both command sets go on the same form; the simulator test finds the SimulateAction that
        // this first call adds.
        InstallSimulateCommand(m_form);
        m_tasks = &InstallTaskCommands(m_form);
        // Messages are collected as their raw strings instead of shown, so no box blocks a test
        // and the texts can be checked.
        m_tasks->ShowMessage = [this](const std::string& text) { m_messages.push_back(text); };
        m_form.show();
        m_form.activateWindow();
        // Key clicks reach the form's shortcuts only while its window is active, so setup waits
        // until it is.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    }

    // A message box or another window may have had the keyboard.
    void Activate()
    {
        m_form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_form));
    }

    // Opens a task through Ctrl+T and the (replaced) file chooser.
    void OpenByKey(const QString& path)
    {
        // The path is captured by value because the chooser is called later, after this helper has
        // returned.
        m_tasks->ChooseTaskFile = [path] { return path; };
        Activate();
        QTest::keyClick(&m_form, Qt::Key_T, Qt::ControlModifier);
    }

    // Checks through F6 and waits for the results.
    const task::Grade* CheckByKey()
    {
        Activate();
        QTest::keyClick(&m_form, Qt::Key_F6);
        // F6 starts the check and returns at once; events are pumped until Checking() turns false,
        // for at most 20000 ms. LastGrade can still be null if that limit runs out.
        EXPECT_TRUE(ProcessEventsUntil([this] { return !m_tasks->Checking(); }, 20000));
        return m_tasks->LastGrade();
    }

    QTreeWidgetItem* RunItem(int setup)
    {
        QTreeWidget* tree = m_tasks->Panel()->Results();
        // The run items sit under the last top-level item, after the goals and any rules.
        QTreeWidgetItem* runs = tree->topLevelItem(tree->topLevelItemCount() - 1);
        for (int i = 0; i < runs->childCount(); ++i) {
            // Runs are matched by the setup index that RunOfItem reads from each item, not by
            // their position; a missing index gives null.
            if (TaskPanel::RunOfItem(runs->child(i)) == setup)
                return runs->child(i);
        }
        return nullptr;
    }

    QListWidgetItem* PaletteItem(int item)
    {
        TdxNavBar* bar = m_form.dxNavBar1();
        for (int g = 0; g < bar->GroupCount(); ++g) {
            for (int row = 0; row < bar->Group(g)->count(); ++row) {
                // Items are found by the kind stored under kItemRole in every group, hidden ones
                // included, so a test can check whether an item is hidden.
                if (bar->Group(g)->item(row)->data(TdxNavBar::kItemRole).toInt() == item)
                    return bar->Group(g)->item(row);
            }
        }
        return nullptr;
    }

    TForm1 m_form;
    TaskCommands* m_tasks = nullptr;
    std::vector<std::string> m_messages;
};

TEST_F(TaskCommandsTest, OneToolbarButtonWithAMenuInTheFreeSpace)
{
    QToolButton* button = m_form.ExtraToolButton(ExtraTool::Task);
    ASSERT_NE(button, nullptr);
    // The Task button sits at the left edge of the spot ExtraToolSpotOf reserves for it.
    EXPECT_EQ(button->x(), ExtraToolSpotOf(ExtraTool::Task).left);
    EXPECT_FALSE(button->toolTip().isEmpty());
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    ASSERT_NE(button->defaultAction()->menu(), nullptr);
    QStringList texts;
    for (QAction* action : button->defaultAction()->menu()->actions()) {
        texts << action->text();
        EXPECT_FALSE(action->toolTip().isEmpty()) << action->text().toStdString();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("打开任务"), QStringLiteral("检查任务"), QStringLiteral("关闭任务")}));
    // With no task open there is nothing to check, so the check action starts disabled.
    EXPECT_FALSE(m_tasks->CheckAction()->isEnabled());
    // No button of the toolbar covers another.
    const QList<QToolButton*> buttons = m_form.Panel1()->findChildren<QToolButton*>();
    for (QToolButton* a : buttons) {
        // Every toolbar button must end at x 617 or before, and the nested loop compares each
        // ordered pair of distinct buttons for overlap.
        EXPECT_LE(a->geometry().right(), 617) << a->objectName().toStdString();
        for (QToolButton* b : buttons) {
            if (a != b) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->objectName().toStdString() << " " << b->objectName().toStdString();
            }
        }
    }
    // Open and Check are also added as actions of the flowchart view itself, as well as to the
    // button's menu.
    const QList<QAction*> menu = m_form.dxFlowChart1()->actions();
    EXPECT_TRUE(menu.contains(m_tasks->OpenAction()));
    EXPECT_TRUE(menu.contains(m_tasks->CheckAction()));
}

TEST_F(TaskCommandsTest, OpeningShowsTheDescriptionAndKeepsThePaletteToTheAllowedKinds)
{
    OpenByKey(ShippedTask("01-drive-box"));
    ASSERT_NE(m_tasks->CurrentTask(), nullptr);
    TaskPanel* panel = m_tasks->Panel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("TaskTitle"))->text(), QStringLiteral("开进方框"));
    EXPECT_TRUE(panel->findChild<QTextBrowser*>(QStringLiteral("TaskDescription"))
                    ->toPlainText()
                    .contains(QStringLiteral("停在蓝色的方框里")));
    EXPECT_TRUE(m_tasks->CheckAction()->isEnabled());

    // Palette items carry the block kind minus kBlockKindBase, so both kinds are turned into that
    // offset.
    const int drive = bkZhiXing - kBlockKindBase;
    const int led = bkLED - kBlockKindBase;
    EXPECT_FALSE(PaletteItem(drive)->isHidden());
    EXPECT_TRUE(PaletteItem(led)->isHidden());
    const size_t before = m_form.Flows().BlockObjects().size();
    // A click on an allowed item still adds exactly one block object.
    ASSERT_TRUE(ClickPaletteItem(*m_form.dxNavBar1(), drive));
    EXPECT_EQ(m_form.Flows().BlockObjects().size(), before + 1);

    // Closing undoes the whole effect of opening: the panel is hidden, the LED item is shown again
    // and Check is disabled.
    m_tasks->CloseAction()->trigger();
    EXPECT_EQ(m_tasks->CurrentTask(), nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(PaletteItem(led)->isHidden());
    EXPECT_FALSE(m_tasks->CheckAction()->isEnabled());
}

TEST_F(TaskCommandsTest, AnUnreadableTaskShowsTheReadersMessageAndChangesNothing)
{
    OpenByKey(QStringLiteral(TALVEX_TEST_DATA_DIR "/no-such.task"));
    EXPECT_EQ(m_tasks->CurrentTask(), nullptr);
    ASSERT_EQ(m_messages.size(), 1u);
    // The message is GBK bytes, so it is decoded before the reader's wording is looked for at its
    // very start.
    EXPECT_EQ(FromGbk(m_messages[0]).indexOf(QStringLiteral("无法读取任务文件")), 0);
}

TEST_F(TaskCommandsTest, TheStarterFlowchartLoadsAfterTheUnsavedChangesQuestion)
{
    const int drive = bkZhiXing - kBlockKindBase;
    // Adding a block makes the document modified, which is what makes opening a task ask about
    // unsaved changes.
    ASSERT_TRUE(ClickPaletteItem(*m_form.dxNavBar1(), drive));
    ASSERT_TRUE(m_form.CurrentDocument().IsModified());
    const size_t mine = m_form.Flows().BlockObjects().size();

    // Cancel keeps the flowchart, and no task opens.
    testing::AnswerModals([&] { OpenByKey(ShippedTask("05-line-lap")); },
                          [](QDialog& dialog) { testing::PressButton(dialog, "Cancel"); });
    EXPECT_EQ(m_tasks->CurrentTask(), nullptr);
    EXPECT_EQ(m_form.Flows().BlockObjects().size(), mine);

    // No: the starter replaces it as an untitled flowchart.
    testing::AnswerModals([&] { OpenByKey(ShippedTask("05-line-lap")); },
                          [](QDialog& dialog) { testing::PressButton(dialog, "&No"); });
    ASSERT_NE(m_tasks->CurrentTask(), nullptr) << m_messages.size();
    std::vector<int32_t> kinds;
    for (const FcObject* object : m_form.Flows().BlockObjects())
        kinds.push_back(m_form.Flows().KindOf(object));
    // The starter's block kinds in flow order; an empty file name and an unmodified document show
    // it was loaded as untitled with a fresh snapshot.
    EXPECT_EQ(kinds, (std::vector<int32_t>{bkLimLoopBegin, bkAIN, bkAIN, bkLimLoopEnd}));
    EXPECT_TRUE(m_form.CurrentFileName().isEmpty());
    EXPECT_FALSE(m_form.CurrentDocument().IsModified());
}

TEST_F(TaskCommandsTest, CheckingRunsInTheBackgroundAndListsEveryConditionWithItsPoints)
{
    OpenByKey(ShippedTask("04-bump-wall"));
    // The solution is opened after the task, replacing the starter with the flowchart to be
    // graded.
    ASSERT_EQ(m_form.Documents().OpenProjectFile(Solution("04-bump-wall", "04-bump-wall")),
              DocumentCommands::OpenOutcome::Opened);
    Activate();
    QTest::keyClick(&m_form, Qt::Key_F6);
    // The key returns at once, the progress bar showing.
    EXPECT_TRUE(m_tasks->Panel()->Progress()->isVisible());
    EXPECT_FALSE(m_tasks->CheckAction()->isEnabled());
    ASSERT_TRUE(ProcessEventsUntil([this] { return !m_tasks->Checking(); }, 20000));
    EXPECT_FALSE(m_tasks->Panel()->Progress()->isVisible());
    EXPECT_TRUE(m_tasks->CheckAction()->isEnabled());
    ASSERT_NE(m_tasks->LastGrade(), nullptr);
    EXPECT_TRUE(m_tasks->LastGrade()->passed);
    EXPECT_EQ(m_tasks->Panel()->Summary()->text(), QStringLiteral("✓ 通过 得分 9/9"));

    QTreeWidget* tree = m_tasks->Panel()->Results();
    ASSERT_EQ(tree->topLevelItemCount(), 2); // goals, runs: the task has no rules
    QTreeWidgetItem* goals = tree->topLevelItem(0);
    ASSERT_EQ(goals->childCount(), 3);
    EXPECT_EQ(goals->child(0)->text(0), QStringLiteral("✓ 结束时机器人中心在“墙边”里"));
    EXPECT_EQ(goals->child(0)->text(1), QStringLiteral("4分"));
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 3); // the task and two variants
}

TEST_F(TaskCommandsTest, AFailedRunIsMarkedAndAClickReplaysIt)
{
    OpenByKey(ShippedTask("04-bump-wall"));
    ASSERT_EQ(m_form.Documents().OpenProjectFile(Solution("04-bump-wall", "04-bump-wall-wrong")),
              DocumentCommands::OpenOutcome::Opened);
    const task::Grade* grade = CheckByKey();
    ASSERT_NE(grade, nullptr);
    EXPECT_FALSE(grade->passed);
    EXPECT_TRUE(m_tasks->Panel()->Summary()->text().startsWith(QStringLiteral("✗ 不通过")));
    // Timed for the first start pose: right there, wrong from the others.
    QTreeWidgetItem* own = RunItem(0);
    QTreeWidgetItem* near = RunItem(1);
    ASSERT_TRUE(own && near);
    EXPECT_TRUE(own->text(0).startsWith(QStringLiteral("✓ 基本")));
    EXPECT_TRUE(near->text(0).startsWith(QStringLiteral("✗ 起点近一些")));

    // A run that met everything replays nothing.
    QTreeWidget* tree = m_tasks->Panel()->Results();
    // Scrolling first keeps the item's rectangle inside the viewport, so the click at its centre
    // lands on it.
    tree->scrollToItem(own);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(own).center());
    // A run whose conditions all held has nothing to replay, so no window opens.
    EXPECT_EQ(m_tasks->ReplayWindow(), nullptr);

    tree->scrollToItem(near);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(near).center());
    sim::SimulatorWindow* replay = m_tasks->ReplayWindow();
    ASSERT_NE(replay, nullptr);
    // The replay window is shown already running, on the arena of the failed variant.
    EXPECT_TRUE(replay->isVisible());
    EXPECT_TRUE(replay->Running());
    EXPECT_TRUE(replay->findChild<QComboBox*>(QStringLiteral("ArenaBox"))
                    ->currentText()
                    .contains(QStringLiteral("起点近一些")));
    replay->close();
}

TEST_F(TaskCommandsTest, TheSimulatorShowsTheTasksArenaAndRegions)
{
    // The simulator is opened before the task, so the open must update a window that already
    // exists.
    QAction* simulate = m_form.findChild<QAction*>(QStringLiteral("SimulateAction"));
    ASSERT_NE(simulate, nullptr);
    simulate->trigger();
    sim::SimulatorWindow* window = m_form.findChild<sim::SimulatorWindow*>();
    ASSERT_NE(window, nullptr);
    // This grab of the plain arena is the reference for both comparisons below.
    const QImage plain = window->View()->grab().toImage();
    // Task 01 runs in the shipped room, the simulator's own first arena: what
    // changes is the regions drawn over it. The simulator has the keyboard now.
    m_tasks->ChooseTaskFile = [] { return ShippedTask("01-drive-box"); };
    m_tasks->OpenAction()->trigger();
    // Pending events are processed so the window has taken the task's arena before it is inspected
    // and grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(window->findChild<QComboBox*>(QStringLiteral("ArenaBox"))
                    ->currentText()
                    .startsWith(QStringLiteral("任务: 开进方框")));
    // The view differs while the task is open and matches the reference again after Close, so
    // closing removes the regions it drew.
    EXPECT_NE(window->View()->grab().toImage(), plain);
    m_tasks->CloseAction()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(window->View()->grab().toImage(), plain);
    window->close();
}

} // namespace
} // namespace talvex
