/*
 * Turns a pupil's work into a Submission and grades it against a task. The program text is cleaned
 * the way a download cleans it, and the block kinds come either straight from the blocks or from
 * what the importer makes of the text. GradeSubmissions runs every submission in every setup
 * through RunInSetup, spread over threads by ParallelFor. Score then folds each submission's runs
 * and the task's rules into a Grade. GradeFiles reads the files first, grades only the readable
 * ones, and puts Unreadable grades back at the places of the files that failed to read.
 */
#include "task/taskgrade.h"

#include "catalog/catalog.h"
#include "codegen/generator.h"
#include "codegen/programtext.h"
#include "import/importer.h"
#include "lang/programvalue.h"
#include "project/filebytes.h"
#include "project/loader.h"
#include "project/projectfile.h"
#include "text/gbk.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <thread>

namespace talvex::task {

namespace {

// What the robot receives: the download's cleaning of the text.
std::string Cleaned(const std::string& text)
{
    // Every way of building a submission passes through here, so the program graded is the one a
    // download would send.
    return lang::CleanProgramBytes(text);
}

// Calls work(i) for i in 0..count-1 on up to threads threads; each i once.
void ParallelFor(size_t count, unsigned threads, const std::function<void(size_t)>& work)
{
    // With 0, one thread per core and never fewer than one; the count then caps it, so 5 items on
    // 8 threads use 5 threads, and 0 items take the serial branch, which does nothing.
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<size_t>(threads, count));
    if (threads <= 1) {
        for (size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    // Each thread draws the next index from the shared counter until it draws one at or past
    // count; the atomic increment hands every index to exactly one thread.
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&]() {
            for (size_t i = next++; i < count; i = next++)
                work(i);
        });
    }
    // Joining before returning keeps the captured counter and work alive while the threads use
    // them.
    for (std::thread& thread : pool)
        thread.join();
}

} // namespace

Result<Submission> SubmissionOfBlocks(const std::vector<std::pair<int32_t, std::string>>& blocks)
{
    Submission submission;
    std::vector<BlockRecord> records;
    // Each block becomes a record holding only its kind code and node text; kinds keeps the input
    // order.
    for (const auto& [code, text] : blocks) {
        records.push_back({{code, text}});
        submission.kinds.push_back(code);
    }
    std::vector<std::string> lines;
    if (Status status = GenerateProgram(records, lines); !status)
        return status;
    submission.programText = Cleaned(JoinProgramLines(lines));
    return submission;
}

Submission SubmissionOfText(const std::string& programText)
{
    Submission submission;
    submission.programText = Cleaned(programText);
    // The importer reads the uncleaned text, while programText keeps the cleaned one.
    const ProgramImport imported = ImportProgram(programText);
    if (imported.Ok()) {
        for (const BlockData& block : imported.blocks)
            submission.kinds.push_back(block.kindCode);
    } else {
        // On refusal kinds stays empty, and every structural rule fails with this message while
        // the runs still use programText.
        submission.blocksProblem = Gbk("程序不能转成流程图: ") + RefusalMessage(imported.refusals);
    }
    return submission;
}

Result<Submission> ReadSubmission(const std::string& path)
{
    const QString name = QString::fromUtf8(path.data(), static_cast<int>(path.size()));
    // Only a ".lcc" suffix, in any letter case, is read as a project; every other file is taken as
    // program text.
    if (QFileInfo(name).suffix().compare(QLatin1String("lcc"), Qt::CaseInsensitive) != 0) {
        const Result<std::string> text = ReadWholeFile(name);
        if (!text)
            return text.GetStatus();
        return SubmissionOfText(*text);
    }
    const Result<XmlElement> document = ReadProjectFile(name);
    if (!document)
        return document.GetStatus();
    Submission submission;
    std::vector<BlockRecord> records;
    for (const ProjectBlock& block : ProjectBlocks(*document)) {
        records.push_back({block.data, block.node});
        submission.kinds.push_back(block.data.kindCode);
    }
    std::vector<std::string> lines;
    if (Status status = GenerateProgram(records, lines); !status)
        return Status::Failure(Gbk("项目文件“") + ToGbk(name) + Gbk("”: ") + status.Message());
    submission.programText = Cleaned(JoinProgramLines(lines));
    return submission;
}

RuleResult CheckRule(const Task& task, const Rule& rule, const Submission& submission)
{
    RuleResult result;
    // A submission whose blocks are unknown fails every rule with the same reason.
    if (!submission.blocksProblem.empty()) {
        result.detail = submission.blocksProblem;
        return result;
    }
    const std::vector<int32_t>& kinds = submission.kinds;
    switch (rule.kind) {
    // The binary search needs task.allowed sorted ascending; the first block kind missing from it
    // is named in the detail, and a submission with no blocks meets the rule.
    case Rule::Kind::kOnlyAllowed:
        for (int32_t code : kinds) {
            if (!std::binary_search(task.allowed.begin(), task.allowed.end(), code)) {
                result.detail = Gbk("用了不允许的模块“") + KindCaption(code) + Gbk("”");
                return result;
            }
        }
        result.met = true;
        return result;
    case Rule::Kind::kMaxBlocks:
        // Counts every block, so 6 blocks against a maximum of 5 fail with "用了6个模块".
        result.met = static_cast<int>(kinds.size()) <= rule.maxBlocks;
        if (!result.met)
            result.detail = Gbk("用了") + std::to_string(kinds.size()) + Gbk("个模块");
        return result;
    case Rule::Kind::kRequire:
        // Met when at least one block's kind is among rule.kinds, which is searched linearly and
        // need not be sorted.
        result.met = std::any_of(kinds.begin(), kinds.end(), [&](int32_t code) {
            return std::find(rule.kinds.begin(), rule.kinds.end(), code) != rule.kinds.end();
        });
        if (!result.met)
            result.detail = Gbk("流程图里没有这种模块");
        return result;
    }
    return result;
}

Grade Score(const Task& task, const Submission& submission, std::vector<RunResult> runs)
{
    Grade grade;
    grade.runs = std::move(runs);
    grade.maxPoints = task.MaxPoints();
    bool mustsMet = true;
    // A goal starts met and turns false as soon as one run fails or misses it, so it scores only
    // when met in every setup.
    grade.goalsMet.assign(task.goals.size(), true);
    for (size_t i = 0; i < task.goals.size(); ++i) {
        for (const RunResult& run : grade.runs)
            grade.goalsMet[i] = grade.goalsMet[i] && !run.failed && run.goalsMet[i];
        // An unmet goal only gives no points, but an unmet must goal blocks passing whatever the
        // total.
        if (grade.goalsMet[i])
            grade.points += task.goals[i].points;
        else if (task.goals[i].must)
            mustsMet = false;
    }
    for (const Rule& rule : task.rules) {
        grade.rules.push_back(CheckRule(task, rule, submission));
        if (grade.rules.back().met)
            grade.points += rule.points;
        else if (rule.must)
            mustsMet = false;
    }
    // Passing needs both every must met and enough points, e.g. 7 points against a pass mark of 6.
    grade.passed = mustsMet && grade.points >= task.passMark;
    return grade;
}

Grade GradeSubmission(const Task& task, const Submission& submission)
{
    std::vector<RunResult> runs;
    for (size_t setup = 0; setup < task.setups.size(); ++setup)
        runs.push_back(RunInSetup(task, setup, submission.programText));
    return Score(task, submission, std::move(runs));
}

Grade Unreadable(const Task& task, const std::string& problem)
{
    Grade grade;
    grade.maxPoints = task.MaxPoints();
    grade.goalsMet.assign(task.goals.size(), false);
    // Every rule fails with the problem as its detail, keeping rules as long as task.rules for the
    // reports.
    grade.rules.assign(task.rules.size(), RuleResult{false, problem});
    grade.problem = problem;
    return grade;
}

std::vector<Grade> GradeSubmissions(const Task& task, const std::vector<Submission>& submissions, unsigned threads,
                                    const GradeProgress& progress, const std::atomic<bool>* cancel)
{
    const size_t setups = task.setups.size();
    // Runs are laid out submission by submission: with 3 setups, index 7 is submission 2 in setup
    // 1.
    const size_t total = submissions.size() * setups;
    std::vector<RunResult> runs(total);
    std::atomic<size_t> done{0};
    // Every run is one piece of work, so a long run of one file does not hold
    // up the others' runs.
    ParallelFor(total, threads, [&](size_t i) {
        runs[i] = RunInSetup(task, i % setups, submissions[i / setups].programText, cancel);
        // Each progress call gets a distinct count, though calls from different threads can arrive
        // out of order.
        const size_t count = ++done;
        if (progress)
            progress(count, total);
    });
    std::vector<Grade> grades;
    for (size_t s = 0; s < submissions.size(); ++s) {
        // Moves this submission's slice of runs out of the shared vector, in setup order.
        std::vector<RunResult> own(
            std::make_move_iterator(runs.begin() + static_cast<std::ptrdiff_t>(s * setups)),
            std::make_move_iterator(runs.begin() + static_cast<std::ptrdiff_t>((s + 1) * setups)));
        grades.push_back(Score(task, submissions[s], std::move(own)));
    }
    return grades;
}

std::vector<Grade> GradeFiles(const Task& task, const std::vector<std::string>& paths, unsigned threads,
                              const GradeProgress& progress)
{
    // Each slot starts as a failure and is overwritten by exactly one thread.
    std::vector<Result<Submission>> read(paths.size(), Status::Failure(std::string()));
    ParallelFor(paths.size(), threads, [&](size_t i) { read[i] = ReadSubmission(paths[i]); });
    std::vector<Submission> readable;
    for (const Result<Submission>& submission : read) {
        if (submission)
            readable.push_back(*submission);
    }
    std::vector<Grade> graded = GradeSubmissions(task, readable, threads, progress);
    std::vector<Grade> grades;
    size_t next = 0;
    for (const Result<Submission>& submission : read)
        grades.push_back(submission ? std::move(graded[next++]) : Unreadable(task, submission.Message()));
    return grades;
}

} // namespace talvex::task
