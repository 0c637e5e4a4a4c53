#pragma once

#include "sim/ui/simulatorwindow.h"
#include "task/task.h"
#include "task/taskgrade.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QAction;
class QPainter;

namespace talvex {

class TForm1;
class TaskPanel;

// Draws a task's regions with the painter in arena millimetres (y up), as
// the simulator's arena view gives it.
void PaintTaskRegions(QPainter& painter, const std::vector<task::Region>& regions);

// "打开任务", "检查任务" and "关闭任务": one toolbar button with a menu in the
// free space (the stretches hold no more buttons), also on Ctrl+T and F6 and
// in the canvas's context menu. Opening a task loads its starter flowchart
// (asking about unsaved changes as Open does), shows its panel, keeps the
// palette to the kinds it allows and makes the simulator show its arena and
// regions. Checking runs the flowchart's program in every setup on worker
// threads; the panel lists the results, and a click on a run that went wrong
// replays it in a simulator window. Nothing of this touches the project file.
class TaskCommands : public QObject {
    Q_OBJECT
  public:
    explicit TaskCommands(TForm1& form1);
    ~TaskCommands() override;

    QAction* OpenAction() const { return m_open; }
    QAction* CheckAction() const { return m_check; }
    QAction* CloseAction() const { return m_close; }
    TaskPanel* Panel() const { return m_panel; }
    // The open task, or nullptr.
    const task::Task* CurrentTask() const { return m_task.get(); }
    // The window that replays a run; nullptr before the first replay.
    sim::SimulatorWindow* ReplayWindow() const { return m_replay; }
    bool Checking() const { return m_worker.joinable(); }
    const task::Grade* LastGrade() const { return m_grade.get(); }

    // The task file the user picks (UTF-8 path), empty for none; a file
    // dialog unless replaced (tests do).
    std::function<QString()> ChooseTaskFile;
    // Shows a message (GBK); a message box unless replaced.
    std::function<void(const std::string&)> ShowMessage;

    // Opens a task file: false when it cannot be read (the message shown) or
    // the user kept the current flowchart at the unsaved-changes question.
    bool OpenTask(const QString& path);
    void CloseTask();
    // Starts the check in the background; the panel shows progress, then
    // the results, and Checked is emitted.
    void CheckTask();
    // Replays a run of the last check in the replay window.
    void Replay(int setup);

  signals:
    void Checked();

  private:
    void ChooseAndOpen();
    void RestrictPalette(const std::vector<int32_t>& allowed);
    void StopCheck();
    void CheckDone(std::shared_ptr<std::vector<task::Grade>> grades, unsigned generation);
    void ShowInSimulator(sim::SimulatorWindow& window, size_t setup);
    void ShowStates();

    TForm1& m_form1;
    QAction* m_menuAction;
    QAction* m_open;
    QAction* m_check;
    QAction* m_close;
    TaskPanel* m_panel;
    QPointer<sim::SimulatorWindow> m_replay;
    std::shared_ptr<const task::Task> m_task;
    std::unique_ptr<task::Grade> m_grade;
    std::string m_checkedProgram; // the program text of the last check
    std::thread m_worker;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    unsigned m_generation = 0; // which check a result belongs to
};

// Makes the task commands of the main window (they live as long as it).
TaskCommands& InstallTaskCommands(TForm1& form1);

} // namespace talvex
