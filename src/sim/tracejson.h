#pragma once

#include "sim/simulation.h"

#include <string>

namespace talvex::sim {

// Fields a record gets only when asked for (talvexc run).
struct TraceJsonExtras {
    int block = -1;         // "block": the running block's place in the column (0: none); -1 leaves it out
    bool variables = false; // "vars": the variables that changed since the record before
};

// One trace record as a line of JSON (UTF-8, no line break): the fields
// docs/simulator.md lists, and the event's details when something happened.
std::string TraceJson(const TraceRecord& record, const TraceJsonExtras& extras = {});

} // namespace talvex::sim
