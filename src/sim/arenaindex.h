#pragma once

#include "sim/geometry.h"

#include <cstdint>
#include <vector>

namespace talvex::sim {

struct Arena;

// A uniform grid over the arena that lists, for every cell, the walls and
// obstacles and the pieces of floor marks (a line's segments, a whole area)
// that reach into it. A question about a point or a small disc then looks
// only at what is near, so a step of the simulation costs the same in an
// empty room as in an arena of a hundred thousand walls.
class ArenaIndex {
  public:
    explicit ArenaIndex(const Arena& arena);

    // Whether the index still describes the arena: built from its size and
    // its counts of walls, obstacles and marks. An arena changed by hand after
    // reading falls back to looking at everything.
    bool Describes(const Arena& arena) const;

    // As DiscHitsWall and FloorGreyAt, on the cells around p.
    bool DiscHitsWall(const Arena& arena, Vec2 p, double radius) const;
    int FloorGreyAt(const Arena& arena, Vec2 p) const;

  private:
    struct Range {
        int x0, y0, x1, y1; // cells, inclusive
    };
    // A piece of floor paint: a mark, and for a line the segment from its
    // corner `segment` to the next; with a box around it a little larger
    // than the paint (rounded outwards), so that a point outside the box is
    // passed over without the exact test or a look at the mark.
    struct Paint {
        uint32_t mark;
        uint32_t segment;
        float minX, minY, maxX, maxY;
    };

    Range CellsAround(Vec2 min, Vec2 max) const;
    void SumSolids();
    // The column and row holding a coordinate, brought into the grid.
    int ColumnOf(double x) const;
    int RowOf(double y) const;
    size_t CellOf(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(m_columns) + x; }
    // How many solid entries the cells of the range hold together.
    uint32_t SolidsIn(const Range& r) const;

    double m_width;
    double m_height;
    size_t m_walls;
    size_t m_obstacles;
    size_t m_marks;
    double m_cell = 1;
    int m_columns = 1;
    int m_rows = 1;
    // Compressed rows: the entries of cell c are [start[c], start[c + 1]).
    // Solid entries count walls first, then obstacles; both tables keep the
    // order of the arena file within a cell.
    std::vector<uint32_t> m_solidStart;
    std::vector<uint32_t> m_solid;
    // The solid entries of the cells up to a column and row, row by row with
    // one more column and row in front (zeros): whether the cells around a
    // disc hold any solid at all is four look-ups, and far from the walls
    // (most steps) that is the whole answer.
    std::vector<uint32_t> m_solidSum;
    std::vector<uint32_t> m_paintStart;
    std::vector<uint32_t> m_paint; // into m_pieces
    std::vector<Paint> m_pieces;
};

} // namespace talvex::sim
