#pragma once

#include "task/task.h"
#include "task/taskrun.h"
#include "text/status.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace talvex::task {

// A pupil's work as the task sees it: the program the robot would receive and
// the flowchart's blocks.
struct Submission {
    std::string programText;    // cleaned as a download cleans it
    std::vector<int32_t> kinds; // the blocks' kind codes, in order
    // Why the blocks are unknown (a program text the importer refuses); the
    // structural rules then fail with this.
    std::string blocksProblem; // GBK
};

// The submission of a flowchart's blocks (kind code and node text each).
Result<Submission> SubmissionOfBlocks(const std::vector<std::pair<int32_t, std::string>>& blocks);
// The submission of a program text: its blocks are what the importer makes
// of it.
Submission SubmissionOfText(const std::string& programText);
// A project (".lcc") or a program text file; the message names the file.
Result<Submission> ReadSubmission(const std::string& path);

struct RuleResult {
    bool met = false;
    std::string detail; // GBK, why not
};

struct Grade {
    std::vector<RunResult> runs;   // one per setup, in Task::setups order
    std::vector<bool> goalsMet;    // met in every run
    std::vector<RuleResult> rules; // in Task::rules order
    int points = 0;
    int maxPoints = 0;
    bool passed = false;
    std::string problem; // GBK: why the file could not be graded at all
};

RuleResult CheckRule(const Task& task, const Rule& rule, const Submission& submission);
// Adds up the runs (one per setup) and the rules into the grade.
Grade Score(const Task& task, const Submission& submission, std::vector<RunResult> runs);
// Runs the submission in every setup, one after the other.
Grade GradeSubmission(const Task& task, const Submission& submission);
// A grade for a file that could not be read.
Grade Unreadable(const Task& task, const std::string& problem);

// Grades the files (projects or program texts), running the setups of all of
// them on this many threads (0: one per core); the grades come back in the
// files' order and do not depend on the threads. progress, if given, is
// called after each run from the thread that made it, with the runs done and
// the runs in all.
using GradeProgress = std::function<void(size_t done, size_t total)>;
std::vector<Grade> GradeFiles(const Task& task, const std::vector<std::string>& paths, unsigned threads = 0,
                              const GradeProgress& progress = {});
// The same for submissions already in memory. With cancel, runs not yet
// finished when it is set come back cancelled; the caller throws such grades
// away.
std::vector<Grade> GradeSubmissions(const Task& task, const std::vector<Submission>& submissions, unsigned threads = 0,
                                    const GradeProgress& progress = {}, const std::atomic<bool>* cancel = nullptr);

} // namespace talvex::task
