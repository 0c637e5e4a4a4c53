#pragma once

#include "app/dialogfolder.h"
#include "sim/arena.h"
#include "sim/simulation.h"
#include "sim/timeline.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTableWidget;

namespace talvex::sim {

class ArenaView;
class ListingView;
class SteadyLabel;
class TonePlayer;

// The simulator window "仿真": the arena with the robot, the program with its
// current line and breakpoints, the variables in use, the sensors, servos,
// voice and notes, the controls and a timeline of the run. It is a window of
// its own, and a plain widget inside anything that takes one as its child (a
// QDockWidget): the simulation advances in small slices on a timer, so
// neither the editor nor this window ever waits for a program.
//
// Line numbers in and out are the code view's: the listing shows what the
// robot receives, numbered with the user's lines.
class SimulatorWindow : public QWidget {
    Q_OBJECT
  public:
    explicit SimulatorWindow(QWidget* parent = nullptr);
    ~SimulatorWindow() override;

    // The program text as the robot receives it (GBK, already cleaned; its
    // own lines are the user's); the run is reset and waits for "开始".
    void SetProgram(const std::string& text);
    // The code view's text: cleaned as a download would send it, its lines
    // keeping the code view's numbers.
    void SetSourceText(const QString& viewText);
    // A line above the listing about where the program came from (empty:
    // none); it stays until replaced, through resets and runs.
    void SetSourceNote(const QString& note);
    QString SourceNote() const;
    // Chooses an arena by shipped name or file path; false with a message
    // shown when it cannot be read.
    bool SelectArena(const std::string& nameOrFile);
    // Uses an arena made elsewhere (a task's setup) under the name shown; it
    // stays in the list of arenas.
    void UseArena(const Arena& arena, const QString& shownName);
    ArenaView* View() const { return m_view; }
    void SetPhrases(std::vector<std::string> phrases) { m_phrases = std::move(phrases); }
    // Where the first arena file dialog starts: the folder of the file this
    // names (the editor's project), or else the user's documents.
    void SetProjectFile(std::function<QString()> projectFile) { m_arenaFolder = DialogFolder(std::move(projectFile)); }

    // Runs until the next breakpoint (or the end).
    void Start();
    void Pause();
    void Step();
    // Runs until a statement of another block runs (SetBlockOfLine); without
    // a map, until another line runs.
    void StepBlock();
    void Reset();
    // The clock runs at 1, 4 or 16 times real time.
    void SetSpeed(int factor);
    void Clap();

    // Sets (a value) or clears (nullopt) an input by hand, while paused:
    // index as Simulation::SetManualInput.
    void SetManualInput(int index, std::optional<int> value);
    // Shows the run as it was at that time (ms, within the recording).
    void SeekToMs(int64_t ms);

    const Simulation* CurrentSimulation() const { return m_simulation.get(); }
    const Timeline* CurrentTimeline() const { return m_timeline.get(); }
    bool Running() const { return m_running; }
    // Runs the frame work for a slice of real time, as the timer does.
    void AdvanceFrame(int64_t realUs);
    // Frames come only from AdvanceFrame, never from the window's own timer:
    // for a caller that paces them itself (a benchmark), so that a frame is
    // one slice as on screen.
    void PaceFramesFromOutside();
    const std::set<int>& Breakpoints() const { return m_breakpoints; }
    int ShownLine() const { return m_shownLine; }
    // While a program runs the listing catches up with the running line on
    // a timer of its own, unless whoever shows the run beside other views
    // drives its catch-ups (CatchUpListing), so that they never land in the
    // frame of another view's.
    void DriveListingCatchUps();
    // Scrolls the listing to the running line while the program runs; says
    // whether it scrolled.
    bool CatchUpListing();
    // Called while FrameAdvanced is handled: the frame has other views to
    // lay out or paint, so the readouts (clock, devices, variables and
    // timeline) wait for the next frame, which shows them as they are then.
    // The arena still moves with the run.
    void HoldReadouts() { m_readoutsHeld = true; }

  public slots:
    // Breakpoints by the code view's lines; kept across runs and programs.
    void SetBreakpoints(const QList<int>& codeViewLines);
    // blockOfLine[line - 1]: the block of each code view line (any number,
    // negative for none), for "逐块"; empty when the code view holds no
    // generated text.
    void SetBlockOfLine(const std::vector<int>& blockOfLine);

  signals:
    // Every trace record, as the simulation makes it (not on a replay).
    void Record(const talvex::sim::TraceRecord& record);
    // The line whose statement runs, as the code view numbers it (0: none),
    // whenever it changes (running, stepping, resetting and seeking) and
    // again when a run stops.
    void CurrentLineChanged(int codeViewLine);
    // The user set or cleared a breakpoint in the listing's gutter.
    void BreakpointsChanged(const QList<int>& codeViewLines);
    // "重置", or "开始" after the run has ended: the user wants a run from
    // the start. Whoever hands the window its program may hand it anew here,
    // so that a re-run runs what was changed meanwhile; the window resets
    // itself either way.
    void FreshRunWanted();
    // A frame of a run has gone by: after each slice while the program runs
    // on, its line shown and its readouts not yet (HoldReadouts), and after
    // the slice that brings it to its end, all shown.
    void FrameAdvanced();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    void OnTimer();
    void OnRecord(const TraceRecord& record);
    void ShowState();
    // The clock, the devices, the variables and the timeline.
    void ShowReadouts();
    void ShowWatch();
    void ShowTimeline();
    void ShowLine(int line);
    void ToggleBreakpoint(int line);
    void ApplyManualInput(bool set);
    void LoadProgram(const std::string& text, std::vector<int> sourceLines);
    // Stops running at a breakpoint the last slice reached.
    void PauseAtBreakpoint();
    void ChooseArenaFromList(int index);
    // The status line under the readings: red for what went wrong, the
    // ordinary text colour for news such as a normal end.
    enum class Tone { Normal, Error };
    void ShowMessage(const QString& text, Tone tone);
    // A program is there and has no errors that keep it from running.
    bool CanRun() const;

    std::string m_text;
    std::vector<int> m_sourceLines; // the user's line of each line of m_text
    bool m_hasProgram = false;      // SetProgram has been called
    std::set<int> m_breakpoints;
    std::vector<int> m_blockOfLine;
    Arena m_arena;
    std::string m_arenaName;
    Arena m_givenArena; // UseArena's, listed under kGivenArenaData
    std::vector<std::string> m_phrases;
    DialogFolder m_arenaFolder;
    std::unique_ptr<Simulation> m_simulation;
    std::unique_ptr<Timeline> m_timeline;
    bool m_running = false;
    int m_speed = 1;
    QTimer m_timer;
    // While a program runs the listing catches up with the running line
    // this often instead of every frame.
    QTimer m_followListing;
    bool m_listingDriven = false;    // DriveListingCatchUps
    bool m_pacedFromOutside = false; // PaceFramesFromOutside
    bool m_readoutsHeld = false;     // HoldReadouts, this frame
    QElapsedTimer m_clock;
    int m_shownLine = -1;
    bool m_shownRunning = false; // m_running when the line was last shown

    ArenaView* m_view = nullptr;
    TonePlayer* m_tones = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_pauseButton = nullptr;
    QPushButton* m_stepButton = nullptr;
    QPushButton* m_stepBlockButton = nullptr;
    QPushButton* m_resetButton = nullptr;
    QComboBox* m_speedBox = nullptr;
    QComboBox* m_arenaBox = nullptr;
    QLabel* m_sourceNoteLabel = nullptr;
    ListingView* m_programView = nullptr;
    QTableWidget* m_watch = nullptr;
    QComboBox* m_inputBox = nullptr;
    QSpinBox* m_inputValue = nullptr;
    QPushButton* m_setInputButton = nullptr;
    QPushButton* m_clearInputButton = nullptr;
    QSlider* m_timelineSlider = nullptr;
    SteadyLabel* m_timelineLabel = nullptr;
    bool m_showingTimeline = false; // the slider is being set, not moved
    SteadyLabel* m_timeLabel = nullptr;
    SteadyLabel* m_sensorLabel = nullptr;
    SteadyLabel* m_outputLabel = nullptr;
    SteadyLabel* m_voiceLabel = nullptr;
    SteadyLabel* m_noteLabel = nullptr;
    SteadyLabel* m_messageLabel = nullptr;
};

} // namespace talvex::sim
