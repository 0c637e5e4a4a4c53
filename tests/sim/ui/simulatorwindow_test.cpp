#include "app/extratools.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "sim/simconstants.h"
#include "sim/ui/arenaview.h"
#include "sim/ui/simulatorwindow.h"
#include "text/gbk.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "screengrab.h"

namespace talvex::sim {
namespace {

using talvex::testing::Fresh;
using talvex::testing::OnScreen;

std::string Program(const std::string& body)
{
    return "qzrobot\r\nstart\r\n" + body + "end\r\n";
}

constexpr int64_t kFrameUs = 16667;

class SimulatorWindowTest : public ::testing::Test {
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

    QPushButton* Button(const char* name) { return m_window.findChild<QPushButton*>(QString::fromLatin1(name)); }

    SimulatorWindow m_window;
};

TEST_F(SimulatorWindowTest, StartPauseStepAndReset)
{
    m_window.SetProgram(Program("led(6);\r\nfdx();\r\nwait(500);\r\n"));
    const Simulation* s = m_window.CurrentSimulation();
    EXPECT_EQ(s->NowUs(), 0);
    QTest::mouseClick(Button("StartButton"), Qt::LeftButton);
    EXPECT_TRUE(m_window.Running());
    Frames(60); // one second of robot time at x1
    s = m_window.CurrentSimulation();
    EXPECT_NEAR(s->NowUs(), 60 * kFrameUs, kStatementCostUs);
    EXPECT_GT(s->Body().GetPose().x, 600);
    EXPECT_EQ(s->GetOutputs().led, 6);

    QTest::mouseClick(Button("PauseButton"), Qt::LeftButton);
    const int64_t paused = s->NowUs();
    Frames(10);
    EXPECT_EQ(s->NowUs(), paused);

    QTest::mouseClick(Button("StepButton"), Qt::LeftButton);
    EXPECT_GT(s->NowUs(), paused);
    EXPECT_FALSE(m_window.Running());

    QTest::mouseClick(Button("ResetButton"), Qt::LeftButton);
    s = m_window.CurrentSimulation();
    EXPECT_EQ(s->NowUs(), 0);
    EXPECT_EQ(s->Body().GetPose().x, 400);
    EXPECT_EQ(s->GetOutputs().led, 7);
}

TEST_F(SimulatorWindowTest, AnEndlessLoopNeverHoldsAFrameLong)
{
    m_window.SetProgram(Program("lim_loop\r\n{\r\na=a+1;\r\n}\r\n"));
    m_window.Start();
    m_window.SetSpeed(16);
    Frames(30);
    const Simulation* s = m_window.CurrentSimulation();
    // Each frame moves the clock by its own real time times the speed, no more.
    EXPECT_NEAR(s->NowUs(), 30 * kFrameUs * 16, kStatementCostUs);
    EXPECT_TRUE(m_window.Running());
    EXPECT_FALSE(s->Ended());
}

TEST_F(SimulatorWindowTest, TheCurrentLineAndTheStateAreShown)
{
    m_window.SetProgram(Program("servoe(18,9,9,9,9,5);\r\nvoicex(2);\r\nplay(\"84\");\r\nwait(100);\r\n"));
    m_window.SetPhrases({Gbk("零"), Gbk("一"), Gbk("你好")});
    m_window.SetProgram(Program("servoe(18,9,9,9,9,5);\r\nvoicex(2);\r\nplay(\"84\");\r\nwait(100);\r\n"));
    m_window.Start();
    Frames(45); // the note ends at 500 ms; wait(100) runs until 1.5 s
    auto* program = m_window.findChild<QPlainTextEdit*>(QStringLiteral("ProgramView"));
    ASSERT_EQ(program->extraSelections().size(), 1);
    EXPECT_EQ(program->extraSelections().at(0).cursor.blockNumber() + 1, 6);
    // The text cursor stays while the run goes on and comes to the line
    // when the run stops.
    EXPECT_EQ(program->textCursor().blockNumber(), 0);
    m_window.Pause();
    EXPECT_EQ(program->textCursor().blockNumber() + 1, 6);
    EXPECT_NE(m_window.findChild<QLabel*>(QStringLiteral("VoiceLabel"))->text().indexOf(QStringLiteral("你好")), -1);
    EXPECT_NE(m_window.findChild<QLabel*>(QStringLiteral("NoteLabel"))->text().indexOf(QStringLiteral("84")), -1);
    EXPECT_NE(m_window.findChild<QLabel*>(QStringLiteral("OutputLabel"))->text().indexOf(QStringLiteral("180°")), -1);
}

// The status line is red for what went wrong only, and "开始" is offered only
// for a program that can run.
TEST(SimulatorWindowStatusTest, ColoursAndStartFollowWhatHappened)
{
    SimulatorWindow window;
    window.show();
    ASSERT_TRUE(window.SelectArena("room"));
    auto* message = window.findChild<QLabel*>(QStringLiteral("MessageLabel"));
    auto* start = window.findChild<QPushButton*>(QStringLiteral("StartButton"));
    auto* step = window.findChild<QPushButton*>(QStringLiteral("StepButton"));
    const QColor red(176, 0, 0);
    auto colour = [&] { return message->palette().color(QPalette::WindowText); };

    // Waiting for a program, as the arena robot does before a download.
    EXPECT_TRUE(message->text().isEmpty());
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(step->isEnabled());

    const struct {
        const char* name;
        std::string program;
        QString message;
        bool red;
        bool startAfterwards;
    } cases[] = {
        {"normal end", Program("led(1);\r\n"), QStringLiteral("程序运行结束"), false, true},
        {"program error", Program("fd(;\r\n"), QStringLiteral("第3行"), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.SetProgram(c.program);
        EXPECT_EQ(start->isEnabled(), c.startAfterwards);
        EXPECT_EQ(colour() == red, c.red);
        window.Start();
        for (int i = 0; i < 10; ++i)
            window.AdvanceFrame(kFrameUs);
        EXPECT_TRUE(window.CurrentSimulation()->Ended());
        EXPECT_FALSE(message->text().isEmpty());
        EXPECT_TRUE(message->text().startsWith(c.message)) << message->text().toStdString();
        EXPECT_EQ(colour() == red, c.red);
        EXPECT_EQ(start->isEnabled(), c.startAfterwards);
        EXPECT_FALSE(step->isEnabled());
    }
}

TEST_F(SimulatorWindowTest, AProgramWithErrorsSaysWhyAndDoesNotRun)
{
    m_window.SetProgram(Program("fd(;\r\n"));
    EXPECT_NE(m_window.findChild<QLabel*>(QStringLiteral("MessageLabel"))->text().indexOf(QStringLiteral("第3行")), -1);
    m_window.Start();
    Frames(5);
    EXPECT_TRUE(m_window.CurrentSimulation()->Ended());
    EXPECT_EQ(m_window.CurrentSimulation()->EndReason(), sim::EndReason::kError);
}

TEST_F(SimulatorWindowTest, AKeyPressIsAClap)
{
    m_window.SetProgram(Program("while(mic()==0)\r\n{\r\nwait(1);\r\n}\r\nled(0);\r\nwait(100);\r\n"));
    std::vector<TraceRecord::Event> events;
    QObject::connect(&m_window, &SimulatorWindow::Record,
                     [&](const TraceRecord& record) { events.push_back(record.event); });
    m_window.Start();
    Frames(10);
    EXPECT_EQ(m_window.CurrentSimulation()->GetOutputs().led, 7);
    QTest::keyClick(&m_window, Qt::Key_Space);
    Frames(3);
    EXPECT_EQ(m_window.CurrentSimulation()->GetOutputs().led, 0);
    EXPECT_NE(std::find(events.begin(), events.end(), TraceRecord::Event::kClap), events.end());
}

TEST_F(SimulatorWindowTest, DraggingTheRobotMovesAndTurnsItsStart)
{
    m_window.SetProgram(Program(""));
    auto* view = m_window.findChild<ArenaView*>();
    ASSERT_NE(view, nullptr);
    // Where the arena's points are on the view: it keeps the arena's shape, centred.
    const double scale = std::min((view->width() - 16) / 2000.0, (view->height() - 16) / 1500.0);
    auto at = [&](double x, double y) {
        return QPoint(static_cast<int>(view->width() / 2.0 + (x - 1000) * scale),
                      static_cast<int>(view->height() / 2.0 - (y - 750) * scale));
    };
    QTest::mousePress(view, Qt::LeftButton, {}, at(400, 750));
    QTest::mouseMove(view, at(900, 500));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(900, 500));
    Pose start = m_window.CurrentSimulation()->Body().GetPose();
    EXPECT_NEAR(start.x, 900, 3 / scale);
    EXPECT_NEAR(start.y, 500, 3 / scale);
    // The nose is 75 mm ahead; dragging it upwards turns the robot to 90 degrees.
    QTest::mousePress(view, Qt::LeftButton, {}, at(start.x + 70, start.y));
    QTest::mouseMove(view, at(start.x, start.y + 300));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(start.x, start.y + 300));
    start = m_window.CurrentSimulation()->Body().GetPose();
    EXPECT_NEAR(start.headingDeg, 90, 2);
}

// A run repaints only what it changed in the arena: the robot where it was
// and where it is, its LEDs, and the path behind it. Whatever it moves, the
// screen must show what a paint of the whole arena shows.
TEST_F(SimulatorWindowTest, TheArenaOnScreenIsWhatAFreshPaintShowsAsTheRobotMoves)
{
    m_window.SetProgram(Program("lim_loop\r\n{\r\nled(6);\r\nfdx();\r\nwait(300);\r\nled(1);\r\nlt(60);\r\n"
                                "wait(200);\r\nbk(20);\r\n}\r\n"));
    m_window.SetSpeed(4);
    m_window.Start();
    ArenaView& view = *m_window.View();
    QApplication::processEvents();
    const Pose start = m_window.CurrentSimulation()->Body().GetPose();
    for (int frame = 0; frame < 40; ++frame) {
        m_window.AdvanceFrame(kFrameUs);
        // The window paints what the frame asked for on its next update.
        QTest::qWait(20);
        SCOPED_TRACE(frame);
        // A busy machine (Wine most of all) may take longer to put the
        // update on the screen, and the window's own clock moves the robot
        // on meanwhile: the screen and a whole paint are compared at one
        // moment. A part left out of a repaint stays wrong and fails here.
        ASSERT_TRUE(QTest::qWaitFor([&] { return OnScreen(view) == Fresh(view); }, 2000));
    }
    const Pose now = m_window.CurrentSimulation()->Body().GetPose();
    EXPECT_TRUE(now.x != start.x || now.y != start.y);
    EXPECT_NE(now.headingDeg, start.headingDeg);
}

// A program that counts or waits leaves the robot where it stands, and the
// arena is not painted again frame after frame; it is as soon as the robot
// moves.
TEST_F(SimulatorWindowTest, AnArenaWhoseRobotStandsStillIsNotRepainted)
{
    m_window.SetProgram(Program("lim_loop\r\n{\r\na=a+1;\r\n}\r\n"));
    m_window.Start();
    ArenaView& view = *m_window.View();
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } count;
    m_window.AdvanceFrame(kFrameUs);
    QTest::qWait(20);
    view.installEventFilter(&count);
    const int64_t before = m_window.CurrentSimulation()->NowUs();
    for (int frame = 0; frame < 10; ++frame) {
        m_window.AdvanceFrame(kFrameUs);
        QTest::qWait(20);
    }
    EXPECT_GT(m_window.CurrentSimulation()->NowUs(), before);
    EXPECT_EQ(count.paints, 0);
    EXPECT_EQ(OnScreen(view), Fresh(view));
}

TEST_F(SimulatorWindowTest, TheArenaListOffersTheShippedArenas)
{
    auto* box = m_window.findChild<QComboBox*>(QStringLiteral("ArenaBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_GE(box->findData(QStringLiteral("maze")), 0);
    EXPECT_GE(box->findData(QStringLiteral("line")), 0);
    EXPECT_GE(box->findText(QStringLiteral("黑线跑道")), 0);
    EXPECT_FALSE(m_window.SelectArena("no-such-arena"));
    EXPECT_NE(m_window.findChild<QLabel*>(QStringLiteral("MessageLabel"))->text().indexOf(QStringLiteral("找不到场地")),
              -1);
    EXPECT_TRUE(m_window.SelectArena("maze"));
    EXPECT_EQ(m_window.CurrentSimulation()->Body().GetPose().x, 200);
}

TEST(SimulateCommandTest, TheToolbarButtonOpensTheWindowOnTheCleanedCodeView)
{
    TForm1 form;
    CreateForms(form);
    form.show();
    form.Memo1()->setPlainText(QStringLiteral("qzrobot\nstart\n/* 注释\n\nled(3);   /* 灯\nend\n"));
    QToolButton* button = form.ExtraToolButton(ExtraTool::Simulate);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->toolTip().isEmpty());
    EXPECT_EQ(button->x(), ExtraToolSpotOf(ExtraTool::Simulate).left);
    QTest::mouseClick(button, Qt::LeftButton);
    auto* window = form.findChild<SimulatorWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    auto* program = window->findChild<QPlainTextEdit*>(QStringLiteral("ProgramView"));
    EXPECT_EQ(program->toPlainText(), QStringLiteral("qzrobot\nstart\nled(3);\nend\n"));
    window->Start();
    for (int i = 0; i < 3; ++i)
        window->AdvanceFrame(kFrameUs);
    EXPECT_EQ(window->CurrentSimulation()->GetOutputs().led, 3);
    // The editor stays usable meanwhile.
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace talvex::sim
