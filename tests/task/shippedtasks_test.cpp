/*
 * Checks every task that ships with the program. Each task is read by name, and its reference
 * solution and a typical wrong one are graded in one call. The first must pass with full points,
 * every run clean and every goal met; the second must fail and score below the pass mark. A second
 * test requires the shipped set to hold at least eight tasks and at least one task with more than
 * one setup.
 */
#include "project/projectfile.h"
#include "task/taskfile.h"
#include "task/taskgrade.h"
#include "text/gbk.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace talvex::task {
namespace {

// Every shipped task comes with a reference solution and a typical wrong one
// in its folder's "solutions".
class ShippedTaskTest : public ::testing::TestWithParam<std::string> {
  protected:
    // Builds the solution's path beside the task: for dir/box.task and suffix "-wrong.lcc" it
    // gives dir/solutions/box-wrong.lcc. completeBaseName drops only the last extension.
    static std::string Solution(const Task& task, const char* suffix)
    {
        const QFileInfo info(QString::fromStdString(task.path));
        return info.dir()
            .filePath(QStringLiteral("solutions/") + info.completeBaseName() + QLatin1String(suffix))
            .toStdString();
    }
};

TEST_P(ShippedTaskTest, TheReferenceSolutionPassesEveryRunAndTheWrongOneFails)
{
    const Result<Task> task = ReadTaskFile(FindTask(GetParam()));
    ASSERT_TRUE(task) << FromGbk(task.Message()).toStdString();
    // Grades come back in the order of the file list, so grades[0] is the reference solution and
    // grades[1] the wrong one.
    const std::vector<Grade> grades = GradeFiles(*task, {Solution(*task, ".lcc"), Solution(*task, "-wrong.lcc")}, 2);
    const Grade& good = grades[0];
    // A non-empty problem means the file could not be graded at all, so the checks below would
    // mean nothing. It is GBK, so it is converted before printing.
    ASSERT_TRUE(good.problem.empty()) << FromGbk(good.problem).toStdString();
    EXPECT_TRUE(good.passed);
    EXPECT_EQ(good.points, good.maxPoints);
    for (const RunResult& run : good.runs) {
        EXPECT_FALSE(run.failed) << FromGbk(run.failText).toStdString();
        // A goal that is not met names the setup its run used.
        for (bool met : run.goalsMet)
            EXPECT_TRUE(met) << FromGbk(task->setups[run.setup].name).toStdString();
    }
    const Grade& wrong = grades[1];
    ASSERT_TRUE(wrong.problem.empty()) << FromGbk(wrong.problem).toStdString();
    EXPECT_FALSE(wrong.passed);
    EXPECT_LT(wrong.points, task->passMark);
    // A task that names a starter flowchart must have one that loads as a project file.
    if (!task->starter.empty()) {
        EXPECT_TRUE(ReadProjectFile(QString::fromStdString(task->starter))) << task->starter;
    }
}

// gtest parameter names allow only letters, digits and '_', so any other character becomes '_';
// "01-drive-box" becomes "01_drive_box".
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedTaskTest, ::testing::ValuesIn(ShippedTaskNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(ShippedTasksTest, FromAFirstLessonToHiddenVariants)
{
    const std::vector<std::string> names = ShippedTaskNames();
    ASSERT_GE(names.size(), 8u);
    size_t withVariants = 0;
    for (const std::string& name : names) {
        const Result<Task> task = ReadTaskFile(FindTask(name));
        ASSERT_TRUE(task);
        // The bool adds 1 for each task with more than one setup, i.e. with variants.
        withVariants += task->setups.size() > 1;
    }
    EXPECT_GE(withVariants, 1u);
}

} // namespace
} // namespace talvex::task
