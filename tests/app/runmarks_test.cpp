#include "app/canvasmarks.h"
#include "app/canvasview.h"
#include "app/codeview.h"
#include "app/documentcommands.h"
#include "app/mainwindow.h"
#include "app/runmarks.h"
#include "app/simulatecommand.h"
#include "catalog/catalog.h"
#include "nodetext.h"
#include "sim/ui/simulatorwindow.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "screengrab.h"

namespace talvex {
namespace {

using testing::Fresh;
using testing::NodeText;
using testing::OnScreen;

// Three blocks: a = 5, a wait, a = a + 2; then the frame's end.
class RunMarksTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        InstallSimulateCommand(m_form);
        m_form.show();
        m_form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
        m_geometry = m_form.geometry();
        Add(bkBiaoDaShi, {{"command", "a=5"}});
        Add(bkYanShi, {{"wait", "1"}});
        Add(bkBiaoDaShi, {{"command", "a=a+2"}});
        m_marks = m_form.findChild<RunMarks*>(QStringLiteral("RunMarks"));
        ASSERT_NE(m_marks, nullptr);
    }

    // A block at the end of the column, as a paste there would put it.
    void Add(int code, const testing::Params& params)
    {
        const FlowList& flows = m_form.Flows();
        m_form.CurrentDocument().Select(static_cast<TNormalSpot*>(flows.Item(flows.Count() - 2))->Marker->Id());
        const BlockId added = m_form.CurrentDocument().PasteBlock({code, NodeText(code - kBlockKindBase, params)}, {});
        ASSERT_NE(added, kNoBlock);
        m_blocks.push_back(m_form.CurrentDocument().PanelOf(added));
    }

    CodeView& Code() { return *qobject_cast<CodeView*>(m_form.Memo1()); }
    sim::SimulatorWindow& Window() { return m_marks->Window(); }

    void PressF9()
    {
        // The simulator, floating, may have had the keyboard (a floating
        // dock counts as part of the main window for isActiveWindow).
        m_form.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &m_form; }));
        QTest::keyClick(&m_form, Qt::Key_F9);
        QApplication::processEvents();
    }

    // The first code view line holding text.
    int LineOf(const char* text)
    {
        const QStringList lines = m_form.Memo1()->toPlainText().split(QLatin1Char('\n'));
        return static_cast<int>(lines.indexOf(QString::fromLatin1(text))) + 1;
    }

    // Runs the clock in frames until the window stops (an end or a breakpoint).
    void RunUntilStopped()
    {
        for (int frame = 0; frame < 2000 && Window().Running(); ++frame)
            Window().AdvanceFrame(16000);
        QApplication::processEvents();
    }

    QString WatchValue(const QString& name)
    {
        QTableWidget* watch = Window().findChild<QTableWidget*>(QStringLiteral("WatchTable"));
        for (int row = 0; row < watch->rowCount(); ++row)
            if (watch->item(row, 0)->text() == name)
                return watch->item(row, 1)->text();
        return QString();
    }

    TForm1 m_form;
    RunMarks* m_marks = nullptr;
    std::vector<ObjectId> m_blocks;
    QRect m_geometry;
};

TEST_F(RunMarksTest, F9GeneratesAnUngeneratedFlowchartAndStepsMarkItsBlocks)
{
    ASSERT_TRUE(m_form.Memo1()->toPlainText().isEmpty());
    PressF9();
    ASSERT_GT(LineOf("a=5;"), 0) << m_form.Memo1()->toPlainText().toStdString();
    EXPECT_EQ(m_form.Memo1()->toPlainText(), m_form.Documents().GeneratedText());
    EXPECT_TRUE(Window().SourceNote().isEmpty());
    EXPECT_EQ(m_marks->RunningBlock(), kNoObject);

    Window().Step();
    QApplication::processEvents();
    EXPECT_EQ(m_marks->RunningBlock(), m_blocks[0]);
    EXPECT_EQ(Code().RunningLine(), Window().ShownLine());
    EXPECT_EQ(Code().RunningLine(), LineOf("a=5;"));
    EXPECT_TRUE(m_marks->RunningMark()->isVisible());
    EXPECT_EQ(WatchValue(QStringLiteral("a")), QStringLiteral("5"));
    // The main window keeps its size and place; the simulator floats.
    EXPECT_EQ(m_form.geometry(), m_geometry);
    EXPECT_TRUE(m_marks->Dock()->isFloating());
}

TEST_F(RunMarksTest, TheRunningOutlineSurroundsItsBlockAtEveryZoom)
{
    PressF9();
    Window().StepBlock();
    Window().StepBlock();
    QApplication::processEvents();
    ASSERT_EQ(m_marks->RunningBlock(), m_blocks[1]);
    // Room for the block at x3.
    m_form.resize(1400, 900);
    m_form.Splitter1()->setSizes({1100, 200});
    TdxFlowChart& canvas = *m_form.dxFlowChart1();
    const FcObject& block = *m_form.Chart().Find(m_blocks[1]);
    for (int zoom : {50, 100, 300}) {
        SCOPED_TRACE(zoom);
        canvas.SetZoom(zoom);
        m_form.CurrentDocument().ScrollIntoView(m_blocks[1]);
        QApplication::processEvents();
        const QImage shot = canvas.viewport()->grab().toImage();
        QRect blue;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (const QColor c = shot.pixelColor(x, y);
                    c.red() < 40 && c.green() > 60 && c.green() < 120 && c.blue() > 200)
                    blue |= QRect(x, y, 1, 1);
        const QRect shown(canvas.ToViewport(block.Left(), block.Top()),
                          canvas.ToViewport(block.Left() + block.Width(), block.Top() + block.Height()));
        ASSERT_FALSE(blue.isEmpty());
        // Around the block, a few scaled pixels out, on every side.
        EXPECT_TRUE(blue.contains(shown));
        EXPECT_LE(blue.left(), shown.left() - zoom / 100);
        EXPECT_GE(blue.left(), shown.left() - 8 * zoom / 100 - 2);
        EXPECT_GE(blue.bottom(), shown.bottom() + zoom / 100);
        EXPECT_LE(blue.bottom(), shown.bottom() + 8 * zoom / 100 + 2);
    }
}

TEST_F(RunMarksTest, F9GeneratesAgainAfterTheFlowchartChanged)
{
    PressF9();
    Add(bkBiaoDaShi, {{"command", "b=1"}});
    ASSERT_EQ(LineOf("b=1;"), 0);
    PressF9();

    EXPECT_GT(LineOf("b=1;"), 0);
    EXPECT_TRUE(Window().SourceNote().isEmpty());
}

TEST_F(RunMarksTest, ResetRunsTheChangedFlowchartToo)
{
    PressF9();
    Add(bkBiaoDaShi, {{"command", "b=1"}});
    QTest::mouseClick(Window().findChild<QPushButton*>(QStringLiteral("ResetButton")), Qt::LeftButton);
    EXPECT_GT(LineOf("b=1;"), 0);
    for (int i = 0; i < 4; ++i)
        Window().StepBlock();
    QApplication::processEvents();
    EXPECT_EQ(m_marks->RunningBlock(), m_blocks.back());
}

// Once the run has ended, "开始" runs the flowchart as it is now; F9 in the
// floating simulator does what it does in the main window, and no key of a
// command is heard as a clap.
TEST_F(RunMarksTest, StartAfterTheEndAndF9InTheSimulatorRunTheChangedFlowchart)
{
    PressF9();
    Window().Start();
    RunUntilStopped();
    ASSERT_TRUE(Window().CurrentSimulation()->Ended());
    Add(bkBiaoDaShi, {{"command", "b=1"}});
    QTest::mouseClick(Window().findChild<QPushButton*>(QStringLiteral("StartButton")), Qt::LeftButton);
    EXPECT_GT(LineOf("b=1;"), 0);
    EXPECT_TRUE(Window().Running());
    RunUntilStopped();
    EXPECT_EQ(WatchValue(QStringLiteral("b")), QStringLiteral("1"));

    Add(bkBiaoDaShi, {{"command", "c=1"}});
    std::vector<sim::TraceRecord::Event> events;
    QObject::connect(&Window(), &sim::SimulatorWindow::Record,
                     [&](const sim::TraceRecord& record) { events.push_back(record.event); });
    m_marks->Dock()->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == m_marks->Dock(); }));
    QTest::keyClick(&Window(), Qt::Key_F9);
    QApplication::processEvents();
    EXPECT_GT(LineOf("c=1;"), 0);
    Window().Start();
    RunUntilStopped();
    EXPECT_EQ(WatchValue(QStringLiteral("c")), QStringLiteral("1"));
    EXPECT_EQ(std::find(events.begin(), events.end(), sim::TraceRecord::Event::kClap), events.end());
}

TEST_F(RunMarksTest, HandEditedTextRunsAsItIsWithANote)
{
    m_form.SpeedButton7Click();
    m_form.Memo1()->setPlainText(QStringLiteral("qzrobot\nstart\nc=3;\nend\n"));
    Add(bkBiaoDaShi, {{"command", "b=1"}});
    PressF9();
    EXPECT_EQ(m_form.Memo1()->toPlainText(), QStringLiteral("qzrobot\nstart\nc=3;\nend\n"));
    EXPECT_EQ(Window().SourceNote(), HandEditedNote());
    Window().Step();
    QApplication::processEvents();
    // The line runs in the code view; no block made it.
    EXPECT_EQ(Code().RunningLine(), 3);
    EXPECT_EQ(m_marks->RunningBlock(), kNoObject);
    EXPECT_FALSE(m_marks->RunningMark()->isVisible());
}

TEST_F(RunMarksTest, ChoosingTheSource)
{
    struct Case {
        const char* view;
        const char* generated;
        RunSource source;
    } cases[] = {
        {"", "", RunSource::Flowchart},
        {"  \n", "qzrobot", RunSource::Flowchart},
        {"qzrobot\nstart\nend", "qzrobot\nstart\nend", RunSource::Flowchart},
        {"qzrobot\nstart\na=1\nend", "qzrobot\nstart\nend", RunSource::CodeView},
        {"qzrobot\nstart\nend", "", RunSource::CodeView},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        EXPECT_EQ(ChooseRunSource(QString::fromLatin1(c.view), QString::fromLatin1(c.generated)), c.source);
    }
}

TEST_F(RunMarksTest, F8OnABlockStopsTheRunThere)
{
    FcObject* third = m_form.Chart().Find(m_blocks[2]);
    m_form.CurrentDocument().Select(third->Id());
    m_form.dxFlowChart1()->setFocus();
    QTest::keyClick(&m_form, Qt::Key_F8);
    QApplication::processEvents();
    EXPECT_EQ(m_marks->BreakpointMarks()->Marked(), std::vector<ObjectId>{m_blocks[2]});

    PressF9();
    const int line = LineOf("a=a+2;");
    ASSERT_GT(line, 0);
    // Generating put the block's breakpoint on its line, in the gutter and the simulator.
    EXPECT_EQ(Code().BreakpointLines(), std::set<int>{line});
    EXPECT_EQ(Window().Breakpoints(), std::set<int>{line});

    Window().Start();
    RunUntilStopped();
    EXPECT_FALSE(Window().Running());
    EXPECT_EQ(Window().ShownLine(), line);
    EXPECT_EQ(m_marks->RunningBlock(), m_blocks[2]);
    EXPECT_EQ(Code().RunningLine(), line);
    EXPECT_EQ(WatchValue(QStringLiteral("a")), QStringLiteral("5"));

    // Cleared in the simulator's gutter: gone from the canvas and the code view.
    emit Window().BreakpointsChanged({});
    EXPECT_TRUE(m_marks->BreakpointMarks()->Marked().empty());
    EXPECT_TRUE(Code().BreakpointLines().empty());
}

TEST_F(RunMarksTest, GutterClickSetsTheBlocksBreakpoint)
{
    PressF9();
    const int line = LineOf("a=a+2;");
    ASSERT_GT(line, 0);
    QWidget* gutter = Code().findChild<QWidget*>(QStringLiteral("LineNumbers"));
    const QRect row = Code().cursorRect(QTextCursor(Code().document()->findBlockByNumber(line - 1)));
    QTest::mouseClick(gutter, Qt::LeftButton, {}, QPoint(gutter->width() / 2, row.center().y()));
    EXPECT_EQ(Code().BreakpointLines(), std::set<int>{line});
    EXPECT_EQ(m_marks->BreakpointMarks()->Marked(), std::vector<ObjectId>{m_blocks[2]});
    EXPECT_EQ(Window().Breakpoints(), std::set<int>{line});
    // A line of the frame belongs to no block: it keeps a breakpoint of its own.
    const QRect first = Code().cursorRect(QTextCursor(Code().document()->findBlockByNumber(0)));
    QTest::mouseClick(gutter, Qt::LeftButton, {}, QPoint(gutter->width() / 2, first.center().y()));
    EXPECT_EQ(Code().BreakpointLines(), (std::set<int>{1, line}));
    EXPECT_EQ(m_marks->BreakpointMarks()->Marked(), std::vector<ObjectId>{m_blocks[2]});
}

// A breakpoint on a line no block made goes with its line, as a block's goes
// with its block: blocks inserted above it and generated again, or lines
// typed above it, move it down; removing the line removes it.
TEST_F(RunMarksTest, ABreakpointOnALineOfNoBlockMovesWithItsLine)
{
    PressF9();
    const QStringList lines = m_form.Memo1()->toPlainText().split(QLatin1Char('\n'));
    // The frame's last line, below every block.
    int last = static_cast<int>(lines.size());
    while (last > 1 && lines[last - 1].trimmed().isEmpty())
        --last;
    const QString lastText = lines[last - 1];
    ASSERT_GT(last, LineOf("a=a+2;"));
    auto lineNow = [&] {
        const QStringList now = m_form.Memo1()->toPlainText().split(QLatin1Char('\n'));
        return static_cast<int>(now.lastIndexOf(lastText)) + 1;
    };
    m_marks->ToggleLineBreakpoint(last);
    ASSERT_EQ(Code().BreakpointLines(), std::set<int>{last});
    ASSERT_TRUE(m_marks->BreakpointBlocks().empty());

    Add(bkBiaoDaShi, {{"command", "b=1"}});
    Add(bkBiaoDaShi, {{"command", "c=2"}});
    PressF9();
    const int moved = lineNow();
    ASSERT_GT(moved, last);
    EXPECT_EQ(Code().BreakpointLines(), std::set<int>{moved});
    EXPECT_EQ(Window().Breakpoints(), std::set<int>{moved});

    QTextCursor top(Code().document());
    top.insertText(QStringLiteral("// 1\n// 2\n"));
    QApplication::processEvents();
    EXPECT_EQ(Code().BreakpointLines(), std::set<int>{moved + 2});

    const QTextBlock gone = Code().document()->findBlockByNumber(moved + 1);
    QTextCursor line(Code().document());
    line.setPosition(gone.position() - 1);
    line.setPosition(gone.position() + gone.length() - 1, QTextCursor::KeepAnchor);
    line.removeSelectedText();
    QApplication::processEvents();
    EXPECT_TRUE(Code().BreakpointLines().empty());
}

TEST_F(RunMarksTest, StepByBlockAndRewindMoveTheMarks)
{
    PressF9();
    for (size_t block = 0; block < m_blocks.size(); ++block) {
        Window().StepBlock();
        QApplication::processEvents();
        EXPECT_EQ(m_marks->RunningBlock(), m_blocks[block]);
    }
    EXPECT_EQ(Code().RunningLine(), LineOf("a=a+2;"));
    EXPECT_EQ(WatchValue(QStringLiteral("a")), QStringLiteral("7"));

    // Back to the start of the run: the marks follow the slider.
    Window().SeekToMs(0);
    QApplication::processEvents();
    EXPECT_EQ(Code().RunningLine(), Window().ShownLine());
    EXPECT_NE(m_marks->RunningBlock(), m_blocks[2]);
    EXPECT_NE(WatchValue(QStringLiteral("a")), QStringLiteral("7"));
}

TEST_F(RunMarksTest, TheCanvasAndTheCodeViewScrollToABlockFarDown)
{
    for (int i = 0; i < 60; ++i)
        Add(bkBiaoDaShi, {{"command", "b=b+1"}});
    Add(bkBiaoDaShi, {{"command", "c=9"}});
    const ObjectId last = m_blocks.back();
    m_marks->ToggleBlockBreakpoint(last);
    PressF9();
    TdxFlowChart& canvas = *m_form.dxFlowChart1();
    const FcObject& block = *m_form.Chart().Find(last);
    auto inView = [&] {
        const QRect shown(canvas.ToViewport(block.Left(), block.Top()),
                          canvas.ToViewport(block.Left() + block.Width(), block.Top() + block.Height()));
        return canvas.viewport()->rect().contains(shown);
    };
    ASSERT_FALSE(inView());
    Window().Start();
    RunUntilStopped();
    EXPECT_EQ(m_marks->RunningBlock(), last);
    EXPECT_TRUE(inView());
    const int line = LineOf("c=9;");
    EXPECT_EQ(Code().RunningLine(), line);
    const int first = Code().cursorForPosition(QPoint(0, 0)).blockNumber() + 1;
    EXPECT_LE(first, line);
    EXPECT_GT(first + Code().viewport()->height() / Code().fontMetrics().height(), line);
}

// While the program runs, the views catch up with it on their own: the code
// view first, the canvas a frame later, both showing the running block.
TEST_F(RunMarksTest, WhileRunningBothViewsCatchUpWithTheRunningBlock)
{
    for (int i = 0; i < 60; ++i)
        Add(bkYanShi, {{"wait", "5"}});
    PressF9();
    TdxFlowChart& canvas = *m_form.dxFlowChart1();
    auto blockInView = [&] {
        const FcObject* block = m_form.Chart().Find(m_marks->RunningBlock());
        if (!block)
            return false;
        const QRect shown(canvas.ToViewport(block->Left(), block->Top()),
                          canvas.ToViewport(block->Left() + block->Width(), block->Top() + block->Height()));
        return canvas.viewport()->rect().contains(shown);
    };
    auto lineInView = [&] {
        const int first = Code().cursorForPosition(QPoint(0, 0)).blockNumber() + 1;
        const int line = Code().RunningLine();
        return first <= line && line < first + Code().viewport()->height() / Code().fontMetrics().height();
    };
    auto reached = [&] {
        const auto at = std::find(m_blocks.begin(), m_blocks.end(), m_marks->RunningBlock());
        return at != m_blocks.end() && at - m_blocks.begin() >= 30;
    };
    const int canvasTop = canvas.verticalScrollBar()->value();
    const int codeTop = Code().verticalScrollBar()->value();
    Window().Start();
    // The run goes on its timer until it is well past the first view of both.
    ASSERT_TRUE(QTest::qWaitFor(reached, 10000));
    ASSERT_TRUE(Window().Running());
    // The catch-up comes within its period, the run going on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lineInView() && blockInView(); }, 1000));
    EXPECT_TRUE(Window().Running());
    EXPECT_NE(canvas.verticalScrollBar()->value(), canvasTop);
    EXPECT_NE(Code().verticalScrollBar()->value(), codeTop);
}

// Each catch-up lays out and paints a page of its view: while the run
// jumps pages a frame, the code view's, the canvas's and the simulator
// listing's come in frames of their own, and each comes round again. The
// simulator's readouts are left out of a frame that catches a view up, and
// shown in the next: never more than a frame behind.
TEST_F(RunMarksTest, WhileRunningNoTwoViewsCatchUpInOneFrame)
{
    std::vector<BlockData> blocks;
    for (int i = 0; i < 3000; ++i) {
        if (i % 10 == 9)
            blocks.push_back({bkYanShi, NodeText(bkYanShi - kBlockKindBase, {{"wait", "10"}})});
        else
            blocks.push_back({bkBiaoDaShi, NodeText(bkBiaoDaShi - kBlockKindBase, {{"command", "a=a+1"}})});
    }
    m_form.CurrentDocument().LoadBlocks(blocks);
    PressF9();
    Window().SetSpeed(16);
    TdxFlowChart& canvas = *m_form.dxFlowChart1();
    auto* listing = Window().findChild<QPlainTextEdit*>(QStringLiteral("ProgramView"));
    ASSERT_NE(listing, nullptr);
    // Where the code view, the canvas and the listing stand.
    auto places = [&] {
        return std::array<QPoint, 3>{QPoint(0, Code().verticalScrollBar()->value()),
                                     QPoint(canvas.horizontalScrollBar()->value(), canvas.verticalScrollBar()->value()),
                                     QPoint(0, listing->verticalScrollBar()->value())};
    };
    auto* clockLabel = Window().findChild<QLabel*>(QStringLiteral("TimeLabel"));
    ASSERT_NE(clockLabel, nullptr);
    std::array<int, 3> catchUps{};
    int heldFrames = 0;
    bool lastHeld = false;
    Window().PaceFramesFromOutside();
    Window().Start();
    QApplication::processEvents();
    // Frames 1/60 s apart as on screen, so that the catch-ups come round
    // as they do in use.
    for (int frame = 0; frame < 100; ++frame) {
        SCOPED_TRACE(frame);
        QElapsedTimer clock;
        clock.start();
        const std::array<QPoint, 3> before = places();
        const QString clockBefore = clockLabel->text();
        Window().AdvanceFrame(16667);
        QApplication::processEvents();
        const std::array<QPoint, 3> after = places();
        int moved = 0;
        for (size_t view = 0; view < before.size(); ++view) {
            moved += before[view] != after[view];
            catchUps[view] += before[view] != after[view];
        }
        EXPECT_LE(moved, 1);
        // At x16 the clock moves on a quarter of a second a frame.
        const bool held = clockLabel->text() == clockBefore;
        EXPECT_TRUE(moved == 0 || held);
        EXPECT_FALSE(Window().Running() && held && lastHeld);
        heldFrames += held;
        lastHeld = held;
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::max<qint64>(0, 16667 - clock.nsecsElapsed() / 1000)));
        if (!Window().Running()) {
            // The last frame shows where the run ended.
            EXPECT_NE(clockLabel->text(), clockBefore);
            EXPECT_TRUE(clockLabel->text().contains(QStringLiteral("已结束")));
            Window().Reset();
            Window().Start();
            QApplication::processEvents();
            lastHeld = false;
        }
    }
    EXPECT_GE(catchUps[0], 4);
    EXPECT_GE(catchUps[1], 4);
    EXPECT_GE(catchUps[2], 4);
    EXPECT_LT(heldFrames, 50);
}

// Between catch-ups a fast run leaves the views behind; "暂停" shows the
// running line and block at once, though the line has not changed since the
// last frame.
TEST_F(RunMarksTest, APauseBetweenCatchUpsShowsTheRunningLineAndBlock)
{
    std::vector<BlockData> blocks;
    for (int i = 0; i < 3000; ++i)
        blocks.push_back({bkBiaoDaShi, NodeText(bkBiaoDaShi - kBlockKindBase, {{"command", "a=a+1"}})});
    m_form.CurrentDocument().LoadBlocks(blocks);
    PressF9();
    Window().SetSpeed(16);
    TdxFlowChart& canvas = *m_form.dxFlowChart1();
    auto lineInView = [&] {
        const int first = Code().cursorForPosition(QPoint(0, 0)).blockNumber() + 1;
        const int line = Code().RunningLine();
        return first <= line && line < first + Code().viewport()->height() / Code().fontMetrics().height();
    };
    auto blockInView = [&] {
        const FcObject* block = m_form.Chart().Find(m_marks->RunningBlock());
        return block && canvas.viewport()->rect().contains(
                            QRect(canvas.ToViewport(block->Left(), block->Top()),
                                  canvas.ToViewport(block->Left() + block->Width(), block->Top() + block->Height())));
    };
    Window().PaceFramesFromOutside();
    Window().Start();
    QApplication::processEvents();
    // Frames until the run has left both views behind.
    for (int frame = 0; frame < 200 && (Code().RunningLine() == 0 || lineInView() || blockInView()); ++frame) {
        Window().AdvanceFrame(16667);
        QApplication::processEvents();
    }
    ASSERT_TRUE(Window().Running());
    ASSERT_GT(Code().RunningLine(), 0);
    ASSERT_FALSE(lineInView());
    ASSERT_FALSE(blockInView());
    Window().Pause();
    QApplication::processEvents();
    EXPECT_TRUE(lineInView());
    EXPECT_TRUE(blockInView());
}

TEST_F(RunMarksTest, TheScreenShowsTheRunningMarksAsAFreshPaintWouldAsTheRunMovesOn)
{
    for (int i = 0; i < 40; ++i)
        Add(bkBiaoDaShi, {{"command", "b=b+1"}});
    PressF9();
    TdxFlowChart& canvas = *m_form.dxFlowChart1();
    QWidget* gutter = Code().findChild<QWidget*>(QStringLiteral("LineNumbers"));
    ASSERT_NE(gutter, nullptr);
    // The gutter reaches down behind the horizontal scroll bar.
    const QRect besideLines(0, 0, gutter->width(), Code().viewport()->height());
    const int firstShown = canvas.verticalScrollBar()->value();
    int checked = 0;
    for (int step = 0; step < 45 && m_marks->RunningBlock() != m_blocks.back(); ++step) {
        Window().StepBlock();
        QApplication::processEvents();
        SCOPED_TRACE(step);
        ASSERT_EQ(OnScreen(*canvas.viewport()), Fresh(*canvas.viewport()));
        ASSERT_EQ(OnScreen(*gutter).copy(besideLines), Fresh(*gutter).copy(besideLines));
        ++checked;
    }
    EXPECT_EQ(m_marks->RunningBlock(), m_blocks.back());
    // The run went out of the first view, so the canvas scrolled on the way.
    EXPECT_NE(canvas.verticalScrollBar()->value(), firstShown);
    EXPECT_GT(checked, 40);
}

// A block deleted and brought back by undo keeps its breakpoint, on the
// canvas and in the program the simulator runs.
TEST_F(RunMarksTest, UndoingADeletionBringsTheBlocksBreakpointBack)
{
    m_marks->ToggleBlockBreakpoint(m_blocks[1]);
    Document& document = m_form.CurrentDocument();
    document.DeleteBlock(document.BlockOf(m_blocks[1]));
    QApplication::processEvents();
    EXPECT_TRUE(m_marks->BreakpointMarks()->geometry().isEmpty());
    document.Undo();
    QApplication::processEvents();
    const ObjectId back = document.PanelOf(document.SelectedBlock());
    ASSERT_NE(back, kNoObject);
    EXPECT_EQ(m_marks->BreakpointBlocks(), std::vector<ObjectId>{back});
    EXPECT_EQ(m_marks->BreakpointMarks()->Marked(), std::vector<ObjectId>{back});
    PressF9();
    EXPECT_EQ(m_marks->BreakpointLines(), QList<int>{LineOf("wait(1);")});
    Window().Start();
    RunUntilStopped();
    EXPECT_EQ(m_marks->RunningBlock(), back);
}

// The marks stand only over their blocks, and go with them when blocks go
// in above them.
TEST_F(RunMarksTest, MarksMoveWithTheirBlocksWhenBlocksGoInAbove)
{
    m_marks->ToggleBlockBreakpoint(m_blocks[2]);
    PressF9();
    Window().Step();
    QApplication::processEvents();
    ASSERT_EQ(m_marks->RunningBlock(), m_blocks[0]);
    TdxFlowChart& canvas = *m_form.dxFlowChart1();
    auto shownAt = [&](ObjectId id) {
        const FcObject& block = *m_form.Chart().Find(id);
        return QRect(canvas.ToViewport(block.Left(), block.Top()),
                     canvas.ToViewport(block.Left() + block.Width(), block.Top() + block.Height()));
    };
    const QRect before = shownAt(m_blocks[2]);
    const FlowList& flows = m_form.Flows();
    m_form.CurrentDocument().Select(static_cast<TNormalSpot*>(flows.Item(1))->Marker->Id());
    ASSERT_NE(m_form.CurrentDocument().PasteBlock(
                  {bkBiaoDaShi, NodeText(bkBiaoDaShi - kBlockKindBase, {{"command", "c=1"}})}, {}),
              kNoBlock);
    QApplication::processEvents();
    ASSERT_NE(shownAt(m_blocks[2]), before);
    EXPECT_TRUE(m_marks->BreakpointMarks()->geometry().contains(shownAt(m_blocks[2])));
    EXPECT_TRUE(m_marks->RunningMark()->geometry().contains(shownAt(m_blocks[0])));
    EXPECT_LT(m_marks->RunningMark()->height(), canvas.viewport()->height() / 2);
    EXPECT_EQ(OnScreen(*canvas.viewport()), Fresh(*canvas.viewport()));
}

TEST_F(RunMarksTest, DockingKeepsTheRunAndTheWindowGeometry)
{
    PressF9();
    Window().Step();
    QApplication::processEvents();
    QAction* dock = m_form.findChild<QAction*>(QStringLiteral("DockSimulatorAction"));
    ASSERT_NE(dock, nullptr);
    dock->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(m_marks->Dock()->isFloating());
    EXPECT_TRUE(m_marks->Dock()->isVisible());
    // The simulator is the dock's content, beside the flowchart, not a window of its own.
    EXPECT_FALSE(Window().isWindow());
    EXPECT_TRUE(Window().isVisible());
    EXPECT_GE(Window().width(), m_form.width() / 3);
    EXPECT_EQ(m_marks->RunningBlock(), m_blocks[0]);
    // Shown again where it was last.
    m_marks->Dock()->close();
    EXPECT_EQ(m_marks->RunningBlock(), kNoObject);
    PressF9();
    EXPECT_FALSE(m_marks->Dock()->isFloating());
    dock->trigger();
    EXPECT_TRUE(m_marks->Dock()->isFloating());
}

} // namespace
} // namespace talvex
