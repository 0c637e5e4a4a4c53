// Watching a run in the simulator window: a breakpoint set in the listing's
// gutter, a step by block, the variables, an input set by hand, a rewind on
// the timeline, and the window inside a dock.

#include "sim/robottext.h"
#include "sim/simconstants.h"
#include "sim/ui/arenaview.h"
#include "sim/ui/listingview.h"
#include "sim/ui/simulatorwindow.h"

#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace talvex::sim {
namespace {

constexpr int64_t kFrameUs = 16667;

// The code view's text of a counting loop: 1 qzrobot, 2 start, 3 a comment,
// 4 lim_loop, 5 {, 6 a=a+1;, 7 wait(10);, 8 fd(5);, 9 }, 10 end.
const QString kCounting = QStringLiteral("qzrobot\nstart\n/* 数一数\nlim_loop\n{\na=a+1;\nwait(10);\nfd(5);\n}\nend\n");

class RunWatchTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        m_window.show();
        ASSERT_TRUE(m_window.SelectArena("room"));
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_window.AdvanceFrame(kFrameUs);
    }

    template <typename T> T* Child(const char* name)
    {
        T* child = m_window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    void Click(const char* button) { QTest::mouseClick(Child<QPushButton>(button), Qt::LeftButton); }

    // A click in the listing's gutter beside the listing line of a code view line.
    void ClickGutter(int codeViewLine)
    {
        auto* listing = Child<ListingView>("ProgramView");
        const QTextBlock block = listing->document()->findBlockByNumber(listing->BlockOfSourceLine(codeViewLine));
        ASSERT_TRUE(block.isValid()) << codeViewLine;
        const QRect line = listing->cursorRect(QTextCursor(block));
        QTest::mouseClick(listing->Gutter(), Qt::LeftButton, {}, QPoint(4, line.center().y()));
    }

    // The watch table as "name=value" rows, the changed one marked with "*".
    QStringList Watch()
    {
        auto* table = Child<QTableWidget>("WatchTable");
        QStringList rows;
        for (int row = 0; row < table->rowCount(); ++row) {
            const bool marked = table->item(row, 1)->background().style() != Qt::NoBrush;
            rows << table->item(row, 0)->text() + QLatin1Char('=') + table->item(row, 1)->text() +
                        (marked ? QStringLiteral("*") : QString());
        }
        return rows;
    }

    SimulatorWindow m_window;
};

TEST_F(RunWatchTest, ABreakpointSetInTheGutterPausesTheRunBeforeItsLine)
{
    m_window.SetSourceText(kCounting);
    auto* listing = Child<ListingView>("ProgramView");
    // The listing is what the robot gets, numbered with the code view's lines.
    EXPECT_EQ(listing->document()->findBlockByNumber(2).text(), QStringLiteral("lim_loop"));
    EXPECT_EQ(listing->SourceLineOf(2), 4);
    EXPECT_EQ(listing->BlockOfSourceLine(3), -1); // the comment never reaches the robot
    QSignalSpy breakpoints(&m_window, &SimulatorWindow::BreakpointsChanged);
    QSignalSpy lines(&m_window, &SimulatorWindow::CurrentLineChanged);
    ClickGutter(6);
    ASSERT_EQ(breakpoints.count(), 1);
    EXPECT_EQ(breakpoints.takeFirst().at(0).value<QList<int>>(), QList<int>{6});

    Click("StartButton");
    Frames(30);
    const Simulation* s = m_window.CurrentSimulation();
    EXPECT_FALSE(m_window.Running());
    EXPECT_TRUE(s->AtBreakpoint());
    EXPECT_EQ(s->NextLine(), 6);
    EXPECT_EQ(s->Variable(0), 0);
    // Paused there, the line shown (and given to the main window) is the
    // breakpoint's, about to run, not the loop head run before it.
    EXPECT_EQ(m_window.ShownLine(), 6);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last().at(0).toInt(), 6);
    EXPECT_NE(Child<QLabel>("MessageLabel")->text().indexOf(QStringLiteral("第6行")), -1);

    // "开始" goes on from the breakpoint to the next pass.
    Click("StartButton");
    Frames(30);
    EXPECT_TRUE(s->AtBreakpoint());
    EXPECT_EQ(s->Variable(0), 1);

    // The same click clears it; the main window's setter sets it too.
    ClickGutter(6);
    EXPECT_TRUE(m_window.Breakpoints().empty());
    m_window.SetBreakpoints({8});
    Click("StartButton");
    Frames(30);
    EXPECT_TRUE(s->AtBreakpoint());
    EXPECT_EQ(s->NextLine(), 8);
}

TEST_F(RunWatchTest, AStepByBlockFollowsTheLineToBlockMap)
{
    // A generated text: 3..4 one melody block, 5..6 the loop head, 7 led, 8 the loop tail.
    m_window.SetSourceText(QStringLiteral("qzrobot\nstart\nkey(1);\nplay(\"8181\");\nlim_loop\n{\nled(0);\n}\nend\n"));
    m_window.SetBlockOfLine({-1, -1, 0, 0, 1, 1, 2, 3, -1});
    QSignalSpy lines(&m_window, &SimulatorWindow::CurrentLineChanged);
    for (const int expected : {3, 5, 7, 8, 7}) {
        Click("StepBlockButton");
        EXPECT_EQ(m_window.ShownLine(), expected);
    }
    QList<int> shown;
    for (const QList<QVariant>& signal : lines)
        shown << signal.at(0).toInt();
    EXPECT_EQ(shown, (QList<int>{3, 5, 7, 8, 7}));
    EXPECT_FALSE(m_window.Running());
}

TEST_F(RunWatchTest, TheWatchShowsTheVariablesInUseAndMarksTheOneJustChanged)
{
    m_window.SetSourceText(QStringLiteral("qzrobot\nstart\nz=5;\nb=z+1;\nb=6;\nled(b);\nend\n"));
    EXPECT_EQ(Watch(), (QStringList{"b=0", "z=0"}));
    Click("StepButton");
    EXPECT_EQ(Watch(), (QStringList{"b=0", "z=5*"}));
    Click("StepButton");
    EXPECT_EQ(Watch(), (QStringList{"b=6*", "z=5"}));
    Click("StepButton"); // b=6 again: nothing changes
    EXPECT_EQ(Watch(), (QStringList{"b=6", "z=5"}));
}

TEST_F(RunWatchTest, AnInputSetByHandWhilePausedIsWhatTheProgramReads)
{
    m_window.SetSourceText(QStringLiteral("qzrobot\nstart\nlim_loop\n{\na=adc1();\nwait(1);\n}\nend\n"));
    auto* box = Child<QComboBox>("ManualInputBox");
    auto* value = Child<QSpinBox>("ManualValueBox");
    box->setCurrentIndex(box->findText(QStringLiteral("adc1")));
    value->setValue(900);
    Click("SetInputButton");
    Click("StepButton");
    Click("StepButton");
    EXPECT_EQ(m_window.CurrentSimulation()->Variable(0), 900);
    EXPECT_NE(Child<QLabel>("SensorLabel")->text().indexOf(QStringLiteral("adc1=900")), -1);

    Click("StartButton");
    EXPECT_FALSE(Child<QPushButton>("SetInputButton")->isEnabled()); // only while paused
    Click("PauseButton");
    Click("ClearInputButton");
    Click("StartButton");
    Frames(5);
    // The floor under the sensor again.
    EXPECT_NE(m_window.CurrentSimulation()->Variable(0), 900);
    EXPECT_EQ(m_window.CurrentSimulation()->Variable(0), m_window.CurrentSimulation()->ReadAdc(1));
}

TEST_F(RunWatchTest, TheTimelineRewindsThePoseThePathTheLineAndTheVariables)
{
    m_window.SetSourceText(kCounting);
    m_window.Start();
    Frames(120); // two seconds
    m_window.Pause();
    const Simulation* s = m_window.CurrentSimulation();
    const int64_t end = s->NowUs();
    const int countAtEnd = s->Variable(0);
    auto* view = Child<ArenaView>("ArenaView");
    const size_t pathAtEnd = s->PathSize();

    auto* slider = Child<QSlider>("TimelineSlider");
    EXPECT_EQ(slider->maximum(), end / kUsPerMs);
    EXPECT_EQ(slider->value(), end / kUsPerMs);
    slider->setValue(1000);

    // The same run up to that time, made afresh.
    const RobotText robot = CleanViewText(kCounting);
    RunOptions options;
    options.sourceLines = robot.sourceLines;
    options.recordPath = true;
    Simulation fresh(robot.text, s->GetArena(), options);
    fresh.RunUntil(1000 * kUsPerMs);
    EXPECT_EQ(s->NowUs(), 1000 * kUsPerMs);
    EXPECT_EQ(s->Body().GetPose().x, fresh.Body().GetPose().x);
    EXPECT_EQ(s->PathSize(), fresh.PathSize());
    EXPECT_LT(s->PathSize(), pathAtEnd);
    EXPECT_EQ(m_window.ShownLine(), fresh.CurrentLine());
    EXPECT_EQ(Watch().first().section(QLatin1Char('='), 1).remove(QLatin1Char('*')).toInt(), fresh.Variable(0));
    EXPECT_LT(fresh.Variable(0), countAtEnd);
    EXPECT_TRUE(Child<QLabel>("TimelineLabel")->text().startsWith(QStringLiteral("1.00 /")));
    view->grab(); // paints the shortened path

    // Ctrl+→ moves a tenth of a second on, Ctrl+End back to the latest moment.
    QTest::keyClick(&m_window, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(s->NowUs(), 1100 * kUsPerMs);
    QTest::keyClick(&m_window, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(s->NowUs(), end);
    EXPECT_EQ(s->Variable(0), countAtEnd);
    EXPECT_EQ(s->PathSize(), pathAtEnd);

    // Going on from the past discards the recorded future.
    QTest::keyClick(&m_window, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(s->NowUs(), 0);
    Click("StartButton");
    Frames(30);
    EXPECT_LT(m_window.CurrentTimeline()->EndUs(), end);
    EXPECT_EQ(slider->maximum(), m_window.CurrentTimeline()->EndUs() / kUsPerMs);
}

// The window is a plain widget inside a dock.
TEST(SimulatorDockTest, TheWindowRunsInsideADock)
{
    QMainWindow main;
    auto* dock = new QDockWidget(QStringLiteral("仿真"), &main);
    auto* window = new SimulatorWindow;
    dock->setWidget(window);
    main.addDockWidget(Qt::RightDockWidgetArea, dock);
    main.show();
    EXPECT_FALSE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    window->SetSourceText(kCounting);
    window->Start();
    for (int i = 0; i < 30; ++i)
        window->AdvanceFrame(kFrameUs);
    EXPECT_GT(window->CurrentSimulation()->Variable(0), 0);
}

} // namespace
} // namespace talvex::sim
