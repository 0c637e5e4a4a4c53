#pragma once

#include "sim/arena.h"

#include <algorithm>

namespace talvex::sim {

// The exact tests behind DiscHitsWall and FloorGreyAt, shared by the scan of
// the whole arena and its grid index.

// A disc of the radius at p overlaps the wall.
inline bool DiscHitsWallBar(const Wall& wall, Vec2 p, double radius)
{
    const double reach = radius + wall.thickness / 2;
    return SegmentDistanceSq(p, wall.a, wall.b) < reach * reach;
}

// A disc of the radius at p overlaps the box, or p lies in it.
inline bool DiscHitsObstacle(const Obstacle& box, Vec2 p, double radius)
{
    const double cx = std::clamp(p.x, box.min.x, box.max.x);
    const double cy = std::clamp(p.y, box.min.y, box.max.y);
    const Vec2 d{p.x - cx, p.y - cy};
    return Dot(d, d) < radius * radius || (d.x == 0 && d.y == 0);
}

// p lies on the line mark's segment from corner i to corner i + 1.
inline bool LineSegmentCovers(const FloorMark& mark, size_t i, Vec2 p)
{
    return SegmentDistanceSq(p, mark.points[i], mark.points[i + 1]) <= mark.width * mark.width / 4;
}

// p lies in the rectangle or disc mark.
inline bool AreaCovers(const FloorMark& mark, Vec2 p)
{
    if (mark.shape == FloorMark::Shape::kRect)
        return p.x >= mark.points[0].x && p.x <= mark.points[1].x && p.y >= mark.points[0].y && p.y <= mark.points[1].y;
    const Vec2 d = p - mark.points[0];
    return Dot(d, d) <= mark.radius * mark.radius;
}

// Outside the arena, or so close to its edge that a disc of the radius leaves it.
inline bool DiscLeavesArena(const Arena& arena, Vec2 p, double radius)
{
    return p.x - radius < 0 || p.y - radius < 0 || p.x + radius > arena.width || p.y + radius > arena.height;
}

} // namespace talvex::sim
