/*
 * A floating tool panel for the open task. It shows the task's title, description and point
 * summary, a progress bar during a check and, after the check, a tree of goals, rules and runs
 * marked and coloured by whether each was met. TaskCommands drives it through ShowTask,
 * ShowProgress, ShowProblem and ShowGrade. The progress bar and the summary share one place in the
 * row, and each call shows one of them and hides the other. Clicking a run that fell short emits
 * ReplayRequested with its setup index.
 */
#include "app/taskpanel.h"

#include "task/taskreport.h"
#include "text/gbk.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace talvex {

namespace {

// Run items and their goal children store the setup index under kRunRole and whether the run fell
// short under kFailedRole; group headers carry neither.
constexpr int kRunRole = Qt::UserRole + 1;
constexpr int kFailedRole = Qt::UserRole + 2;

// Widgets show the marks the files cannot hold.
QString Mark(bool met)
{
    return met ? QStringLiteral("✓") : QStringLiteral("✗");
}

QString Points(int points, bool must)
{
    // A must condition shows a mandatory label in place of its points.
    return must ? QStringLiteral("必须") : QStringLiteral("%1分").arg(points);
}

void Colour(QTreeWidgetItem* item, bool met)
{
    item->setForeground(0, met ? QColor(0, 128, 0) : QColor(200, 0, 0));
}

} // namespace

// Qt::Tool makes the panel a floating window above its parent rather than an embedded child.
TaskPanel::TaskPanel(QAction* checkAction, QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("TaskPanel"));
    setWindowTitle(QStringLiteral("任务"));
    auto* column = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("TaskTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    m_title->setFont(bold);
    column->addWidget(m_title);
    m_description = new QTextBrowser(this);
    m_description->setObjectName(QStringLiteral("TaskDescription"));
    // The description is capped at 110 pixels so the results tree gets most of the panel's height.
    m_description->setMaximumHeight(110);
    column->addWidget(m_description);

    auto* row = new QHBoxLayout;
    m_check = new QToolButton(this);
    m_check->setObjectName(QStringLiteral("TaskCheckButton"));
    // The button mirrors the shared check action, so its enabled state and F6 follow TaskCommands.
    m_check->setDefaultAction(checkAction);
    m_check->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    row->addWidget(m_check);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("TaskProgress"));
    m_progress->setTextVisible(true);
    m_progress->hide();
    row->addWidget(m_progress, 1);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("TaskSummary"));
    row->addWidget(m_summary, 1);
    column->addLayout(row);

    m_results = new QTreeWidget(this);
    m_results->setObjectName(QStringLiteral("TaskResults"));
    m_results->setColumnCount(2);
    m_results->setHeaderLabels({QStringLiteral("结果"), QStringLiteral("分数")});
    m_results->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_results->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // With stretch-last off, the text column takes the spare width and the points column stays as
    // wide as its contents.
    m_results->header()->setStretchLastSection(false);
    column->addWidget(m_results, 1);
    connect(m_results, &QTreeWidget::itemClicked, this, &TaskPanel::OnItemClicked);
    resize(420, 480);
}

void TaskPanel::ShowTask(const task::Task& task)
{
    m_title->setText(FromGbk(task.title));
    m_description->setPlainText(FromGbk(task.description));
    m_summary->setText(QStringLiteral("满分%1分, %2分及格").arg(task.MaxPoints()).arg(task.passMark));
    m_progress->hide();
    m_results->clear();
}

void TaskPanel::ShowProgress(size_t done, size_t total)
{
    m_summary->hide();
    m_progress->show();
    // The range is reset on every call; %v/%m shows done over total, so 2 of 5 setups shows 2/5
    // with the bar at 40%.
    m_progress->setRange(0, static_cast<int>(total));
    m_progress->setValue(static_cast<int>(done));
    m_progress->setFormat(QStringLiteral("检查中 %v/%m"));
}

void TaskPanel::ShowProblem(const QString& text)
{
    m_progress->hide();
    m_summary->show();
    m_summary->setText(text);
    // Old results are cleared so they aren't taken for this flowchart's.
    m_results->clear();
}

void TaskPanel::ShowGrade(const task::Task& task, const task::Grade& grade)
{
    m_progress->hide();
    m_summary->show();
    m_summary->setText(QStringLiteral("%1 得分 %2/%3")
                           .arg(grade.passed ? QStringLiteral("✓ 通过") : QStringLiteral("✗ 不通过"))
                           .arg(grade.points)
                           .arg(grade.maxPoints));
    m_results->clear();

    auto* goals = new QTreeWidgetItem(m_results, {QStringLiteral("目标(每次运行都要做到)")});
    // goalsMet is parallel to task.goals, as grade.rules is to task.rules.
    for (size_t i = 0; i < task.goals.size(); ++i) {
        const task::Condition& goal = task.goals[i];
        auto* item = new QTreeWidgetItem(
            goals, {Mark(grade.goalsMet[i]) + QLatin1Char(' ') + FromGbk(goal.text), Points(goal.points, goal.must)});
        Colour(item, grade.goalsMet[i]);
    }
    if (!task.rules.empty()) {
        auto* rules = new QTreeWidgetItem(m_results, {QStringLiteral("规则")});
        for (size_t i = 0; i < task.rules.size(); ++i) {
            const task::RuleResult& result = grade.rules[i];
            QString text = Mark(result.met) + QLatin1Char(' ') + FromGbk(task.rules[i].text);
            if (!result.met && !result.detail.empty())
                text += QStringLiteral(": ") + FromGbk(result.detail);
            auto* item = new QTreeWidgetItem(rules, {text, Points(task.rules[i].points, task.rules[i].must)});
            Colour(item, result.met);
        }
    }
    auto* runs = new QTreeWidgetItem(m_results, {QStringLiteral("运行(点击没做到的运行可以回放)")});
    for (const task::RunResult& run : grade.runs) {
        // A run counts as met only when it didn't fail and met every goal; goalsMet {true,false}
        // gives false even without a failure.
        bool all = !run.failed;
        for (bool met : run.goalsMet)
            all = all && met;
        auto* item = new QTreeWidgetItem(runs, {Mark(all) + QLatin1Char(' ') + FromGbk(task.setups[run.setup].name) +
                                                QStringLiteral(": ") + FromGbk(task::EndText(run))});
        item->setData(0, kRunRole, static_cast<int>(run.setup));
        item->setData(0, kFailedRole, !all);
        item->setToolTip(0, all ? QString() : QStringLiteral("点击在仿真窗口里回放这次运行"));
        Colour(item, all);
        // A failed run lists no per-goal children.
        if (!run.failed) {
            for (size_t g = 0; g < task.goals.size(); ++g) {
                auto* goal =
                    new QTreeWidgetItem(item, {Mark(run.goalsMet[g]) + QLatin1Char(' ') + FromGbk(task.goals[g].text)});
                goal->setData(0, kRunRole, static_cast<int>(run.setup));
                // Goal children carry the run's overall state, not their own, so clicking a met
                // goal of a failing run still replays that run.
                goal->setData(0, kFailedRole, !all);
                Colour(goal, run.goalsMet[g]);
            }
        }
    }
    // Every goal, rule and run is shown without further clicks.
    m_results->expandAll();
}

int TaskPanel::RunOfItem(const QTreeWidgetItem* item)
{
    // Returns -1 for a null item or a group header; setup indices start at 0.
    if (!item || !item->data(0, kRunRole).isValid())
        return -1;
    return item->data(0, kRunRole).toInt();
}

void TaskPanel::OnItemClicked(QTreeWidgetItem* item)
{
    const int run = RunOfItem(item);
    // Only runs that fell short replay, so a click on a passing run or its goals does nothing.
    if (run >= 0 && item->data(0, kFailedRole).toBool())
        emit ReplayRequested(run);
}

} // namespace talvex
