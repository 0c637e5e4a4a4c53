// The simulator in large arenas against the same arena left empty: a
// default 60-second run of a driving program among 100,000 small walls, and
// a floor-sensor loop over a line of a million corners (goal: each within 10
// times its empty arena's time; before the arena's grid index the walls took
// about 300 times as long).

#include "sim/arena.h"
#include "sim/simulation.h"

#include <benchmark/benchmark.h>

#include <string>

namespace talvex {
namespace {

constexpr double kSimulatedSeconds = 60;
constexpr int kWalls = 100000;
constexpr int kLineCorners = 1000000;
constexpr double kSide = 100000;

const char kDriveAndTurn[] = "qzrobot\r\nstart\r\nlim_loop\r\n{\r\nfd(80);\r\nlt(45);\r\na=pc2();\r\n"
                             "if(a==1)\r\n{\r\nbk(30);\r\nrt(60);\r\n}\r\nmotor(150,90);\r\nwait(70);\r\n"
                             "led(a);\r\n}\r\nend\r\n";

const char kLineFollower[] = "qzrobot\r\nstart\r\nlim_loop\r\n{\r\na=adc0();\r\nc=adc2();\r\nif(a<128)\r\n{\r\n"
                             "motor(40,160);\r\n}\r\nelse if(c<128)\r\n{\r\nmotor(160,40);\r\n}\r\nelse\r\n{\r\n"
                             "motor(160,160);\r\n}\r\n}\r\nend\r\n";

// A square field of 100 m a side with the robot near the middle: between
// the rows and columns of the walls below, or on a row of the line.
std::string Field(const char* start)
{
    return std::string("talvex-arena 1\nsize 100000 100000\nstart ") + start + "\n";
}
constexpr const char* kAmongWalls = "49982 49977 30";
constexpr const char* kOnTheLine = "50157 50157 0";

// 100,000 walls 10 mm long on a grid of 315 mm, over the whole field.
std::string FieldOfWalls()
{
    std::string text = Field(kAmongWalls);
    constexpr int perRow = 317;
    for (int k = 0; k < kWalls; ++k) {
        const int x = (k % perRow) * 315 + 50;
        const int y = (k / perRow) * 315 + 50;
        text += "wall " + std::to_string(x) + ' ' + std::to_string(y) + ' ' + std::to_string(x + 10) + ' ' +
                std::to_string(y) + " 2\n";
    }
    return text;
}

// One black line of a million corners 10 mm apart winding over the field in
// 100 rows a metre apart, one row through the robot's start.
std::string FieldWithLongLine()
{
    std::string text = Field(kOnTheLine) + "line 0 20";
    constexpr int rows = 100;
    constexpr int perRow = kLineCorners / rows;
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < perRow; ++k) {
            const int along = r % 2 == 0 ? k : perRow - 1 - k;
            const double x = 50 + (kSide - 100) * along / (perRow - 1);
            text += ' ' + std::to_string(x) + ' ' + std::to_string(157 + 1000 * r);
        }
    }
    return text + "\n";
}

void RunFor60Seconds(benchmark::State& state, const char* program, const std::string& arenaText)
{
    const Result<sim::Arena> arena = sim::ParseArena(arenaText);
    if (!arena) {
        state.SkipWithError(arena.Message().c_str());
        return;
    }
    for (auto _ : state) {
        sim::RunOptions options;
        options.limitUs = static_cast<int64_t>(kSimulatedSeconds * 1e6);
        sim::Simulation simulation(program, *arena, options);
        simulation.SetSink([](const sim::TraceRecord&) {});
        simulation.RunToEnd();
        benchmark::DoNotOptimize(simulation.Body().GetPose());
    }
    state.counters["times_real_time"] =
        benchmark::Counter(kSimulatedSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DriveInTheEmptyField60s(benchmark::State& state)
{
    RunFor60Seconds(state, kDriveAndTurn, Field(kAmongWalls));
}
void BM_DriveAmong100000Walls60s(benchmark::State& state)
{
    RunFor60Seconds(state, kDriveAndTurn, FieldOfWalls());
}
void BM_FollowInTheEmptyField60s(benchmark::State& state)
{
    RunFor60Seconds(state, kLineFollower, Field(kOnTheLine));
}
void BM_FollowAMillionCornerLine60s(benchmark::State& state)
{
    RunFor60Seconds(state, kLineFollower, FieldWithLongLine());
}

// Reading the arena text and making its grid, once per run.
void BM_Read100000Walls(benchmark::State& state)
{
    const std::string text = FieldOfWalls();
    for (auto _ : state) {
        const Result<sim::Arena> arena = sim::ParseArena(text);
        benchmark::DoNotOptimize(arena);
    }
}

BENCHMARK(BM_Read100000Walls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriveInTheEmptyField60s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriveAmong100000Walls60s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FollowInTheEmptyField60s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FollowAMillionCornerLine60s)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace talvex
