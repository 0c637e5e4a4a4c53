/*
 * Runs a robot program against an arena and shows the run as it goes: a toolbar, the arena view
 * with a replay slider, and a side column of listing, variables, sensors, manual inputs, outputs
 * and messages. Every program or arena change goes through Reset, which builds a new Simulation
 * and a Timeline over it; all running, stepping, seeking and manual inputs then go through that
 * Timeline. While running, OnTimer measures real time and AdvanceFrame moves the simulation by
 * that time times the speed, then shows the line, the readouts and what changed in the arena.
 * Trace records reach OnRecord through the simulation's sink and are passed on as Record.
 * ShowState refreshes the readouts, the line and which buttons may be used.
 */
#include "sim/ui/simulatorwindow.h"

#include "sim/arenafiles.h"
#include "sim/robottext.h"
#include "sim/simconstants.h"
#include "sim/ui/arenaview.h"
#include "sim/ui/listingview.h"
#include "sim/ui/steadylabel.h"
#include "sim/ui/toneplayer.h"
#include "text/gbk.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include <utility>

namespace talvex::sim {

namespace {

// Interval of the frame timer; how far a frame moves the run comes from the measured real time,
// not from this number.
constexpr int kFrameMs = 16;
// The window lets a program run for an hour of robot time.
// The list's data of an arena given by UseArena, which no file names.
constexpr const char* kGivenArenaData = "\x01given";
// The int64_t on the first factor makes the whole product 64-bit, so the limit cannot wrap in int;
// Reset passes it as RunOptions::limitUs.
constexpr int64_t kWindowLimitUs = int64_t{3600} * 1000 * kUsPerMs;
// A frame never catches up more than this much real time (after a stall).
constexpr int64_t kMaxFrameUs = 100 * kUsPerMs;
// The factors the speed box offers; AdvanceFrame multiplies the real time of a frame by the chosen
// one, and tones sound only at 1.
const int kSpeeds[] = {1, 4, 16};
// How often the listing catches up with a running program.
constexpr int kFollowListingMs = 150;
// The timeline keys move by this much.
constexpr int kTimelineKeyStepMs = 100;
// Background of watch rows whose variable the last statement changed.
const QColor kChangedColor(255, 230, 120);
// The width of the column beside the arena.
constexpr int kSideWidth = 340;

// The inputs a pupil may set by hand, in Simulation::SetManualInput's order.
QString ManualInputName(int index)
{
    // Indices below kAdcCount are the analog inputs; from there up to kManualMic they are
    // switches, numbered from kManualSwitch0; any higher index is the microphone.
    if (index < kAdcCount)
        return QStringLiteral("adc%1").arg(index);
    if (index < kManualMic)
        return QStringLiteral("pc%1").arg(index - kManualSwitch0);
    return QStringLiteral("mic");
}

// Turns GBK bytes (program text, arena names, messages) into a QString for the widgets.
QString Text(const std::string& gbk)
{
    return FromGbk(gbk);
}

} // namespace

// BuildControls must come before SelectArena, which fills the arena box and view and calls Reset
// to build the first simulation.
SimulatorWindow::SimulatorWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SimulatorWindow"));
    setWindowTitle(QStringLiteral("仿真"));
    // Closing only hides the window, so it keeps its program, arena and breakpoints; closeEvent
    // pauses the run.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_tones = new TonePlayer(this);
    BuildControls();
    m_timer.setInterval(kFrameMs);
    // A precise timer keeps frames near 16 ms; any drift is taken in by the measured real time
    // anyway.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SimulatorWindow::OnTimer);
    // Each catch-up lays out and paints a page of the listing anew, and at
    // x16 the line jumps pages a frame. The timer runs on from each firing,
    // so that its catch-ups drift across the code view's and the canvas's
    // rather than landing in their frames each time.
    m_followListing.setInterval(kFollowListingMs);
    // The follow timer stops itself once the run is no longer running, so a pause or an end needs
    // no separate stop.
    connect(&m_followListing, &QTimer::timeout, this, [this] {
        if (!m_running) {
            m_followListing.stop();
            return;
        }
        CatchUpListing();
    });
    SelectArena(kDefaultArenaName);
    resize(1100, 700);
}

SimulatorWindow::~SimulatorWindow() = default;

void SimulatorWindow::BuildControls()
{
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    column->addLayout(bar);
    // Every button refuses focus so that key presses stay with the window, where keyPressEvent
    // turns them into claps and timeline moves.
    auto button = [&](const char* name, const QString& text, const QString& tip, void (SimulatorWindow::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    m_startButton = button("StartButton", QStringLiteral("开始"), QStringLiteral("运行程序, 到断点处暂停"),
                           &SimulatorWindow::Start);
    m_pauseButton = button("PauseButton", QStringLiteral("暂停"), QStringLiteral("暂停运行"), &SimulatorWindow::Pause);
    m_stepButton =
        button("StepButton", QStringLiteral("单步"), QStringLiteral("执行下一条语句"), &SimulatorWindow::Step);
    m_stepBlockButton =
        button("StepBlockButton", QStringLiteral("逐块"),
               QStringLiteral("执行到流程图的下一个模块 (没有流程图时执行到下一行)"), &SimulatorWindow::StepBlock);
    m_resetButton =
        button("ResetButton", QStringLiteral("重置"), QStringLiteral("回到起点, 从头开始"), &SimulatorWindow::Reset);
    // Connected after the Reset slot, so Reset has already run when FreshRunWanted goes out.
    connect(m_resetButton, &QPushButton::clicked, this, &SimulatorWindow::FreshRunWanted);
    button("ClapButton", QStringLiteral("拍手"), QStringLiteral("让麦克风听到一次拍手 (也可在窗口里按任意键)"),
           &SimulatorWindow::Clap);

    bar->addWidget(new QLabel(QStringLiteral("速度:"), this));
    m_speedBox = new QComboBox(this);
    m_speedBox->setObjectName(QStringLiteral("SpeedBox"));
    m_speedBox->setFocusPolicy(Qt::NoFocus);
    // Each item's data is its factor, which the activated handler hands to SetSpeed.
    for (int speed : kSpeeds)
        m_speedBox->addItem(QStringLiteral("×%1").arg(speed), speed);
    connect(m_speedBox, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { SetSpeed(m_speedBox->itemData(index).toInt()); });
    bar->addWidget(m_speedBox);

    bar->addWidget(new QLabel(QStringLiteral("场地:"), this));
    m_arenaBox = new QComboBox(this);
    m_arenaBox->setObjectName(QStringLiteral("ArenaBox"));
    m_arenaBox->setFocusPolicy(Qt::NoFocus);
    // Each shipped arena is loaded only to show its own name; one that fails to load, or has no
    // name, is listed under its key.
    for (const std::string& name : ShippedArenaNames()) {
        const Result<Arena> arena = LoadArena(name);
        const QString shown = arena && !arena->name.empty() ? Text(arena->name) : QString::fromStdString(name);
        m_arenaBox->addItem(shown, QString::fromStdString(name));
    }
    // The empty data marks the item that opens a file dialog; it must stay last, since SelectArena
    // and UseArena insert new items just before it.
    m_arenaBox->addItem(QStringLiteral("其他场地文件..."), QString());
    connect(m_arenaBox, qOverload<int>(&QComboBox::activated), this, &SimulatorWindow::ChooseArenaFromList);
    bar->addWidget(m_arenaBox);
    bar->addStretch(1);

    auto* body = new QHBoxLayout;
    column->addLayout(body, 1);
    auto* arenaColumn = new QVBoxLayout;
    body->addLayout(arenaColumn, 1);
    m_view = new ArenaView(this);
    arenaColumn->addWidget(m_view, 1);
    // The timeline: the recorded run, to move back and forth through.
    auto* timeline = new QHBoxLayout;
    arenaColumn->addLayout(timeline);
    timeline->addWidget(new QLabel(QStringLiteral("回放:"), this));
    m_timelineSlider = new QSlider(Qt::Horizontal, this);
    m_timelineSlider->setObjectName(QStringLiteral("TimelineSlider"));
    m_timelineSlider->setFocusPolicy(Qt::NoFocus);
    m_timelineSlider->setToolTip(QStringLiteral(
        "拖动可回看运行过程 (Ctrl+←/→ 前后0.1秒, Ctrl+Home/End 到开头/最新); 从回看处继续运行会丢弃之后的记录"));
    m_timelineSlider->setSingleStep(kTimelineKeyStepMs);
    m_timelineSlider->setPageStep(10 * kTimelineKeyStepMs);
    // ShowTimeline sets the slider while m_showingTimeline is true; without the check each refresh
    // would seek, and so pause the run.
    connect(m_timelineSlider, &QSlider::valueChanged, this, [this](int ms) {
        if (!m_showingTimeline)
            SeekToMs(ms);
    });
    timeline->addWidget(m_timelineSlider, 1);
    m_timelineLabel = new SteadyLabel(0, false, this);
    m_timelineLabel->setObjectName(QStringLiteral("TimelineLabel"));
    timeline->addWidget(m_timelineLabel);
    // The dragged pose changes only this window's copy of the arena; Reset then starts the run
    // again from it.
    connect(m_view, &ArenaView::StartPoseDragged, this, [this](Pose pose) {
        m_arena.start = pose;
        Reset();
    });

    auto* side = new QVBoxLayout;
    body->addLayout(side);
    m_timeLabel = new SteadyLabel(kSideWidth, false, this);
    m_timeLabel->setObjectName(QStringLiteral("TimeLabel"));
    side->addWidget(m_timeLabel);
    m_sourceNoteLabel = new QLabel(this);
    m_sourceNoteLabel->setObjectName(QStringLiteral("SourceNoteLabel"));
    m_sourceNoteLabel->setWordWrap(true);
    m_sourceNoteLabel->setMaximumWidth(kSideWidth);
    m_sourceNoteLabel->hide();
    side->addWidget(m_sourceNoteLabel);
    m_programView = new ListingView(this);
    m_programView->setObjectName(QStringLiteral("ProgramView"));
    connect(m_programView, &ListingView::BreakpointClicked, this, &SimulatorWindow::ToggleBreakpoint);
    m_programView->setReadOnly(true);
    m_programView->setFocusPolicy(Qt::NoFocus);
    // No wrapping keeps every listing line a single row, which ListingView's row arithmetic relies
    // on.
    m_programView->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_programView->setFixedWidth(kSideWidth);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSize(11);
    m_programView->setFont(mono);
    side->addWidget(m_programView, 1);
    // The variables the program uses; the one the last statement changed is marked.
    m_watch = new QTableWidget(0, 2, this);
    m_watch->setObjectName(QStringLiteral("WatchTable"));
    m_watch->setHorizontalHeaderLabels({QStringLiteral("变量"), QStringLiteral("值")});
    m_watch->verticalHeader()->hide();
    m_watch->horizontalHeader()->setStretchLastSection(true);
    m_watch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_watch->setSelectionMode(QAbstractItemView::NoSelection);
    m_watch->setFocusPolicy(Qt::NoFocus);
    m_watch->setFixedWidth(kSideWidth);
    m_watch->setMaximumHeight(150);
    side->addWidget(m_watch);
    auto label = [&](const char* name) {
        auto* l = new SteadyLabel(kSideWidth, true, this);
        l->setObjectName(QString::fromLatin1(name));
        side->addWidget(l);
        return l;
    };
    m_sensorLabel = label("SensorLabel");
    // An input set by hand while paused, for trying a branch.
    auto* manual = new QHBoxLayout;
    side->addLayout(manual);
    manual->addWidget(new QLabel(QStringLiteral("设定输入:"), this));
    m_inputBox = new QComboBox(this);
    m_inputBox->setObjectName(QStringLiteral("ManualInputBox"));
    m_inputBox->setFocusPolicy(Qt::NoFocus);
    // Each item carries its index, which ApplyManualInput reads back to choose the input.
    for (int i = 0; i < kManualInputCount; ++i)
        m_inputBox->addItem(ManualInputName(i), i);
    manual->addWidget(m_inputBox);
    m_inputValue = new QSpinBox(this);
    m_inputValue->setObjectName(QStringLiteral("ManualValueBox"));
    m_inputValue->setRange(0, kMaxAdcValue);
    manual->addWidget(m_inputValue);
    // Analog inputs range from 0 to kMaxAdcValue, switches and the microphone from 0 to 1; the
    // spin box takes any value already set by hand for the chosen input.
    connect(m_inputBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        m_inputValue->setMaximum(index < kAdcCount ? kMaxAdcValue : 1);
        if (const std::optional<int> value = m_simulation ? m_simulation->ManualInput(index) : std::nullopt)
            m_inputValue->setValue(*value);
    });
    m_setInputButton = new QPushButton(QStringLiteral("设定"), this);
    m_setInputButton->setObjectName(QStringLiteral("SetInputButton"));
    m_setInputButton->setToolTip(QStringLiteral("暂停时让程序从这个输入读到设定的值, 用来试一试分支"));
    m_setInputButton->setFocusPolicy(Qt::NoFocus);
    connect(m_setInputButton, &QPushButton::clicked, this, [this] { ApplyManualInput(true); });
    manual->addWidget(m_setInputButton);
    m_clearInputButton = new QPushButton(QStringLiteral("恢复"), this);
    m_clearInputButton->setObjectName(QStringLiteral("ClearInputButton"));
    m_clearInputButton->setToolTip(QStringLiteral("这个输入重新读场地里的实际值"));
    m_clearInputButton->setFocusPolicy(Qt::NoFocus);
    connect(m_clearInputButton, &QPushButton::clicked, this, [this] { ApplyManualInput(false); });
    manual->addWidget(m_clearInputButton);
    m_outputLabel = label("OutputLabel");
    m_voiceLabel = label("VoiceLabel");
    m_noteLabel = label("NoteLabel");
    m_messageLabel = label("MessageLabel");
}

void SimulatorWindow::ShowMessage(const QString& text, Tone tone)
{
    // Errors show in dark red; any other tone uses the window's own text colour, which also clears
    // an earlier red.
    QPalette palette = m_messageLabel->palette();
    palette.setColor(QPalette::WindowText,
                     tone == Tone::Error ? QColor(176, 0, 0) : this->palette().color(QPalette::WindowText));
    m_messageLabel->setPalette(palette);
    m_messageLabel->SetText(text);
}

bool SimulatorWindow::CanRun() const
{
    // The buttons that run or step the program are enabled only for a loaded program that has no
    // errors.
    return m_hasProgram && m_simulation && !m_simulation->HasProgramErrors();
}

// No line map: the listing numbers its own lines and the simulation gets no source lines.
void SimulatorWindow::SetProgram(const std::string& text)
{
    LoadProgram(text, {});
}

// The code view's text is cleaned into what the robot receives, with the user's line of each
// listing line kept for numbering and breakpoints.
void SimulatorWindow::SetSourceText(const QString& viewText)
{
    RobotText robot = CleanViewText(viewText);
    LoadProgram(robot.text, std::move(robot.sourceLines));
}

void SimulatorWindow::SetSourceNote(const QString& note)
{
    m_sourceNoteLabel->setText(note);
    m_sourceNoteLabel->setVisible(!note.isEmpty());
}

QString SimulatorWindow::SourceNote() const
{
    return m_sourceNoteLabel->text();
}

// Reset rebuilds the simulation from the new text, so the previous run and its recording are
// dropped.
void SimulatorWindow::LoadProgram(const std::string& text, std::vector<int> sourceLines)
{
    m_text = text;
    m_sourceLines = std::move(sourceLines);
    m_hasProgram = true;
    m_programView->SetListing(Text(text), m_sourceLines);
    Reset();
}

// The set drops duplicate lines and sorts them, so the simulation gets each line once, in
// ascending order.
void SimulatorWindow::SetBreakpoints(const QList<int>& codeViewLines)
{
    m_breakpoints = std::set<int>(codeViewLines.begin(), codeViewLines.end());
    m_programView->SetBreakpoints(m_breakpoints);
    if (m_simulation)
        m_simulation->SetBreakpoints(std::vector<int>(m_breakpoints.begin(), m_breakpoints.end()));
}

void SimulatorWindow::SetBlockOfLine(const std::vector<int>& blockOfLine)
{
    m_blockOfLine = blockOfLine;
}

// erase returns 0 when the line had no breakpoint, and then it is added instead.
void SimulatorWindow::ToggleBreakpoint(int line)
{
    if (!m_breakpoints.erase(line))
        m_breakpoints.insert(line);
    const QList<int> lines(m_breakpoints.begin(), m_breakpoints.end());
    SetBreakpoints(lines);
    emit BreakpointsChanged(lines);
}

// An arena that fails to load leaves the current arena, simulation and box as they were and shows
// the error.
bool SimulatorWindow::SelectArena(const std::string& nameOrFile)
{
    Result<Arena> arena = LoadArena(nameOrFile);
    if (!arena) {
        ShowMessage(Text(arena.Message()), Tone::Error);
        return false;
    }
    m_arena = std::move(*arena);
    m_arenaName = nameOrFile;
    const int index = m_arenaBox->findData(QString::fromStdString(nameOrFile));
    if (index >= 0) {
        m_arenaBox->setCurrentIndex(index);
    } else {
        const QString shown =
            m_arena.name.empty() ? QFileInfo(QString::fromStdString(nameOrFile)).fileName() : Text(m_arena.name);
        // A file not yet listed goes just before the last item; with three shipped arenas and the
        // file item, it lands at index 3 of five, which is count() - 2.
        m_arenaBox->insertItem(m_arenaBox->count() - 1, shown, QString::fromStdString(nameOrFile));
        m_arenaBox->setCurrentIndex(m_arenaBox->count() - 2);
    }
    m_view->SetArena(m_arena);
    Reset();
    return true;
}

// The given arena is kept so that choosing its item again later restores it; there is only ever
// one such item, renamed on each call.
void SimulatorWindow::UseArena(const Arena& arena, const QString& shownName)
{
    m_givenArena = arena;
    m_arena = arena;
    m_arenaName = kGivenArenaData;
    // The box's signals are held while its items and current index change.
    const QSignalBlocker blocker(m_arenaBox);
    int index = m_arenaBox->findData(QString::fromLatin1(kGivenArenaData));
    if (index < 0) {
        index = m_arenaBox->count() - 1;
        m_arenaBox->insertItem(index, shownName, QString::fromLatin1(kGivenArenaData));
    }
    m_arenaBox->setItemText(index, shownName);
    m_arenaBox->setCurrentIndex(index);
    m_view->SetArena(m_arena);
    Reset();
}

// Three kinds of item: the given arena, the file item (empty data) that asks for a file, and a
// shipped name or file path.
void SimulatorWindow::ChooseArenaFromList(int index)
{
    QString name = m_arenaBox->itemData(index).toString();
    if (name == QLatin1String(kGivenArenaData)) {
        UseArena(m_givenArena, m_arenaBox->itemText(index));
        return;
    }
    if (name.isEmpty()) {
        name = QFileDialog::getOpenFileName(this, QStringLiteral("打开场地文件"), m_arenaFolder.Start(),
                                            QStringLiteral("场地文件 (*.arena);;所有文件 (*)"));
        m_arenaFolder.Remember(name);
        if (name.isEmpty()) {
            // A cancelled dialog puts the box back on the arena in use; if that one is not found,
            // findData gives -1 and the first item is chosen.
            m_arenaBox->setCurrentIndex(std::max(0, m_arenaBox->findData(QString::fromStdString(m_arenaName))));
            return;
        }
    }
    if (!SelectArena(name.toStdString()))
        m_arenaBox->setCurrentIndex(std::max(0, m_arenaBox->findData(QString::fromStdString(m_arenaName))));
}

// Stops the run and its sound and starts over from the arena's start pose with a new simulation
// and a new, empty recording.
void SimulatorWindow::Reset()
{
    m_timer.stop();
    m_running = false;
    m_tones->Stop();
    RunOptions options;
    options.limitUs = kWindowLimitUs;
    options.phrases = m_phrases;
    options.recordPath = true;
    options.sourceLines = m_sourceLines;
    // The old timeline is destroyed before its simulation is replaced, so it never outlives the
    // simulation it was built over.
    m_timeline.reset();
    m_simulation = std::make_unique<Simulation>(m_text, m_arena, options);
    // The sink sends every trace record of the new simulation to OnRecord.
    m_simulation->SetSink([this](const TraceRecord& record) { OnRecord(record); });
    m_simulation->SetBreakpoints(std::vector<int>(m_breakpoints.begin(), m_breakpoints.end()));
    m_timeline = std::make_unique<Timeline>(*m_simulation);
    m_view->SetSimulation(m_simulation.get());
    m_view->ClearPath();
    m_voiceLabel->SetText(QStringLiteral("语音: -"));
    m_noteLabel->SetText(QStringLiteral("音符: -"));
    // Before any program arrives (the arena robot waiting for a download)
    // there is nothing to judge yet.
    if (m_hasProgram && m_simulation->HasProgramErrors())
        ShowMessage(QStringLiteral("程序有错, 不能运行: ") + Text(m_simulation->FirstError()), Tone::Error);
    else
        ShowMessage(QString(), Tone::Normal);
    // Forgetting the shown line makes the ShowLine call in ShowState count the line as changed.
    m_shownLine = -1;
    ShowState();
}

void SimulatorWindow::Start()
{
    // A program with errors still runs when asked (the arena robot runs what
    // it receives, to end with the error as talvexc run does); only the
    // button is withheld.
    if (!m_hasProgram || !m_simulation)
        return;
    // A finished run asks the owner for a fresh program first; if what comes back still stands at
    // its end, Reset starts it from the top.
    if (m_simulation->Ended()) {
        emit FreshRunWanted();
        // The program handed anew may be empty now.
        if (!m_hasProgram || !m_simulation)
            return;
        if (m_simulation->Ended())
            Reset();
    }
    m_running = true;
    // The clock starts here so the first OnTimer measures only the time since Start.
    m_clock.start();
    // When frames are paced from outside, the caller calls AdvanceFrame itself and the frame timer
    // stays off.
    if (!m_pacedFromOutside)
        m_timer.start();
    ShowState();
}

void SimulatorWindow::Pause()
{
    m_running = false;
    m_timer.stop();
    m_tones->Stop();
    ShowState();
}

// Runs exactly one statement through the timeline while paused; an ended run or no program does
// nothing.
void SimulatorWindow::Step()
{
    Pause();
    if (!m_hasProgram || m_simulation->Ended())
        return;
    // TrackPath takes in the path the step made; the ShowChanges in ShowState puts it on screen.
    m_timeline->StepStatement();
    m_view->TrackPath();
    // A note of a breakpoint or of looking back is past now; an end or an
    // error says so itself.
    if (!m_simulation->Ended())
        ShowMessage(QString(), Tone::Normal);
    ShowState();
}

void SimulatorWindow::StepBlock()
{
    Pause();
    if (!m_hasProgram || m_simulation->Ended())
        return;
    // m_blockOfLine tells the timeline which flowchart block each line belongs to.
    m_timeline->StepBlock(m_blockOfLine);
    m_view->TrackPath();
    // A note of a breakpoint or of looking back is past now; an end or an
    // error says so itself.
    if (!m_simulation->Ended())
        ShowMessage(QString(), Tone::Normal);
    ShowState();
}

// Manual inputs change only while paused, and go through the timeline so the recording holds them.
void SimulatorWindow::SetManualInput(int index, std::optional<int> value)
{
    if (!m_simulation || m_running)
        return;
    m_timeline->SetManualInput(index, value);
    ShowState();
}

void SimulatorWindow::ApplyManualInput(bool set)
{
    const int index = m_inputBox->currentData().toInt();
    SetManualInput(index, set ? std::optional<int>(m_inputValue->value()) : std::nullopt);
}

// Seeking pauses first, so a run never goes on from a point it jumped to without being told.
void SimulatorWindow::SeekToMs(int64_t ms)
{
    if (!m_simulation)
        return;
    Pause();
    m_tones->Stop();
    // The slider's end (whole milliseconds) is the latest moment itself.
    const int64_t endUs = m_timeline->EndUs();
    // The slider's maximum is endUs / kUsPerMs rounded down, so it falls just short of endUs; any
    // ms at or past it seeks the exact end instead of that rounded-down time.
    m_timeline->SeekTo(ms >= endUs / kUsPerMs ? endUs : ms * kUsPerMs);
    m_view->TrackPath();
    // Looking back warns that running on drops the later recording; back at the end the warning is
    // cleared, unless the run has ended and its own message stands.
    if (!m_timeline->AtEnd())
        ShowMessage(QStringLiteral("回看中: 从这里继续运行会丢弃之后的记录"), Tone::Normal);
    else if (!m_simulation->Ended())
        ShowMessage(QString(), Tone::Normal);
    ShowState();
}

void SimulatorWindow::PauseAtBreakpoint()
{
    Pause();
    // Names the line about to run, the one the breakpoint is on.
    ShowMessage(QStringLiteral("在断点处暂停: 第%1行").arg(m_simulation->NextLine()), Tone::Normal);
}

void SimulatorWindow::SetSpeed(int factor)
{
    m_speed = factor;
    // The box follows a speed set from outside as well; factors it does not list leave it where it
    // is.
    const int index = m_speedBox->findData(factor);
    if (index >= 0)
        m_speedBox->setCurrentIndex(index);
    // Tones sound only at ×1, so any other speed silences one still playing.
    if (factor != 1)
        m_tones->Stop();
}

void SimulatorWindow::Clap()
{
    if (m_timeline)
        m_timeline->Clap();
}

// nsecsElapsed covers the time since Start or the previous firing, whichever came last.
void SimulatorWindow::OnTimer()
{
    const int64_t realUs = m_clock.nsecsElapsed() / 1000;
    m_clock.restart();
    AdvanceFrame(realUs);
}

void SimulatorWindow::AdvanceFrame(int64_t realUs)
{
    if (!m_running || !m_simulation)
        return;
    // A negative time counts as none, and after a stall a frame moves at most 100 ms of real time,
    // which at ×16 is 1.6 s of robot time.
    realUs = std::clamp<int64_t>(realUs, 0, kMaxFrameUs);
    // The target is now plus real time times speed: 16 ms of real time at ×4 runs the robot 64 ms
    // further.
    m_timeline->RunUntil(m_simulation->NowUs() + realUs * m_speed);
    m_view->TrackPath();
    // At the end the full ShowState runs once, so the buttons and the line reflect the stop.
    if (m_simulation->Ended()) {
        m_running = false;
        m_timer.stop();
        ShowState();
        emit FrameAdvanced();
        return;
    }
    // A breakpoint pauses through Pause, whose ShowState refreshes everything.
    if (m_simulation->AtBreakpoint()) {
        PauseAtBreakpoint();
        return;
    }
    // The line first, so that whoever catches other views up with the run
    // sees where it is, and may take the frame for them.
    ShowLine(m_simulation->CurrentLine());
    // Cleared before the signal and read, and cleared again, after it: when a FrameAdvanced
    // receiver sets it, this frame's readouts are skipped.
    m_readoutsHeld = false;
    emit FrameAdvanced();
    // The line is shown, and the buttons stand as Start left them while the
    // run goes on: what a frame changes is the readouts and the arena.
    if (!std::exchange(m_readoutsHeld, false))
        ShowReadouts();
    m_view->ShowChanges();
}

// Each record updates its label or message and is then passed on as Record, whatever its event.
void SimulatorWindow::OnRecord(const TraceRecord& record)
{
    switch (record.event) {
    case TraceRecord::Event::kPlay: {
        const QString pitch =
            record.pitchHz > 0 ? QStringLiteral("%1 Hz").arg(record.pitchHz, 0, 'f', 1) : QStringLiteral("休止");
        m_noteLabel->SetText(QStringLiteral("音符: %1 (%2, %3 毫秒)%4")
                                 .arg(QString::fromStdString(record.note), pitch)
                                 .arg(record.durationMs)
                                 .arg(m_tones->Available() ? QString() : QStringLiteral(" [无声卡]")));
        // Sound plays only during a run at ×1, so stepping, seeking and fast runs stay silent.
        if (m_speed == 1 && m_running)
            m_tones->Play(record.pitchHz, record.durationMs);
        break;
    }
    case TraceRecord::Event::kVoice:
        m_voiceLabel->SetText(QStringLiteral("语音: %1 %2").arg(record.voiceIndex).arg(Text(record.voiceText)));
        break;
    case TraceRecord::Event::kError:
        ShowMessage(Text(record.message), Tone::Error);
        break;
    case TraceRecord::Event::kEnd:
        // Other end reasons leave the message as it stands.
        if (record.reason == EndReason::kEnd)
            ShowMessage(QStringLiteral("程序运行结束"), Tone::Normal);
        else if (record.reason == EndReason::kTime)
            ShowMessage(QStringLiteral("时间到, 程序停止"), Tone::Normal);
        break;
    default:
        break;
    }
    emit Record(record);
}

// Marks the line in the listing and reports CurrentLineChanged when it differs from the last one
// shown.
void SimulatorWindow::ShowLine(int line)
{
    // A run that stops (a pause, a breakpoint, its end) tells its line again:
    // whoever follows the run only now and then shows it at once.
    const bool changed = line != m_shownLine || (m_shownRunning && !m_running);
    m_shownLine = line;
    m_shownRunning = m_running;
    // While the program runs the text cursor stays: moving it measures the
    // line it leaves, pages below the view at a high speed, and no one sees
    // the cursor of the read-only listing. The listing catches up with the
    // line a few times a second; the line and the cursor are shown at once
    // when the run stops.
    const int block = line > 0 ? m_programView->BlockOfSourceLine(line) : -1;
    if (m_running) {
        m_programView->MarkLine(block, false, false);
        // The follow timer starts only when nobody else drives catch-ups and it is not active yet;
        // starting it again would restart its interval.
        if (!m_listingDriven && !m_followListing.isActive())
            m_followListing.start();
    } else {
        m_followListing.stop();
        // Stopped, the line is scrolled into sight and the text cursor moved there.
        m_programView->MarkLine(block, true, true);
    }
    if (changed)
        emit CurrentLineChanged(line);
}

// From here on the window's own frame timer never runs; the caller must call AdvanceFrame.
void SimulatorWindow::PaceFramesFromOutside()
{
    m_pacedFromOutside = true;
    m_timer.stop();
}

// From here on the follow timer never runs; the caller must call CatchUpListing.
void SimulatorWindow::DriveListingCatchUps()
{
    m_listingDriven = true;
    m_followListing.stop();
}

// Scrolls the listing to the line already marked; says whether it scrolled, and is false whenever
// the run is not running.
bool SimulatorWindow::CatchUpListing()
{
    return m_running && m_programView->MarkLine(m_programView->MarkedLine(), false, true);
}

// Bit i of the used mask shows variable i, named from 'a'; used = 0b101 gives two rows, a and c.
// The first pass counts the rows, the second fills them, reusing items already in the table.
void SimulatorWindow::ShowWatch()
{
    const Simulation& s = *m_simulation;
    const uint32_t used = s.UsedVariables();
    const uint32_t changed = s.ChangedVariables();
    int rows = 0;
    for (int i = 0; i < kVariableCount; ++i)
        rows += (used >> i) & 1;
    m_watch->setRowCount(rows);
    int row = 0;
    for (int i = 0; i < kVariableCount; ++i) {
        if (!((used >> i) & 1))
            continue;
        for (int column = 0; column < 2; ++column) {
            QTableWidgetItem* item = m_watch->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_watch->setItem(row, column, item);
            }
            item->setText(column == 0 ? QString(QChar(u'a' + i)) : QString::number(s.Variable(i)));
            item->setBackground((changed >> i) & 1 ? QBrush(kChangedColor) : QBrush());
        }
        ++row;
    }
}

void SimulatorWindow::ShowTimeline()
{
    // Both times are truncated to whole milliseconds for the slider.
    const int endMs = static_cast<int>(m_timeline->EndUs() / kUsPerMs);
    const int nowMs = static_cast<int>(m_simulation->NowUs() / kUsPerMs);
    m_showingTimeline = true;
    m_timelineSlider->setRange(0, endMs);
    m_timelineSlider->setValue(nowMs);
    m_showingTimeline = false;
    // With nothing recorded yet the slider is disabled.
    m_timelineSlider->setEnabled(endMs > 0);
    m_timelineLabel->SetText(
        QStringLiteral("%1 / %2 秒").arg(nowMs / 1000.0, 0, 'f', 2).arg(endMs / 1000.0, 0, 'f', 2));
}

void SimulatorWindow::ShowState()
{
    const Simulation& s = *m_simulation;
    ShowReadouts();
    // Standing at a breakpoint, the line to look at is the one about to
    // run, where the user asked to stop, not the one before it.
    ShowLine(s.AtBreakpoint() && !m_running ? s.NextLine() : s.CurrentLine());
    // Start needs a runnable program and no run going on; stepping and manual inputs also need a
    // run that has not ended.
    m_startButton->setEnabled(!m_running && CanRun());
    m_pauseButton->setEnabled(m_running);
    m_stepButton->setEnabled(CanRun() && !s.Ended());
    m_stepBlockButton->setEnabled(CanRun() && !s.Ended());
    m_setInputButton->setEnabled(!m_running && CanRun() && !s.Ended());
    m_clearInputButton->setEnabled(!m_running && CanRun() && !s.Ended());
    // The start pose can be dragged only while not running.
    m_view->SetDragEnabled(!m_running);
    m_view->ShowChanges();
}

void SimulatorWindow::ShowReadouts()
{
    const Simulation& s = *m_simulation;
    // Position and heading are rounded to whole numbers for display.
    const Pose& pose = s.Body().GetPose();
    QString state =
        s.Ended() ? QStringLiteral("已结束") : (m_running ? QStringLiteral("运行中") : QStringLiteral("已停"));
    m_timeLabel->SetText(QStringLiteral("时间 %1 秒  %2\n位置 x=%3 y=%4 朝向 %5°")
                             .arg(s.NowUs() / 1e6, 0, 'f', 2)
                             .arg(state)
                             .arg(pose.x, 0, 'f', 0)
                             .arg(pose.y, 0, 'f', 0)
                             .arg(pose.headingDeg, 0, 'f', 0));
    QString switches;
    for (int i = 0; i < kSwitchCount; ++i)
        switches += QStringLiteral(" %1").arg((s.ReadSwitches() >> i) & 1);
    QString adc;
    for (int i = 0; i < kAdcCount; ++i)
        adc += QStringLiteral(" %1").arg(s.ReadAdc(i));
    const Outputs& out = s.GetOutputs();
    QString leds;
    // Three LEDs: a set bit shows ○, a clear bit ●.
    for (int i = 0; i < 3; ++i)
        leds += ((out.led >> i) & 1) ? QStringLiteral("○") : QStringLiteral("●");
    QString servos;
    for (int i = 0; i < kServoCount; ++i)
        servos += QStringLiteral(" %1°").arg(out.servoDeg[i], 0, 'f', 0);
    m_outputLabel->SetText(QStringLiteral("电机 %1, %2   LED %3\n舵机%4 (速度 %5)")
                               .arg(s.Body().LeftMotor())
                               .arg(s.Body().RightMotor())
                               .arg(leds, servos)
                               .arg(out.servoSpeed));
    QString manual;
    // Only inputs set by hand are listed, each as name=value.
    for (int i = 0; i < kManualInputCount; ++i) {
        if (const std::optional<int> value = s.ManualInput(i))
            manual += QStringLiteral(" %1=%2").arg(ManualInputName(i)).arg(*value);
    }
    QString sensors = QStringLiteral("开关 pc0..pc4:%1\n模拟 adc0..adc7:%2\n端口 pina..pind: %3 %4 %5 %6")
                          .arg(switches, adc)
                          .arg(s.ReadPin(0))
                          .arg(s.ReadPin(1))
                          .arg(s.ReadPin(2))
                          .arg(s.ReadPin(3));
    if (!manual.isEmpty())
        sensors += QStringLiteral("\n手动设定:") + manual;
    m_sensorLabel->SetText(sensors);
    ShowWatch();
    ShowTimeline();
}

// Escape goes to QWidget; Ctrl with an arrow, Home or End moves through the timeline; modifiers
// alone and function keys are not claps; any other key claps.
void SimulatorWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The timeline keys; every other key is a clap.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && m_simulation) {
        const int64_t nowMs = m_simulation->NowUs() / kUsPerMs;
        switch (event->key()) {
        case Qt::Key_Left:
            // Going back stops at 0; going forward may pass the end, which SeekToMs turns into the
            // end itself.
            SeekToMs(std::max<int64_t>(0, nowMs - kTimelineKeyStepMs));
            return;
        case Qt::Key_Right:
            SeekToMs(nowMs + kTimelineKeyStepMs);
            return;
        case Qt::Key_Home:
            SeekToMs(0);
            return;
        case Qt::Key_End:
            SeekToMs(m_timeline->EndUs() / kUsPerMs);
            return;
        default:
            break;
        }
    }
    // A modifier alone is the start of a timeline key, not a clap (a clap in
    // the past would go on from there and drop the recorded future).
    const int key = event->key();
    if (key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta)
        return;
    // Function keys are the editor's commands (F9 runs the flowchart again,
    // F8 sets a breakpoint), not claps, wherever the window stands.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A held key claps once, not on every repeat.
    if (!event->isAutoRepeat())
        Clap();
}

void SimulatorWindow::closeEvent(QCloseEvent* event)
{
    // Pausing stops the frame timer and the tones while the window is hidden.
    Pause();
    QWidget::closeEvent(event);
}

} // namespace talvex::sim
