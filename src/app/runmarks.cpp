#include "app/runmarks.h"

#include "app/canvasmarks.h"
#include "app/canvasview.h"
#include "app/codeview.h"
#include "app/currentprogram.h"
#include "app/documentcommands.h"
#include "app/findingblocks.h"
#include "app/linefollow.h"
#include "app/mainwindow.h"
#include "sim/ui/simulatorwindow.h"
#include "sim/ui/topline.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <map>
#include <utility>

namespace talvex {

RunSource ChooseRunSource(const QString& viewText, const QString& lastGenerated)
{
    if (viewText.trimmed().isEmpty() || viewText == lastGenerated)
        return RunSource::Flowchart;
    return RunSource::CodeView;
}

QString HandEditedNote()
{
    return QStringLiteral("运行的是代码窗口中手工输入或修改的程序, 不是由流程图生成的");
}

namespace {

// How often the views catch up with a running program.
constexpr int kFollowMs = 150;
// Once the run has ended no frames come, and the steps of its last
// catch-up come this far apart, in frames of their own.
constexpr int kNextViewLagMs = 10;

// The simulator's map numbers blocks by anything that tells them apart.
std::vector<int> NumberedBlocks(const std::vector<ObjectId>& blockOfLine)
{
    std::map<ObjectId, int> numbers;
    std::vector<int> numbered;
    numbered.reserve(blockOfLine.size());
    for (ObjectId block : blockOfLine) {
        if (block == kNoObject) {
            numbered.push_back(-1);
            continue;
        }
        numbered.push_back(numbers.emplace(block, static_cast<int>(numbers.size())).first->second);
    }
    return numbered;
}

} // namespace

RunMarks::RunMarks(TForm1& form1)
    : QObject(&form1), m_form1(form1), m_codeView(qobject_cast<CodeView*>(form1.Memo1())),
      m_running(new CanvasMarks(*form1.dxFlowChart1(), CanvasMarks::Look::Running)),
      m_breakpointMarks(new CanvasMarks(*form1.dxFlowChart1(), CanvasMarks::Look::Breakpoint))
{
    setObjectName(QStringLiteral("RunMarks"));
    m_endCatchUp.setInterval(kNextViewLagMs);
    connect(&m_endCatchUp, &QTimer::timeout, this, [this] {
        CatchUpStep();
        if (m_catchUp == CatchUp::Idle)
            m_endCatchUp.stop();
    });
    auto* breakpoint = new QAction(QStringLiteral("设置/清除断点"), &form1);
    breakpoint->setObjectName(QStringLiteral("BreakpointAction"));
    breakpoint->setToolTip(QStringLiteral("设置/清除断点: 选中的模块, 或代码窗口中光标所在的行 (F8)"));
    breakpoint->setShortcut(QKeySequence(Qt::Key_F8));
    connect(breakpoint, &QAction::triggered, this, &RunMarks::ToggleBreakpointHere);
    form1.AddCanvasMenuAction(breakpoint);

    m_dockAction = new QAction(QStringLiteral("仿真窗口停靠在流程图旁"), &form1);
    m_dockAction->setObjectName(QStringLiteral("DockSimulatorAction"));
    m_dockAction->setToolTip(QStringLiteral("仿真窗口停靠在主窗口里, 或作为单独的窗口 (Shift+F9)"));
    m_dockAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F9));
    m_dockAction->setCheckable(true);
    connect(m_dockAction, &QAction::toggled, this, [this](bool docked) {
        Window();
        m_dock->setFloating(!docked);
        ShowWindow();
        // Docked, it starts with half the window rather than the little
        // its title bar needs.
        if (docked)
            m_form1.resizeDocks({m_dock}, {m_form1.width() / 2}, Qt::Horizontal);
    });
    form1.AddCanvasMenuAction(m_dockAction);

    if (m_codeView)
        connect(m_codeView, &CodeView::GutterClicked, this, &RunMarks::ToggleLineBreakpoint);
    connect(form1.Memo1(), &QPlainTextEdit::textChanged, this, &RunMarks::QueueRefresh);
    connect(&form1.CurrentDocument(), &Document::historyChanged, this, &RunMarks::QueueRefresh);
    connect(&form1.CurrentDocument(), &Document::blockReturned, this, [this](ObjectId before, ObjectId now) {
        m_breakpoints.BlockReturned(before, now);
        QueueRefresh();
    });
}

RunMarks::~RunMarks() = default;

sim::SimulatorWindow& RunMarks::Window()
{
    if (m_window)
        return *m_window;
    // A dock of its own that starts as a floating window, so the main
    // window's layout and size are not touched until the user docks it.
    m_dock = new QDockWidget(QStringLiteral("仿真"), &m_form1);
    m_dock->setObjectName(QStringLiteral("SimulatorDock"));
    m_dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_dock->hide();
    // Made without a parent, so that the dock takes it as its content
    // instead of leaving it a window of its own.
    m_window = new sim::SimulatorWindow;
    m_window->SetProjectFile([this] { return m_form1.CurrentFileName(); });
    m_window->DriveListingCatchUps();
    const QSize size = m_window->size();
    m_dock->setWidget(m_window);
    m_form1.addDockWidget(Qt::RightDockWidgetArea, m_dock);
    m_dock->setFloating(true);
    m_dock->resize(size);
    connect(m_dock, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        const QSignalBlocker quiet(m_dockAction);
        m_dockAction->setChecked(!floating);
    });
    // Its close button, not the hiding that docking and undocking do.
    m_dock->installEventFilter(this);
    connect(m_window, &sim::SimulatorWindow::CurrentLineChanged, this, &RunMarks::ShowRunningLine);
    connect(m_window, &sim::SimulatorWindow::FrameAdvanced, this, &RunMarks::OnFrame);
    connect(m_window, &sim::SimulatorWindow::BreakpointsChanged, this, &RunMarks::OnWindowBreakpoints);
    // "重置", and "开始" after the end, run what the flowchart or the code
    // view holds now, by the same rule as "仿真".
    connect(m_window, &sim::SimulatorWindow::FreshRunWanted, this, &RunMarks::LoadProgram);
    return *m_window;
}

void RunMarks::LoadProgram()
{
    sim::SimulatorWindow& window = Window();
    const RunSource source = ChooseRunSource(m_form1.Memo1()->toPlainText(), m_form1.Documents().GeneratedText());
    if (source == RunSource::Flowchart && m_form1.Program().Blocks().Blocks().empty())
        m_form1.Documents().GenerateProgramText();
    const QString text = m_form1.Memo1()->toPlainText();
    // Generating may have moved the lines that breakpoints stand on.
    FollowTextLines();
    m_runBlocks = m_form1.Program().Blocks().Blocks();
    window.SetSourceNote(source == RunSource::CodeView ? HandEditedNote() : QString());
    window.SetBlockOfLine(NumberedBlocks(m_runBlocks));
    window.SetBreakpoints(m_breakpoints.Lines(m_runBlocks));
    // Cleaned as a download, its lines still the code view's.
    window.SetSourceText(text);
}

void RunMarks::ShowWindow()
{
    Window();
    m_dock->show();
    m_dock->raise();
    if (m_dock->isFloating())
        m_dock->activateWindow();
}

ObjectId RunMarks::RunningBlock() const
{
    return m_running->Marked().empty() ? kNoObject : m_running->Marked().front();
}

void RunMarks::ShowRunningLine(int codeViewLine)
{
    ObjectId block = kNoObject;
    if (codeViewLine >= 1 && codeViewLine <= static_cast<int>(m_runBlocks.size()))
        block = m_runBlocks[static_cast<size_t>(codeViewLine - 1)];
    if (m_codeView)
        m_codeView->SetRunningLine(codeViewLine);
    if (block != RunningBlock())
        m_running->SetMarked(block == kNoObject ? std::vector<ObjectId>{} : std::vector<ObjectId>{block});
    // While the program runs, following it is what costs (each scroll lays
    // out and paints whole views anew), and at x16 no eye follows a view
    // jumping every frame: the views catch up a few times a second, paced
    // by the run's frames (OnFrame). A step, a pause, a breakpoint and the
    // timeline show the line at once (the simulator its listing's).
    if ((m_window && m_window->Running()) || CatchUpAtEnd())
        return;
    m_catchUp = CatchUp::Idle;
    m_endCatchUp.stop();
    m_sinceCatchUp.invalidate();
    m_frameTaken = false;
    if (m_codeView)
        m_codeView->ScrollToLine(m_codeView->RunningLine());
    FollowRunningBlock();
}

bool RunMarks::RunEnded() const
{
    return m_window && m_window->CurrentSimulation() && m_window->CurrentSimulation()->Ended();
}

void RunMarks::OnFrame()
{
    if (!m_window->Running()) {
        CatchUpAtEnd();
        return;
    }
    if (!m_sinceCatchUp.isValid()) {
        m_sinceCatchUp.start();
        return;
    }
    // A frame that caught a view up left the simulator's readouts to this
    // one, so that they are never more than a frame behind.
    if (std::exchange(m_frameTaken, false))
        return;
    if (m_catchUp == CatchUp::Idle) {
        if (m_sinceCatchUp.elapsed() < kFollowMs)
            return;
        m_sinceCatchUp.start();
        m_catchUp = CatchUp::Prepare;
    }
    if (CatchUpStep()) {
        m_frameTaken = true;
        m_window->HoldReadouts();
    }
}

bool RunMarks::CatchUpAtEnd()
{
    // Frames ran since the run started or went on: it came to its end by
    // itself (not a pause, a step or a breakpoint) in the last of them.
    if (!m_sinceCatchUp.isValid() || !RunEnded())
        return false;
    m_sinceCatchUp.invalidate();
    m_frameTaken = false;
    m_catchUp = CatchUp::Prepare;
    m_endCatchUp.start();
    return true;
}

bool RunMarks::CatchUpStep()
{
    while (m_catchUp != CatchUp::Idle) {
        const CatchUp step = m_catchUp;
        bool worked = false;
        switch (step) {
        case CatchUp::Prepare:
            m_catchUp = CatchUp::Code;
            worked = m_codeView && m_codeView->PrepareScrollToLine(m_codeView->RunningLine());
            break;
        case CatchUp::Code:
            // The page laid out before, though a fast run has left it by
            // now: the view never stays with a run that crosses pages a
            // frame, and the next catch-up is less than a blink away.
            m_catchUp = CatchUp::Canvas;
            worked = m_codeView && m_codeView->ScrollToPrepared();
            break;
        case CatchUp::Canvas:
            m_catchUp = CatchUp::Listing;
            worked = FollowRunningBlock();
            break;
        case CatchUp::Listing:
            m_catchUp = CatchUp::Idle;
            worked = m_window && m_window->CatchUpListing();
            break;
        case CatchUp::Idle:
            break;
        }
        if (worked)
            return true;
    }
    return false;
}

bool RunMarks::FollowRunningBlock()
{
    FcObject* object = m_form1.Chart().Find(RunningBlock());
    if (!object)
        return false;
    // Scrolling only when the block left the view keeps the canvas still
    // while a loop runs within it; centring it then leaves room for the
    // blocks that run next. The block lies within the scroll ranges already,
    // so they need no new measure of the whole flowchart.
    TdxFlowChart& canvas = *m_form1.dxFlowChart1();
    const QRect shown(canvas.ToViewport(object->Left(), object->Top()),
                      canvas.ToViewport(object->Left() + object->Width(), object->Top() + object->Height()));
    const QRect view = canvas.viewport()->rect();
    if (view.contains(shown))
        return false;
    // The canvas repaints its whole view anyway; its bars follow a frame later.
    if (shown.left() < view.left() || shown.right() > view.right())
        JumpScrollBar(*canvas.horizontalScrollBar(),
                      canvas.horizontalScrollBar()->value() + shown.center().x() - view.center().x());
    if (shown.top() < view.top() || shown.bottom() > view.bottom())
        JumpScrollBar(*canvas.verticalScrollBar(),
                      canvas.verticalScrollBar()->value() + shown.center().y() - view.center().y());
    return true;
}

const std::vector<ObjectId>& RunMarks::ViewBlocks()
{
    if (m_viewBlocksStale) {
        m_viewBlocks = m_form1.Program().Blocks().Blocks();
        m_viewBlocksStale = false;
    }
    return m_viewBlocks;
}

void RunMarks::QueueRefresh()
{
    m_viewBlocksStale = true;
    if (m_refreshQueued || m_breakpoints.Empty())
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        FollowTextLines();
        ShowBreakpoints();
    });
}

void RunMarks::FollowTextLines()
{
    if (!m_breakpoints.HasLines()) {
        m_linesText.clear();
        m_linesTextKept = false;
        return;
    }
    QStringList now = m_form1.Memo1()->toPlainText().split(QLatin1Char('\n'));
    if (m_linesTextKept && now != m_linesText)
        m_breakpoints.MoveLines(FollowLines(m_linesText, now));
    m_linesText = std::move(now);
    m_linesTextKept = true;
}

QList<int> RunMarks::BreakpointLines() const
{
    return m_codeView ? QList<int>(m_codeView->BreakpointLines().begin(), m_codeView->BreakpointLines().end())
                      : QList<int>();
}

void RunMarks::ShowBreakpoints()
{
    m_breakpointMarks->SetMarked(m_breakpoints.Blocks());
    // Generating the flowchart again to find its lines is only worth it
    // when a block has a breakpoint.
    static const std::vector<ObjectId> kNoBlocks;
    const QList<int> viewLines = m_breakpoints.Lines(m_breakpoints.Blocks().empty() ? kNoBlocks : ViewBlocks());
    if (m_codeView)
        m_codeView->SetBreakpointLines(std::set<int>(viewLines.begin(), viewLines.end()));
    if (m_window)
        m_window->SetBreakpoints(m_breakpoints.Lines(m_runBlocks));
}

void RunMarks::ToggleBreakpointHere()
{
    if (m_form1.Memo1()->hasFocus()) {
        ToggleLineBreakpoint(m_form1.Memo1()->textCursor().blockNumber() + 1);
        return;
    }
    FcObject* selected = m_form1.Chart().SingleSelection();
    const std::vector<FcObject*> blocks = m_form1.Flows().BlockObjects();
    if (selected && std::find(blocks.begin(), blocks.end(), selected) != blocks.end())
        ToggleBlockBreakpoint(selected->Id());
}

void RunMarks::ToggleBlockBreakpoint(ObjectId block)
{
    m_breakpoints.ToggleBlock(block);
    ShowBreakpoints();
}

void RunMarks::ToggleLineBreakpoint(int line)
{
    // The lines set before follow any change not yet seen; the text now is
    // the one the new line is counted in.
    FollowTextLines();
    m_breakpoints.ToggleLine(line, ViewBlocks());
    FollowTextLines();
    ShowBreakpoints();
}

void RunMarks::OnWindowBreakpoints(const QList<int>& lines)
{
    FollowTextLines();
    m_breakpoints.SetLines(lines, m_runBlocks);
    FollowTextLines();
    ShowBreakpoints();
}

bool RunMarks::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dock && event->type() == QEvent::Close)
        OnDockClosed();
    return QObject::eventFilter(watched, event);
}

void RunMarks::OnDockClosed()
{
    // Nothing runs where the pupil can see it any more.
    m_window->Pause();
    ShowRunningLine(0);
}

} // namespace talvex
