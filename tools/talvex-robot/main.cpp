// talvex-robot: a stand-in for the robot at the other end of the download
// cable, on a pseudo-terminal, for tests, benchmarks and trying talvexc.

#include "arenamode.h"
#include "ptyline.h"
#include "robotoptions.h"
#include "robotside.h"
#include "tsansuppressions.h"

#include <chrono>
#include <cstdio>
#include <string>

using namespace talvex::robot;

namespace {

// Lets the host read the last acknowledgement before the line goes away.
void Linger(PtyLine& line, int milliseconds)
{
    // The deadline is fixed once, and each read waits only for the time left, so stray bytes from
    // the host cannot stretch the wait. A closed line ends the wait at once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    uint8_t ignored = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || line.ReadByte(ignored, static_cast<int>(left.count())) == PtyLine::Read::kClosed)
            return;
    }
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string message;
    bool help = false;
    // A bad option prints the message and the usage text and exits with 2. A request for help
    // prints the usage on stdout and exits with 0.
    if (!ParseOptions(argc, argv, options, message, help)) {
        std::fprintf(stderr, "talvex-robot: %s\n\n%s", message.c_str(), UsageText());
        return 2;
    }
    if (help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }

    PtyLine line;
    // The log is opened only when a path was given. A failure to open either the line or the log
    // exits with 1.
    if (!line.Open(message) || (!options.logPath.empty() && !line.OpenLog(options.logPath, message))) {
        std::fprintf(stderr, "talvex-robot: %s\n", message.c_str());
        return 1;
    }
    line.SetIdleLimit(options.idleMs);
    // The device name goes to stdout and is flushed at once, so whatever started this process can
    // read it and open the line.
    std::printf("%s\n", line.Device().c_str());
    std::fflush(stdout);

    // With an arena, RunArenaRobot takes over, and its status becomes the exit status.
    if (options.arena)
        return RunArenaRobot(argc, argv, line, options);

    RobotSide robot(line, options);
    for (;;) {
        std::string program;
        line.StartTiming();
        // Each pass serves one transfer. A received program is reported with the time spent on the
        // line, and it is written out when a path was given.
        const RobotSide::Outcome outcome = robot.ServeTransfer(program);
        if (outcome == RobotSide::Outcome::kReceived) {
            std::fprintf(stderr, "talvex-robot: received %zu bytes in %.3f s on the line\n", program.size(),
                         line.SecondsOnLine());
            if (!options.outPath.empty() && !WriteProgram(options.outPath, program)) {
                std::fprintf(stderr, "talvex-robot: cannot write %s\n", options.outPath.c_str());
                return 1;
            }
        } else if (outcome == RobotSide::Outcome::kClosed) {
            return 1;
        } else {
            std::fprintf(stderr, "talvex-robot: transfer %s\n",
                         outcome == RobotSide::Outcome::kRefused ? "refused" : "failed");
        }
        // Without loop mode there is just one transfer. After lingering, the exit status is 0 only
        // if a program was received.
        if (!options.loop) {
            Linger(line, options.lingerMs);
            return outcome == RobotSide::Outcome::kReceived ? 0 : 1;
        }
    }
}
