/*
 * Runs a program in the simulator for one setup of a task and judges the task's goal and failure
 * conditions while it runs. RunInSetup advances the simulation one physics step at a time and also
 * hooks its trace sink, so Monitor::Observe sees every step and every traced statement, and OnNote
 * sees every played note. Monitor keeps the shared history (region entries, blinks, recent notes,
 * wall contact) and one Track per condition. Follow updates each Track as time passes, and Verdict
 * reads it at the end. A broken failure condition stops the run early, and Finish then reports
 * that failure with no goal met.
 */
#include "task/taskrun.h"

#include "sim/simconstants.h"
#include "sim/simulation.h"
#include "text/gbk.h"

#include <algorithm>

namespace talvex::task {

namespace {

// Played note codes kept for matching melodies: more than any melody
// condition is long, so that a match can end on the latest note.
constexpr size_t kPlayedKept = 4096;
// How often a run looks whether it was cancelled, in simulated time.
constexpr int64_t kCancelLookUs = 100 * 1000;

// Watches one run: the history the conditions count (entries into regions,
// blinks, notes) and each condition's verdict so far.
class Monitor {
  public:
    // Keeps references to the task, the setup's regions and the arena, so all three must outlive
    // the Monitor. Later region and wall work is skipped unless some goal or failure condition
    // names a region or asks for the wall.
    Monitor(const Task& task, const Setup& setup, const sim::Arena& arena)
        : m_task(task), m_regions(setup.regions), m_arena(arena)
    {
        m_inside.assign(m_regions.size(), false);
        m_entries.assign(m_regions.size(), 0);
        for (const std::vector<Condition>* list : {&task.goals, &task.failures}) {
            for (const Condition& condition : *list) {
                m_needsRegions = m_needsRegions || !condition.regions.empty();
                m_needsWall = m_needsWall || condition.predicate == Predicate::kWall;
            }
        }
        m_goals.resize(task.goals.size());
        m_failures.resize(task.failures.size());
    }

    void OnNote(const std::string& note)
    {
        m_played += note;
        // The buffer grows to twice kPlayedKept and is then cut back to the last kPlayedKept
        // codes, so the cut happens once per kPlayedKept notes rather than on every note.
        if (m_played.size() > 2 * kPlayedKept)
            m_played.erase(0, m_played.size() - kPlayedKept);
        // Any note whose code does not begin with '0' counts as a sound for melody conditions that
        // give no notes.
        m_heardSound = m_heardSound || (!note.empty() && note[0] != '0');
        auto match = [&](const std::vector<Condition>& list, std::vector<Track>& tracks) {
            for (size_t i = 0; i < list.size(); ++i) {
                const std::string& notes = list[i].notes;
                // A melody is heard when the played codes end with its notes; the flag then stays
                // set, so later notes cannot undo it.
                if (list[i].predicate == Predicate::kMelody && !notes.empty() && m_played.size() >= notes.size() &&
                    m_played.compare(m_played.size() - notes.size(), notes.size(), notes) == 0)
                    tracks[i].melodyHeard = true;
            }
        };
        match(m_task.goals, m_goals);
        match(m_task.failures, m_failures);
    }

    // Looks at the run at this moment.
    void Observe(const sim::Simulation& simulation)
    {
        if (m_broken)
            return;
        const int64_t now = simulation.NowUs();
        const sim::Pose& pose = simulation.Body().GetPose();
        const sim::Vec2 centre{pose.x, pose.y};
        // The body moves only in the steps of the motion; the records of the
        // statements in between find it where it was.
        const bool moved = !m_placed || centre.x != m_centre.x || centre.y != m_centre.y;
        m_placed = true;
        m_centre = centre;
        // Entries are counted only when the centre changes, so a body standing still inside a
        // region is entered once, not at every observation.
        if (moved && m_needsRegions)
            UpdateEntries(centre);
        // The LEDs count as lit unless all three low bits of the output are set.
        const bool lit = (simulation.GetOutputs().led & 7) != 7;
        // Lit at 200000 us and dark at 250000 us is 50000 us, under kBlinkMinUs, so no blink is
        // counted; going dark at 300000 us or later would count one.
        if (lit && !m_lit)
            m_litSinceUs = now;
        else if (!lit && m_lit && now - m_litSinceUs >= kBlinkMinUs)
            ++m_blinks;
        m_lit = lit;
        if (moved)
            m_touching = m_needsWall && sim::DiscHitsWall(m_arena, centre, sim::kBodyRadiusMm + kTouchMarginMm);
        for (size_t i = 0; i < m_task.goals.size(); ++i)
            Follow(m_task.goals[i], m_goals[i], simulation, now);
        // Checking stops at the first broken failure condition, so only that condition's text is
        // reported.
        for (size_t i = 0; i < m_task.failures.size() && !m_broken; ++i) {
            const Condition& failure = m_task.failures[i];
            Track& track = m_failures[i];
            Follow(failure, track, simulation, now);
            // A 'by' failure condition not met before its deadline breaks the run at the first
            // observation past that deadline.
            const bool late = failure.when == When::kBy && !track.met && now > failure.deadlineUs;
            if (track.broken || late)
                Break(failure, now);
        }
    }

    // The verdicts at the end of the run.
    void Finish(const sim::Simulation& simulation, RunResult& result)
    {
        // Every goal starts as unmet, which is also what a failed run reports.
        result.goalsMet.assign(m_task.goals.size(), false);
        if (!m_broken) {
            // Every failure condition gets its final verdict here, including kEnd ones that were
            // not looked at during the run; the first one that does not hold breaks the run at the
            // current time.
            for (size_t i = 0; i < m_task.failures.size() && !m_broken; ++i) {
                if (!Verdict(m_task.failures[i], m_failures[i], simulation))
                    Break(m_task.failures[i], simulation.NowUs());
            }
        }
        if (m_broken) {
            result.failed = true;
            result.failText = m_brokenText;
            // The run's end time becomes the moment of the break, not the time the simulation
            // reached.
            result.endUs = m_brokenUs;
            result.endReason = "fail";
            return;
        }
        for (size_t i = 0; i < m_task.goals.size(); ++i)
            result.goalsMet[i] = Verdict(m_task.goals[i], m_goals[i], simulation);
    }

    bool Broken() const { return m_broken; }

  private:
    struct Track {
        bool met = false;    // ever, by: it held at some moment (in time)
        bool broken = false; // always, never: some moment went against it
        bool melodyHeard = false;
        size_t routeNext = 0; // route, laps: the next region to enter
        int laps = 0;
    };

    void UpdateEntries(sim::Vec2 centre)
    {
        for (size_t r = 0; r < m_regions.size(); ++r) {
            const bool inside = CentreInside(m_regions[r], centre);
            if (inside && !m_inside[r]) {
                ++m_entries[r];
                Entered(static_cast<int>(r), m_task.goals, m_goals);
                Entered(static_cast<int>(r), m_task.failures, m_failures);
            }
            m_inside[r] = inside;
        }
    }

    static void Entered(int region, const std::vector<Condition>& list, std::vector<Track>& tracks)
    {
        for (size_t i = 0; i < list.size(); ++i) {
            const Condition& c = list[i];
            Track& track = tracks[i];
            if (c.predicate == Predicate::kRoute) {
                // With regions {2, 5}, entering 5 first changes nothing; entering 2 and then 5
                // brings routeNext to 2, which Holds treats as the whole route done, and later
                // entries are ignored.
                if (track.routeNext < c.regions.size() && c.regions[track.routeNext] == region)
                    ++track.routeNext;
            } else if (c.predicate == Predicate::kLaps) {
                // With regions {1, 3}, entering 1 and then 3 completes a lap: routeNext goes back
                // to 0 and laps rises by one, so the next lap must start at 1 again.
                if (c.regions[track.routeNext] == region && ++track.routeNext == c.regions.size()) {
                    track.routeNext = 0;
                    ++track.laps;
                }
            }
        }
    }

    // For value 3, a count of 4 passes unless the condition asks for exactly that count.
    static bool Counted(const Condition& c, int count) { return c.exactly ? count == c.value : count >= c.value; }

    bool Holds(const Condition& c, const Track& track, const sim::Simulation& simulation) const
    {
        switch (c.predicate) {
        case Predicate::kInside:
            // Reads the entry state kept by UpdateEntries, which tests the centre only; kWithin
            // asks for the whole body instead.
            return m_inside[static_cast<size_t>(c.regions[0])];
        case Predicate::kWithin:
            return BodyWithin(m_regions[c.regions[0]], m_centre);
        case Predicate::kWall:
            return m_touching;
        case Predicate::kEnded:
            // An end for any other reason does not count.
            return simulation.Ended() && simulation.EndReason() == sim::EndReason::kEnd;
        case Predicate::kStopped:
            return simulation.Body().LeftMotor() == 0 && simulation.Body().RightMotor() == 0;
        case Predicate::kLeds:
            return (simulation.GetOutputs().led & 7) == c.value;
        case Predicate::kPort:
            // Only the bits set in mask are compared, so pin bits outside it may take any value.
            return (simulation.ReadPin(c.port) & c.mask) == (c.value & c.mask);
        case Predicate::kMelody:
            // With no notes given, any sound heard so far satisfies the condition.
            return c.notes.empty() ? m_heardSound : track.melodyHeard;
        case Predicate::kRoute:
            return track.routeNext == c.regions.size();
        case Predicate::kLaps:
            return Counted(c, track.laps);
        case Predicate::kVisits:
            return Counted(c, m_entries[c.regions[0]]);
        case Predicate::kBlinks:
            return Counted(c, m_blinks);
        }
        return false;
    }

    void Follow(const Condition& c, Track& track, const sim::Simulation& simulation, int64_t now)
    {
        switch (c.when) {
        case When::kEnd:
            return;
        case When::kEver:
            track.met = track.met || Holds(c, track, simulation);
            return;
        case When::kBy:
            // Moments after the deadline are not counted, but a met flag set before it stays.
            track.met = track.met || (now <= c.deadlineUs && Holds(c, track, simulation));
            return;
        case When::kAlways:
            // A single observation against an 'always' or 'never' condition leaves it broken for
            // the rest of the run.
            track.broken = track.broken || !Holds(c, track, simulation);
            return;
        case When::kNever:
            track.broken = track.broken || Holds(c, track, simulation);
            return;
        }
    }

    bool Verdict(const Condition& c, const Track& track, const sim::Simulation& simulation) const
    {
        switch (c.when) {
        case When::kEnd:
            return Holds(c, track, simulation);
        case When::kEver:
        case When::kBy:
            return track.met;
        case When::kAlways:
        case When::kNever:
            return !track.broken;
        }
        return false;
    }

    void Break(const Condition& c, int64_t now)
    {
        m_broken = true;
        m_brokenUs = now;
        // The message is the condition's own text after a fixed prefix, both in GBK.
        m_brokenText = Gbk("没有做到: ") + c.text;
    }

    const Task& m_task;
    const std::vector<Region>& m_regions;
    const sim::Arena& m_arena;
    bool m_needsRegions = false;
    bool m_needsWall = false;
    std::vector<bool> m_inside;
    std::vector<int> m_entries;
    int m_blinks = 0;
    bool m_lit = false;
    int64_t m_litSinceUs = 0;
    bool m_touching = false;
    bool m_placed = false;
    sim::Vec2 m_centre;
    bool m_heardSound = false;
    std::string m_played;
    std::vector<Track> m_goals;
    std::vector<Track> m_failures;
    bool m_broken = false;
    int64_t m_brokenUs = 0;
    std::string m_brokenText;
};

} // namespace

bool CentreInside(const Region& region, sim::Vec2 centre)
{
    if (region.shape == Region::Shape::kDisc) {
        const sim::Vec2 d = centre - region.min;
        // A disc region keeps its centre in min; the test compares squared distances, boundary
        // included.
        return sim::Dot(d, d) <= region.radius * region.radius;
    }
    return centre.x >= region.min.x && centre.x <= region.max.x && centre.y >= region.min.y && centre.y <= region.max.y;
}

bool BodyWithin(const Region& region, sim::Vec2 centre)
{
    const double r = sim::kBodyRadiusMm;
    if (region.shape == Region::Shape::kDisc) {
        // A disc smaller than the body can never hold all of it.
        if (region.radius < r)
            return false;
        const sim::Vec2 d = centre - region.min;
        // The centre must lie within the disc shrunk by the body radius, so that the body's edge
        // stays inside.
        return sim::Dot(d, d) <= (region.radius - r) * (region.radius - r);
    }
    // The rectangle is shrunk by the body radius r on every side: for x from 0 to 300, the
    // centre's x must lie between r and 300 - r.
    return centre.x - r >= region.min.x && centre.x + r <= region.max.x && centre.y - r >= region.min.y &&
           centre.y + r <= region.max.y;
}

RunResult RunInSetup(const Task& task, size_t setup, const std::string& programText, const std::atomic<bool>* cancel)
{
    RunResult result;
    result.setup = setup;
    const sim::Arena& arena = task.setups[setup].arena;
    sim::RunOptions options;
    options.limitUs = task.limitUs;
    sim::Simulation simulation(programText, arena, options);
    Monitor monitor(task, task.setups[setup], simulation.GetArena());
    // A program with errors never runs: the result fails with the first error and a path holding
    // only the start point.
    if (simulation.HasProgramErrors()) {
        result.goalsMet.assign(task.goals.size(), false);
        result.failed = true;
        result.failText = simulation.FirstError();
        result.endReason = "error";
        result.path.push_back({arena.start.x, arena.start.y});
        return result;
    }
    // Every trace record is observed, not only each physics step, so a state that lasts only
    // between two steps, such as a note or a short LED change, is still seen.
    simulation.SetSink([&](const sim::TraceRecord& record) {
        if (record.event == sim::TraceRecord::Event::kPlay)
            monitor.OnNote(record.note);
        monitor.Observe(simulation);
    });
    int64_t nextPathUs = 0;
    auto keepPath = [&]() {
        const sim::Pose& pose = simulation.Body().GetPose();
        result.path.push_back({pose.x, pose.y});
    };
    keepPath();
    // Step by step of the motion, so that every place the body passes is seen.
    for (int64_t t = sim::kPhysicsStepUs; !simulation.Ended() && !monitor.Broken(); t += sim::kPhysicsStepUs) {
        // Cancellation is looked at only when t is a multiple of kCancelLookUs; a cancelled run
        // reports no goal met and the time reached.
        if (cancel && t % kCancelLookUs == 0 && cancel->load()) {
            result.goalsMet.assign(task.goals.size(), false);
            result.failed = true;
            result.endReason = "cancel";
            result.endUs = simulation.NowUs();
            return result;
        }
        simulation.RunUntil(t);
        monitor.Observe(simulation);
        // After a point kept at 50000 us, the next one is kept at the first step at or beyond
        // 100000 us.
        if (simulation.NowUs() >= nextPathUs + kPathStepUs) {
            nextPathUs = simulation.NowUs();
            keepPath();
        }
    }
    keepPath();
    result.endUs = simulation.NowUs();
    // If the simulation has not ended, the loop stopped on a broken failure condition.
    result.endReason = simulation.Ended() ? sim::EndReasonName(simulation.EndReason()) : "fail";
    result.errorMessage = simulation.ErrorMessage();
    // Finish may still fail the run on end-of-run verdicts, and it then replaces endUs with the
    // time of the break.
    monitor.Finish(simulation, result);
    return result;
}

} // namespace talvex::task
