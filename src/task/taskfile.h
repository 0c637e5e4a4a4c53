#pragma once

#include "task/task.h"
#include "text/status.h"

#include <string>
#include <vector>

namespace talvex::task {

// Task files (docs/tasks.md): GBK text, extension ".task", first line
// "talvex-task 1". Shipped ones live in the "tasks" folder of the shipped data.
constexpr const char* kTaskExtension = ".task";

// Reads a task's text. folder (UTF-8) is where the files it names (arena,
// starter flowchart) are looked for first; a failure's message names the line.
Result<Task> ParseTask(const std::string& text, const std::string& folder);
// Reads a task file; a failure's message names the file, then the line.
Result<Task> ReadTaskFile(const std::string& path);

// The folders that hold the shipped tasks, in search order (UTF-8).
std::vector<std::string> TaskFolders();
// An existing file path as it is, else a shipped task's name; empty when
// neither exists.
std::string FindTask(const std::string& nameOrFile);
// The names of the shipped tasks (file names without ".task"), sorted.
std::vector<std::string> ShippedTaskNames();

// The kind codes a name in a task file stands for: a kind's palette caption
// (GBK), or "循环" for every loop head, or "判断" for the if block.
std::vector<int32_t> KindsNamed(const std::string& gbkName);

} // namespace talvex::task
