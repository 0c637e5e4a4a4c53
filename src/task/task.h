#pragma once

#include "sim/arena.h"

#include <cstdint>
#include <string>
#include <vector>

namespace talvex::task {

// A named part of the arena that conditions speak of.
struct Region {
    enum class Shape { kRect, kDisc };
    std::string name; // GBK
    Shape shape = Shape::kRect;
    sim::Vec2 min; // rect: the lower left corner; disc: the centre
    sim::Vec2 max; // rect: the upper right corner
    double radius = 0;
};

// What a condition looks at, at one moment of the run or over the run so far.
enum class Predicate {
    kInside,  // the robot's centre is in a region
    kWithin,  // the whole body is in a region
    kWall,    // the body touches a wall, a box or the arena's edge
    kEnded,   // the program has reached "end"
    kStopped, // both motors stand still
    kLeds,    // the led register holds a value
    kPort,    // the pins of a port read a value under a mask
    kMelody,  // the notes played so far hold a sequence (any note when empty)
    kRoute,   // the regions were entered in this order
    kLaps,    // the route was driven this many times over
    kVisits,  // a region was entered this many times
    kBlinks,  // the LEDs were lit for 0.1 s or more and dark again this many times
};

// When a predicate has to hold for the condition to be met.
enum class When {
    kEnd,    // at the end of the run
    kEver,   // at some moment
    kBy,     // at some moment before the deadline
    kAlways, // at every moment
    kNever,  // at no moment
};

struct Condition {
    int line = 0;      // in the task file
    int points = 0;    // goals only
    bool must = false; // the task is not passed without it
    When when = When::kEnd;
    int64_t deadlineUs = 0; // kBy
    Predicate predicate = Predicate::kInside;
    std::vector<int> regions; // indices into Task::regions
    int value = 0;            // kLeds, kPort: the value; counters: the count
    int mask = 0xFF;          // kPort
    int port = 0;             // kPort: 0..3 for a..d
    bool exactly = false;     // counters: "=N" instead of at least N
    std::string notes;        // kMelody: note codes as in play("…")
    std::string text;         // GBK: what the results list shows
};

// A check on the flowchart's blocks rather than on the run.
struct Rule {
    enum class Kind { kOnlyAllowed, kMaxBlocks, kRequire };
    int line = 0;
    int points = 0;
    bool must = false;
    Kind kind = Kind::kMaxBlocks;
    int maxBlocks = 0;
    std::vector<int32_t> kinds; // kRequire: any of these kind codes
    std::string text;           // GBK
};

// One arena and start pose that every program runs in: the task's own and
// each hidden variant.
struct Setup {
    std::string name; // GBK
    int line = 0;     // where the variant begins; 0 for the task's own
    sim::Arena arena;
    // The task's regions, some moved by the variant; same order and names.
    std::vector<Region> regions;
};

struct Task {
    std::string path;            // UTF-8, the file the task was read from
    std::string title;           // GBK
    std::string description;     // GBK, lines joined by '\n'
    std::vector<Region> regions; // as the task's own setup has them
    int64_t limitUs = 0;
    std::vector<Condition> goals;
    std::vector<Condition> failures; // a broken one ends the run as failed at once
    std::vector<Rule> rules;
    std::vector<int32_t> allowed; // palette kinds; empty: all
    std::vector<Setup> setups;    // [0] the task's own, then the variants
    int passMark = 0;
    std::string starter; // UTF-8 path of the starter project, or empty

    int MaxPoints() const;
};

} // namespace talvex::task
