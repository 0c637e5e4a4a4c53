#include "sim/arenafiles.h"
#include "sim/simulation.h"
#include "simprogram.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace talvex::sim {
namespace {

using testing::Framed;

// Every bit of a run, folded into one number (64-bit FNV-1a): each record in
// full, the final pose and outputs, the statement count and the path. A run
// that differs anywhere, down to the last bit of a coordinate, folds to
// another number.
class Digest {
  public:
    template <typename T> void Add(const T& value)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        AddBytes(bytes, sizeof(T));
    }
    void Add(const std::string& text)
    {
        Add(text.size());
        AddBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }
    void Add(const Pose& pose)
    {
        Add(pose.x);
        Add(pose.y);
        Add(pose.headingDeg);
    }
    void Add(const TraceRecord& r)
    {
        Add(r.timeUs);
        Add(r.pose);
        for (const int value : {r.leds, r.line, r.motorLeft, r.motorRight, r.switches, r.servoSpeed,
                                static_cast<int>(r.event), r.durationMs, r.voiceIndex, static_cast<int>(r.reason)})
            Add(value);
        for (int i = 0; i < kPortCount; ++i) {
            Add(r.ddr[i]);
            Add(r.port[i]);
            Add(r.pin[i]);
        }
        for (const int servo : r.servos)
            Add(servo);
        for (const int32_t variable : r.variables)
            Add(variable);
        Add(r.changedVariables);
        Add(r.note);
        Add(r.pitchHz);
        Add(r.voiceText);
        Add(r.message);
    }
    uint64_t Value() const { return m_hash; }

  private:
    void AddBytes(const unsigned char* bytes, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            m_hash = (m_hash ^ bytes[i]) * 0x100000001b3ull;
    }
    uint64_t m_hash = 0xcbf29ce484222325ull;
};

struct LongRun {
    const char* name;
    const char* arena;
    const char* body;
    double seconds;
    uint64_t digest;
};

void PrintTo(const LongRun& run, std::ostream* os)
{
    *os << run.name;
}

class LongRunTest : public ::testing::TestWithParam<LongRun> {};

// Long runs of programs that follow lines, turn, bump into walls, move
// servos, play and count stay the same to the last bit: a faster simulator
// must compute exactly what this one did, in the same order.
TEST_P(LongRunTest, StaysTheSameToTheLastBit)
{
    const LongRun& c = GetParam();
    const Result<Arena> arena = LoadArena(c.arena);
    ASSERT_TRUE(arena) << arena.Message();
    RunOptions options;
    options.limitUs = static_cast<int64_t>(c.seconds * 1e6);
    options.recordVariables = true;
    options.recordPath = true;
    options.clapsMs = {1500, 7250};
    Simulation simulation(Framed(c.body), *arena, options);
    ASSERT_FALSE(simulation.HasProgramErrors());
    Digest digest;
    size_t records = 0;
    simulation.SetSink([&](const TraceRecord& record) {
        digest.Add(record);
        ++records;
    });
    simulation.RunToEnd();
    digest.Add(simulation.Body().GetPose());
    digest.Add(simulation.At().statements);
    digest.Add(simulation.NowUs());
    for (const double deg : simulation.GetOutputs().servoDeg)
        digest.Add(deg);
    for (size_t i = 0; i < simulation.PathSize(); ++i) {
        digest.Add(simulation.PathPoints()[i].x);
        digest.Add(simulation.PathPoints()[i].y);
    }
    EXPECT_GT(records, 100u);
#ifdef _WIN32
    // The digests were taken with glibc's sin and cos; a Windows C runtime
    // rounds some of their last bits otherwise, so there the runs are only
    // made to complete.
    GTEST_SKIP() << "digests of glibc's math";
#endif
    EXPECT_EQ(digest.Value(), c.digest) << std::hex << "0x" << digest.Value();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, LongRunTest,
    ::testing::Values(
        LongRun{"LineFollower", "line",
                "lim_loop\n{\na=adc0();\nc=adc2();\nif(a<128)\n{\nmotor(40,160);\n}\nelse if(c<128)\n{\n"
                "motor(160,40);\n}\nelse\n{\nmotor(160,160);\n}\n}",
                60, 0x6e89274fc9876492ull},
        LongRun{"MiddleSensorAndCounting", "line",
                "lim_loop\n{\nb=adc1();\nif(b<100)\n{\nmotor(90,-60);\nn=n+1;\n}\nelse\n{\nmotor(120,170);\n}\n"
                "led((n>>4)&7);\nif(mic()==1)\n{\nrt(25);\n}\n}",
                45, 0x8b08eadd33840745ull},
        LongRun{"DriveAndTurnInTheMaze", "maze",
                "lim_loop\n{\nfd(80);\nlt(45);\na=pc2();\nif(a==1)\n{\nbk(30);\nrt(60);\n}\nmotor(150,90);\n"
                "wait(70);\nled(a);\n}",
                60, 0x5bf8629f750c4583ull},
        LongRun{"BumpAndSlideInTheRoom", "room",
                "lim_loop\n{\nmotor(255,230);\nwhile(pc0()+pc1()+pc2()+pc3()+pc4()==0)\n{\nk=k+1;\n}\n"
                "s=pina();\nbk(20);\nlt(7+k%50);\n}",
                60, 0xf74b5f356809e140ull},
        LongRun{"ServosMelodyAndPorts", "room",
                "ddrb(255);\nlim_loop\n{\nservoe(3,15,9,0,18,2);\nportb(i);\nplay(\"1234\");\nfdx();\nwait(30);\n"
                "servoe(15,3,9,18,0,3);\nltx();\nwait(12);\nstx();\ni=(i+37)%256;\n}",
                30, 0xdf5b1e01348644deull}));

} // namespace
} // namespace talvex::sim
