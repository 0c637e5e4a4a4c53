/*
 * Runs the task workflow around the main window. It opens a task file, loading its starter
 * flowchart when it has one, limits the block palette, points simulator windows at the task's
 * arena with its regions drawn, grades the flowchart on a worker thread and replays a chosen
 * setup. m_task, m_grade and the worker thread are the shared state. Results come back to the GUI
 * thread as queued calls tagged with m_generation, so a stopped or superseded check is ignored.
 * StopCheck runs before a task is replaced or closed and in the destructor, since the worker
 * captures this.
 */
#include "app/taskcommands.h"

#include "app/documentcommands.h"
#include "app/mainwindow.h"
#include "app/navbar.h"
#include "app/taskpanel.h"
#include "catalog/catalog.h"
#include "sim/arenafiles.h"
#include "sim/ui/arenaview.h"
#include "sim/ui/simulatorwindow.h"
#include "task/taskfile.h"
#include "text/gbk.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace talvex {

namespace {

const QColor kRegionColor(42, 125, 225);

QString Utf8(const std::string& s)
{
    // Task-layer paths are UTF-8 std::strings, and the explicit size means an embedded NUL doesn't
    // cut the text short.
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

} // namespace

void PaintTaskRegions(QPainter& painter, const std::vector<task::Region>& regions)
{
    painter.save();
    QPen pen(kRegionColor, 2, Qt::DashLine);
    // Cosmetic keeps the dashed outline 2 device pixels wide whatever the millimetre scale of the
    // arena transform.
    pen.setCosmetic(true);
    painter.setPen(pen);
    QColor fill = kRegionColor;
    fill.setAlpha(40);
    painter.setBrush(fill);
    for (const task::Region& region : regions) {
        if (region.shape == task::Region::Shape::kRect) {
            painter.drawRect(QRectF(QPointF(region.min.x, region.min.y), QPointF(region.max.x, region.max.y)));
        } else {
            // A circle region keeps its centre in min and its size in radius, and max isn't read
            // for it here.
            painter.drawEllipse(QPointF(region.min.x, region.min.y), region.radius, region.radius);
        }
    }
    // Names upright: placed through the arena's transform, written without it.
    const QTransform toView = painter.transform();
    painter.resetTransform();
    painter.setPen(kRegionColor.darker(150));
    for (const task::Region& region : regions) {
        // The label anchor for a rectangle is its min.x/max.y corner, which is top-left in y-up
        // arena space. For a circle it is 0.7 radius left of and above the centre, near the rim;
        // for example, centre (100,50) with radius 20 gives (86,64).
        const QPointF corner = region.shape == task::Region::Shape::kRect
                                   ? QPointF(region.min.x, region.max.y)
                                   : QPointF(region.min.x - region.radius * 0.7, region.min.y + region.radius * 0.7);
        // The offset is in device pixels after mapping (3 right, 13 down), so the text's baseline
        // falls just inside the region below the anchor.
        painter.drawText(toView.map(corner) + QPointF(3, 13), FromGbk(region.name));
    }
    painter.restore();
}

TaskCommands::TaskCommands(TForm1& form1) : QObject(&form1), m_form1(form1)
{
    setObjectName(QStringLiteral("TaskCommands"));
    m_open = new QAction(QStringLiteral("打开任务"), this);
    m_open->setObjectName(QStringLiteral("OpenTaskAction"));
    m_open->setToolTip(QStringLiteral("打开任务: 读入一个练习, 显示要求, 载入起始流程图 (Ctrl+T)"));
    m_open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(m_open, &QAction::triggered, this, &TaskCommands::ChooseAndOpen);

    m_check = new QAction(QStringLiteral("检查任务"), this);
    m_check->setObjectName(QStringLiteral("CheckTaskAction"));
    m_check->setToolTip(QStringLiteral("检查任务: 在任务的场地和每个变体里运行流程图, 列出每个条件和得分 (F6)"));
    m_check->setShortcut(QKeySequence(Qt::Key_F6));
    m_check->setIcon(QIcon(QStringLiteral(":/toolbar/check.svg")));
    connect(m_check, &QAction::triggered, this, &TaskCommands::CheckTask);

    m_close = new QAction(QStringLiteral("关闭任务"), this);
    m_close->setObjectName(QStringLiteral("CloseTaskAction"));
    m_close->setToolTip(QStringLiteral("关闭任务: 模块栏恢复全部模块"));
    connect(m_close, &QAction::triggered, this, &TaskCommands::CloseTask);

    auto* menu = new QMenu(&form1);
    menu->setObjectName(QStringLiteral("TaskMenu"));
    menu->addAction(m_open);
    menu->addAction(m_check);
    menu->addAction(m_close);
    m_menuAction = new QAction(QStringLiteral("任务"), this);
    m_menuAction->setObjectName(QStringLiteral("TaskMenuAction"));
    m_menuAction->setToolTip(QStringLiteral("任务: 打开任务 (Ctrl+T), 检查任务 (F6)"));
    m_menuAction->setMenu(menu);
    // Instant popup opens the menu on any click of the button; when AddExtraTool returns no
    // button, this step is skipped.
    if (QToolButton* button = form1.AddExtraTool(ExtraTool::Task, m_menuAction))
        button->setPopupMode(QToolButton::InstantPopup);
    // The open and check actions are added to the form itself so Ctrl+T and F6 fire while the menu
    // is closed.
    form1.addAction(m_open);
    form1.addAction(m_check);
    form1.AddCanvasMenuAction(nullptr);
    form1.AddCanvasMenuAction(m_open);
    form1.AddCanvasMenuAction(m_check);

    // The panel's button shares m_check, so the enabled state set in ShowStates shows on both.
    m_panel = new TaskPanel(m_check, &form1);
    connect(m_panel, &TaskPanel::ReplayRequested, this, &TaskCommands::Replay);

    // These are default hooks that tests may replace after construction; the dialog starts in the
    // first task folder, or Qt's default when there are none.
    ChooseTaskFile = [this] {
        const std::vector<std::string> folders = task::TaskFolders();
        return QFileDialog::getOpenFileName(&m_form1, QStringLiteral("打开任务"),
                                            folders.empty() ? QString() : Utf8(folders.front()),
                                            QStringLiteral("任务文件 (*.task);;所有文件 (*)"));
    };
    ShowMessage = [this](const std::string& text) {
        QMessageBox::warning(&m_form1, QGuiApplication::applicationDisplayName(), FromGbk(text));
    };

    // With a task open, "仿真" runs in the task's arena and shows its regions.
    if (auto* simulate = form1.findChild<QAction*>(QStringLiteral("SimulateAction"))) {
        // Qt calls slots in connection order, so this runs after the handler
        // InstallSimulateCommand connected and applies the task arena last. m_replay is skipped so
        // it keeps the setup it replays, and with no task the arena is left alone.
        connect(simulate, &QAction::triggered, this, [this] {
            if (!m_task)
                return;
            for (sim::SimulatorWindow* window : m_form1.findChildren<sim::SimulatorWindow*>()) {
                if (window != m_replay)
                    ShowInSimulator(*window, 0);
            }
        });
    }
    // Check and close start disabled because no task is open yet.
    ShowStates();
}

TaskCommands::~TaskCommands()
{
    // Joins any running check before the members the worker uses are destroyed.
    StopCheck();
}

void TaskCommands::ChooseAndOpen()
{
    // An empty path, from a cancelled dialog or an unset hook, opens nothing.
    const QString path = ChooseTaskFile ? ChooseTaskFile() : QString();
    if (!path.isEmpty())
        OpenTask(path);
}

bool TaskCommands::OpenTask(const QString& path)
{
    Result<task::Task> read = task::ReadTaskFile(path.toUtf8().toStdString());
    if (!read) {
        ShowMessage(read.Message());
        return false;
    }
    // A task without a starter keeps the current flowchart and asks no questions.
    if (!read->starter.empty()) {
        DocumentCommands& documents = m_form1.Documents();
        // Cancelling either question returns before anything below runs, so the previous task, its
        // grade and any check stay as they were.
        if (!documents.ConfirmDiscardProgramText() || !documents.AskToSaveChanges())
            return false;
        if (documents.OpenProjectFile(Utf8(read->starter)) != DocumentCommands::OpenOutcome::Opened)
            return false;
        // The pupil's work is a new file: Save asks where, and the shipped
        // starter stays as it is.
        m_form1.CurrentDocument().SetCurrentFileName(QString());
    }
    // Stops a check of the previous task before replacing it; StopCheck also bumps m_generation,
    // so its late result is dropped.
    StopCheck();
    m_task = std::make_shared<const task::Task>(std::move(*read));
    // The old grade belongs to the old task, and Replay refuses to run until a check of this task
    // finishes.
    m_grade.reset();
    m_panel->ShowTask(*m_task);
    // The panel is placed 8 pixels right of the main window only while it is hidden, so a panel
    // the user moved stays where it is.
    if (!m_panel->isVisible())
        m_panel->move(m_form1.frameGeometry().topRight() + QPoint(8, 0));
    m_panel->show();
    m_panel->raise();
    // An empty allowed list shows every block kind.
    RestrictPalette(m_task->allowed);
    // Only visible simulators switch now; the simulate hook applies the arena to the others when
    // they are next opened.
    for (sim::SimulatorWindow* window : m_form1.findChildren<sim::SimulatorWindow*>()) {
        if (window != m_replay && window->isVisible())
            ShowInSimulator(*window, 0);
    }
    ShowStates();
    return true;
}

void TaskCommands::CloseTask()
{
    StopCheck();
    m_task.reset();
    m_grade.reset();
    m_panel->hide();
    RestrictPalette({});
    // Every simulator, the replay window included, drops its region overlay; the arena each one
    // shows is left as it is.
    for (sim::SimulatorWindow* window : m_form1.findChildren<sim::SimulatorWindow*>())
        window->View()->SetOverlay({});
    ShowStates();
}

void TaskCommands::RestrictPalette(const std::vector<int32_t>& allowed)
{
    TdxNavBar* palette = m_form1.dxNavBar1();
    for (int g = 0; g < palette->GroupCount(); ++g) {
        QListWidget* group = palette->Group(g);
        for (int i = 0; i < group->count(); ++i) {
            QListWidgetItem* item = group->item(i);
            // An item's role value is an offset from kBlockKindBase, giving the kind code that
            // task files list, and the item stays visible only when that code is in allowed.
            const int32_t code = kBlockKindBase + item->data(TdxNavBar::kItemRole).toInt();
            item->setHidden(!allowed.empty() && std::find(allowed.begin(), allowed.end(), code) == allowed.end());
        }
    }
}

void TaskCommands::CheckTask()
{
    // Only one check runs at a time, so F6 during a check, or with no task open, does nothing.
    if (!m_task || Checking())
        return;
    std::vector<std::pair<int32_t, std::string>> blocks;
    // The submission is built from the flowchart's blocks (kind code and node text), not from the
    // code view's text.
    for (const Block* block : m_form1.Flows().Blocks())
        blocks.emplace_back(block->data.kindCode, block->data.nodeText);
    Result<task::Submission> submission = task::SubmissionOfBlocks(blocks);
    if (!submission) {
        // A flowchart that can't be made into a program shows the message in the panel, and no
        // thread starts.
        m_panel->ShowProblem(FromGbk(submission.Message()));
        return;
    }
    // The program text is kept so a replay runs exactly what was graded, even if the flowchart
    // changes afterwards.
    m_checkedProgram = submission->programText;
    // The worker holds its own shared_ptr to the task and the cancel flag, so a reset of m_task or
    // m_cancel can't free what it reads.
    const std::shared_ptr<const task::Task> theTask = m_task;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    // Each check gets a new generation, and queued calls carrying an older one are dropped.
    const unsigned generation = ++m_generation;
    m_panel->ShowProgress(0, theTask->setups.size());
    // The runs go to worker threads; what they find comes back through the
    // event queue, so the window never waits for them.
    m_worker = std::thread([this, theTask, work = std::move(*submission), cancel, generation] {
        // Progress is posted to the GUI thread, because the grader calls this on the worker, and
        // the panel is only touched there.
        const task::GradeProgress progress = [this, generation](size_t done, size_t total) {
            QMetaObject::invokeMethod(
                this,
                [this, done, total, generation] {
                    if (generation == m_generation && Checking())
                        m_panel->ShowProgress(done, total);
                },
                Qt::QueuedConnection);
        };
        // The work is graded as a list of one submission, and CheckDone takes the first grade.
        auto grades = std::make_shared<std::vector<task::Grade>>(
            task::GradeSubmissions(*theTask, {work}, 0, progress, cancel.get()));
        QMetaObject::invokeMethod(
            this, [this, grades, generation] { CheckDone(grades, generation); }, Qt::QueuedConnection);
    });
    ShowStates();
}

void TaskCommands::CheckDone(std::shared_ptr<std::vector<task::Grade>> grades, unsigned generation)
{
    // A result of a check that StopCheck already joined can still be queued; the generation bump
    // and the unjoinable thread both turn it away.
    if (generation != m_generation || !m_worker.joinable())
        return; // a check given up since
    // The worker's last act was posting this call, so join returns promptly and Checking() is
    // false before ShowStates.
    m_worker.join();
    m_grade = std::make_unique<task::Grade>(std::move(grades->front()));
    m_panel->ShowGrade(*m_task, *m_grade);
    ShowStates();
    emit Checked();
}

void TaskCommands::StopCheck()
{
    if (!m_worker.joinable())
        return;
    // Sets the flag handed to the grader, then blocks until the thread ends.
    m_cancel->store(true);
    m_worker.join();
    // Bumps the generation so progress and results of this check still in the queue are ignored.
    ++m_generation;
}

void TaskCommands::ShowInSimulator(sim::SimulatorWindow& window, size_t setup)
{
    // setup indexes m_task->setups; Replay range-checks it, and the other callers pass 0.
    const task::Setup& shown = m_task->setups[setup];
    window.UseArena(shown.arena, QStringLiteral("任务: %1 (%2)").arg(FromGbk(m_task->title), FromGbk(shown.name)));
    // The regions are copied into the overlay, so painting doesn't depend on m_task staying alive
    // after CloseTask or OpenTask.
    const std::vector<task::Region> regions = shown.regions;
    window.View()->SetOverlay([regions](QPainter& painter) { PaintTaskRegions(painter, regions); });
}

void TaskCommands::Replay(int setup)
{
    // Replay needs a finished check of the current task and a setup index within range; the index
    // comes from the panel's item data.
    if (!m_task || !m_grade || setup < 0 || static_cast<size_t>(setup) >= m_task->setups.size())
        return;
    // The window is made once and kept; QPointer turns null if it is deleted, and then a new one
    // is made.
    if (!m_replay) {
        m_replay = new sim::SimulatorWindow(&m_form1);
        m_replay->setObjectName(QStringLiteral("TaskReplayWindow"));
    }
    m_replay->SetPhrases(sim::PhraseTexts());
    // The replay runs the last checked program, not the flowchart as it is now.
    m_replay->SetProgram(m_checkedProgram);
    ShowInSimulator(*m_replay, static_cast<size_t>(setup));
    m_replay->setWindowTitle(QStringLiteral("回放: %1").arg(FromGbk(m_task->setups[static_cast<size_t>(setup)].name)));
    m_replay->show();
    m_replay->raise();
    // Start comes last, so the run begins in the setup's arena with the window on screen.
    m_replay->Start();
}

void TaskCommands::ShowStates()
{
    // Check is enabled only with a task open and no check running; close is enabled with any task
    // open.
    m_check->setEnabled(m_task != nullptr && !Checking());
    m_close->setEnabled(m_task != nullptr);
}

TaskCommands& InstallTaskCommands(TForm1& form1)
{
    // The constructor parents the commands to form1, so the form deletes them; the reference is
    // for callers that need them.
    return *new TaskCommands(form1);
}

} // namespace talvex
