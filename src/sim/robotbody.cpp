#include "sim/robotbody.h"

#include "sim/simconstants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace talvex::sim {

namespace {

double WheelSpeed(int motor)
{
    return kFullSpeedMmPerS * motor / kMaxMotorValue;
}

// Whether two numbers are the same to the last bit (0 and -0 differ).
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// How often a blocked move halves its way towards the wall.
constexpr int kContactSearchSteps = 8;
// More than a switch point's rounding error when placed by its angle.
constexpr double kSwitchShortcutMarginMm = 0.01;

} // namespace

void RobotBody::Reset(const Pose& pose)
{
    m_pose = pose;
    SetHeading(NormalizeHeading(pose.headingDeg));
    m_left = 0;
    m_right = 0;
    m_switches = 0;
    m_blocked = false;
}

void RobotBody::SetHeading(double deg)
{
    m_pose.headingDeg = deg;
    const double h = DegToRad(deg);
    m_cos = std::cos(h);
    m_sin = std::sin(h);
}

Vec2 RobotBody::ToArena(double forward, double left) const
{
    return {m_pose.x + forward * m_cos - left * m_sin, m_pose.y + forward * m_sin + left * m_cos};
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
        move = {v * seconds * m_cos, v * seconds * m_sin};
    } else {
        const double r = v / omega;
        move = {r * (std::sin(h1) - m_sin), -r * (std::cos(h1) - m_cos)};
    }
    // A disc turns freely; only its way forward can be blocked.
    const double heading = NormalizeHeading(RadToDeg(h1));
    if (!SameBits(heading, m_pose.headingDeg))
        SetHeading(heading);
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
    return ToArena(Offsets().forward[index], Offsets().left[index]);
}

void RobotBody::UpdateSwitches(const Arena& arena)
{
    const SwitchOffsets& offsets = Offsets();
    m_switches = 0;
    // Every switch point lies on the circle of the body's radius plus the
    // reach: with nothing within it (and a hair more, for rounding) none can
    // be pressed, and the five points need not be placed. This is most steps.
    if (!DiscHitsWall(arena, {m_pose.x, m_pose.y}, kBodyRadiusMm + kSwitchReachMm + kSwitchShortcutMarginMm))
        return;
    for (int i = 0; i < kSwitchCount; ++i) {
        if (DiscHitsWall(arena, ToArena(offsets.forward[i], offsets.left[i]), 0))
            m_switches = static_cast<uint8_t>(m_switches | (1u << i));
    }
}

Vec2 RobotBody::FloorSensorPoint(int index) const
{
    return ToArena(kFloorSensorForwardMm, kFloorSensorSideMm[index]);
}

int RobotBody::FloorSensor(const Arena& arena, int index) const
{
    return FloorGreyAt(arena, FloorSensorPoint(index));
}

} // namespace talvex::sim
