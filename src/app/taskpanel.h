#pragma once

#include "task/task.h"
#include "task/taskgrade.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QTextBrowser;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QAction;

namespace talvex {

// The open task's window beside the editor: its title and description, the
// "检查任务" button with a progress bar while the check runs, and the
// results: each goal and rule with ✓ or ✗ and its points, then each run. A
// click on a run that went wrong asks for its replay.
class TaskPanel : public QWidget {
    Q_OBJECT
  public:
    TaskPanel(QAction* checkAction, QWidget* parent);

    void ShowTask(const task::Task& task);
    // The check has started, or made progress: runs done of all.
    void ShowProgress(size_t done, size_t total);
    void ShowGrade(const task::Task& task, const task::Grade& grade);
    // A check that could not be made (the flowchart's text cannot be made).
    void ShowProblem(const QString& text);

    QTreeWidget* Results() const { return m_results; }
    QProgressBar* Progress() const { return m_progress; }
    QLabel* Summary() const { return m_summary; }

    // The run an item of the results stands for, or -1.
    static int RunOfItem(const QTreeWidgetItem* item);

  signals:
    // A run that did not meet every goal was clicked: replay it.
    void ReplayRequested(int setup);

  private:
    void OnItemClicked(QTreeWidgetItem* item);

    QLabel* m_title;
    QTextBrowser* m_description;
    QToolButton* m_check;
    QProgressBar* m_progress;
    QLabel* m_summary;
    QTreeWidget* m_results;
};

} // namespace talvex
