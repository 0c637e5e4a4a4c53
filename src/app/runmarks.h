#pragma once

#include "app/breakpoints.h"
#include "diagram/canvas.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <vector>

class QAction;
class QDockWidget;

namespace talvex {

class CanvasMarks;
class CodeView;
class TForm1;

namespace sim {
class SimulatorWindow;
}

// Where the program the simulator runs comes from: the flowchart while the
// code view holds nothing or exactly what was last generated, since a pupil
// expects the flowchart on the screen to run; the code view's text once it
// has been typed, changed or loaded by hand.
enum class RunSource { Flowchart, CodeView };
RunSource ChooseRunSource(const QString& viewText, const QString& lastGenerated);

// The note the simulator shows above a program typed or changed by hand.
QString HandEditedNote();

// The simulator seen from the main window: the window itself (in a dock
// that floats as a window of its own or sits beside the flowchart), the
// program it runs, the block and code view line running, and breakpoints on
// blocks and lines shown on the canvas, in the code view's gutter and in the
// simulator, kept in step wherever they are set.
class RunMarks : public QObject {
    Q_OBJECT
  public:
    explicit RunMarks(TForm1& form1);
    ~RunMarks() override;

    // Made on first use and kept, with its arena, speed and breakpoints.
    sim::SimulatorWindow& Window();
    QDockWidget* Dock() const { return m_dock; }
    // Hands the simulator the program by ChooseRunSource, generating it
    // first ("生成") when the flowchart is the source and has changed, with
    // the line-to-block map and the breakpoints; the run starts afresh.
    void LoadProgram();
    // Shows the simulator where it was last (floating or docked).
    void ShowWindow();

    // F8: the breakpoint of the code view's line at the cursor while the code
    // view has the focus, else of the selected block.
    void ToggleBreakpointHere();
    void ToggleBlockBreakpoint(ObjectId block);
    void ToggleLineBreakpoint(int line);
    QList<int> BreakpointLines() const;
    std::vector<ObjectId> BreakpointBlocks() const { return m_breakpoints.Blocks(); }

    CanvasMarks* RunningMark() const { return m_running; }
    CanvasMarks* BreakpointMarks() const { return m_breakpointMarks; }
    // The block whose line runs, kNoObject when none.
    ObjectId RunningBlock() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowRunningLine(int codeViewLine);
    // The program came to its end (not a pause, a step or a breakpoint).
    bool RunEnded() const;
    // Each frame of a run: starts a catch-up every kFollowMs and takes its
    // steps, one a frame and never two frames running, so that no frame
    // both lays out or paints a page and shows the simulator's readouts.
    void OnFrame();
    // A run that came to its end by itself catches up in the same steps,
    // on a timer since frames have stopped; says whether it started to.
    bool CatchUpAtEnd();
    // Takes the steps of the catch-up from the one due until one has work
    // to do (said by the result) or the catch-up is done.
    bool CatchUpStep();
    // Scrolls the canvas to the running block; says whether it scrolled.
    bool FollowRunningBlock();
    void ShowBreakpoints();
    // Whether the code view's lines still belong to the flowchart's blocks
    // is worked out again only when asked after a change.
    const std::vector<ObjectId>& ViewBlocks();
    void OnWindowBreakpoints(const QList<int>& lines);
    void OnDockClosed();
    // After the text or the flowchart changed: once, when the event loop is back.
    void QueueRefresh();
    // Moves the breakpoints on lines no block made with their lines, by the
    // change between the text they were set on and the code view's text now.
    void FollowTextLines();

    TForm1& m_form1;
    CodeView* m_codeView;
    Breakpoints m_breakpoints;
    std::vector<ObjectId> m_runBlocks; // of the program the simulator holds
    std::vector<ObjectId> m_viewBlocks;
    bool m_viewBlocksStale = true;
    bool m_refreshQueued = false;
    // The code view's lines when the line breakpoints were last placed.
    QStringList m_linesText;
    bool m_linesTextKept = false;
    // A catch-up's steps: the code view lays out the lines it will show,
    // then scrolls to them, the canvas follows, then the simulator's listing.
    enum class CatchUp { Idle, Prepare, Code, Canvas, Listing };
    CatchUp m_catchUp = CatchUp::Idle; // the step due
    // Since the last catch-up began; valid while frames of a run come.
    QElapsedTimer m_sinceCatchUp;
    bool m_frameTaken = false; // the last frame took a step
    QTimer m_endCatchUp;
    sim::SimulatorWindow* m_window = nullptr;
    QDockWidget* m_dock = nullptr;
    QAction* m_dockAction = nullptr;
    CanvasMarks* m_running;
    CanvasMarks* m_breakpointMarks;
};

} // namespace talvex
