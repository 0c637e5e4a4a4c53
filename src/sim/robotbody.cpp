#include "sim/robotbody.h"

#include "sim/simconstants.h"

#include <algorithm>
#include <cmath>

namespace talvex::sim {

namespace {

double WheelSpeed(int motor)
{
    return kFullSpeedMmPerS * motor / kMaxMotorValue;
}

// How often a blocked move halves its way towards the wall.
constexpr int kContactSearchSteps = 8;
// More than a switch point's rounding error when placed by its angle.
constexpr double kSwitchShortcutMarginMm = 0.01;

} // namespace

void RobotBody::Reset(const Pose& pose)
{
    m_pose = pose;
    m_pose.headingDeg = NormalizeHeading(pose.headingDeg);
    m_left = 0;
    m_right = 0;
    m_switches = 0;
    m_blocked = false;
}

void RobotBody::SetMotors(int left, int right)
{
    m_left = std::clamp(left, -kMaxMotorValue, kMaxMotorValue);
    m_right = std::clamp(right, -kMaxMotorValue, kMaxMotorValue);
}

void RobotBody::Step(const Arena& arena, double seconds)
{
    m_blocked = false;
    if (m_left == 0 && m_right == 0)
        return;
    const double vl = WheelSpeed(m_left);
    const double vr = WheelSpeed(m_right);
    const double v = (vl + vr) / 2;
    const double omega = (vr - vl) / kWheelBaseMm; // rad/s, counter-clockwise
    const double h0 = DegToRad(m_pose.headingDeg);
    const double h1 = h0 + omega * seconds;
    Vec2 move;
    if (std::fabs(omega) < 1e-9) {
        move = {v * seconds * std::cos(h0), v * seconds * std::sin(h0)};
    } else {
        const double r = v / omega;
        move = {r * (std::sin(h1) - std::sin(h0)), -r * (std::cos(h1) - std::cos(h0))};
    }
    // A disc turns freely; only its way forward can be blocked.
    m_pose.headingDeg = NormalizeHeading(RadToDeg(h1));
    const Vec2 from{m_pose.x, m_pose.y};
    if (!DiscHitsWall(arena, from + move, kBodyRadiusMm)) {
        m_pose.x += move.x;
        m_pose.y += move.y;
    } else {
        double free = 0;
        double blocked = 1;
        for (int i = 0; i < kContactSearchSteps; ++i) {
            const double mid = (free + blocked) / 2;
            if (DiscHitsWall(arena, from + move * mid, kBodyRadiusMm))
                blocked = mid;
            else
                free = mid;
        }
        m_pose.x += move.x * free;
        m_pose.y += move.y * free;
        m_blocked = true;
    }
    UpdateSwitches(arena);
}

namespace {

// Where switch i sits in the robot's own frame (forward, left): worked out
// once, since every physics step of a moving robot looks at all five.
struct SwitchOffsets {
    double forward[kSwitchCount];
    double left[kSwitchCount];
};

const SwitchOffsets& Offsets()
{
    static const SwitchOffsets offsets = [] {
        SwitchOffsets o{};
        const double reach = kBodyRadiusMm + kSwitchReachMm;
        for (int i = 0; i < kSwitchCount; ++i) {
            const double a = DegToRad(kSwitchAnglesDeg[i]);
            o.forward[i] = reach * std::cos(a);
            o.left[i] = reach * std::sin(a);
        }
        return o;
    }();
    return offsets;
}

} // namespace

Vec2 RobotBody::SwitchPoint(int index) const
{
    return RobotToArena(m_pose, Offsets().forward[index], Offsets().left[index]);
}

void RobotBody::UpdateSwitches(const Arena& arena)
{
    // RobotToArena's arithmetic, with the heading's sine and cosine taken once
    // for the five switches.
    const double h = DegToRad(m_pose.headingDeg);
    const double c = std::cos(h);
    const double s = std::sin(h);
    const SwitchOffsets& offsets = Offsets();
    m_switches = 0;
    // Every switch point lies on the circle of the body's radius plus the
    // reach: with nothing within it (and a hair more, for rounding) none can
    // be pressed, and the five points need not be placed. This is most steps.
    if (!DiscHitsWall(arena, {m_pose.x, m_pose.y}, kBodyRadiusMm + kSwitchReachMm + kSwitchShortcutMarginMm))
        return;
    for (int i = 0; i < kSwitchCount; ++i) {
        const double forward = offsets.forward[i];
        const double left = offsets.left[i];
        const Vec2 at{m_pose.x + forward * c - left * s, m_pose.y + forward * s + left * c};
        if (DiscHitsWall(arena, at, 0))
            m_switches = static_cast<uint8_t>(m_switches | (1u << i));
    }
}

Vec2 RobotBody::FloorSensorPoint(int index) const
{
    return RobotToArena(m_pose, kFloorSensorForwardMm, kFloorSensorSideMm[index]);
}

int RobotBody::FloorSensor(const Arena& arena, int index) const
{
    return FloorGreyAt(arena, FloorSensorPoint(index));
}

} // namespace talvex::sim
