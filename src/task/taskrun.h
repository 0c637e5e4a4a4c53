#pragma once

#include "sim/geometry.h"
#include "task/task.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace talvex::task {

// The body counts as touching a wall when it comes this close: a body that a
// wall stopped stands within a fraction of this from it.
constexpr double kTouchMarginMm = 0.5;
// A blink is the LEDs lit for at least this long and dark again: a flash no
// eye could see does not count.
constexpr int64_t kBlinkMinUs = 100 * 1000;
// The path is kept as the centre's place every this often, for drawing.
constexpr int64_t kPathStepUs = 50 * 1000;

// One program run in one setup of a task.
struct RunResult {
    size_t setup = 0;
    std::vector<bool> goalsMet; // in Task::goals order
    // The run was stopped by a broken failure condition, or never started
    // because the program has errors; no goal counts then.
    bool failed = false;
    std::string failText;     // GBK: the broken condition or the program's error
    std::string endReason;    // "end", "time", "error" (run-time error) or "fail"
    std::string errorMessage; // GBK, a run-time error
    int64_t endUs = 0;
    std::vector<sim::Vec2> path;
};

// Runs a program text (as the robot receives it) in one setup of the task and
// checks every goal and failure condition along the way. The same text and
// task always give the same result. A run cancelled on the way (cancel set)
// ends with the reason "cancel" and counts for nothing.
RunResult RunInSetup(const Task& task, size_t setup, const std::string& programText,
                     const std::atomic<bool>* cancel = nullptr);

// Whether the robot's centre, or its whole body, lies in the region.
bool CentreInside(const Region& region, sim::Vec2 centre);
bool BodyWithin(const Region& region, sim::Vec2 centre);

} // namespace talvex::task
