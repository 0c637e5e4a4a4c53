#pragma once

#include "task/task.h"
#include "task/taskgrade.h"

#include <string>
#include <vector>

namespace talvex::task {

// The reports of a class's grades, one entry per file, labels (GBK) naming
// the files. Everything is GBK and depends only on the task and the grades,
// so the same files give the same bytes.

// "label: 7/10分 通过", or why the file could not be graded.
std::string GradeLine(const std::string& label, const Grade& grade);
// A table with a header row: file, points, maximum, result, every goal, every
// rule and every run (√ or ×), and the reason a file could not be graded.
std::string CsvReport(const Task& task, const std::vector<std::string>& labels, const std::vector<Grade>& grades);
// A page for a browser: the task, a row per file with each goal, rule and
// run, and for every file each run's path drawn on its arena (inline SVG).
std::string HtmlReport(const Task& task, const std::vector<std::string>& labels, const std::vector<Grade>& grades);
// The arena of one setup with the task's regions and, if given, a path, as a
// stand-alone SVG picture (GBK).
std::string SetupSvg(const Task& task, size_t setup, const std::vector<sim::Vec2>& path);

// GBK words for the results in files, where ✓ and ✗ do not exist.
std::string MarkText(bool met);
// Why a run ended, in Chinese.
std::string EndText(const RunResult& run);

} // namespace talvex::task
