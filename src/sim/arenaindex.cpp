#include "sim/arenaindex.h"

#include "sim/arena.h"
#include "sim/arenashapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace talvex::sim {

namespace {

// Cells smaller than this only add cells for the robot's body to look at.
constexpr double kMinCellMm = 25;
// Cells per side and in all, whatever the arena's shape.
constexpr double kMaxCellsPerSide = 4096;
constexpr double kMaxCells = 1 << 22;
constexpr double kMinCells = 1024;

// Entries of one table, in the order they are added, before they are
// grouped by cell.
class TableBuilder {
  public:
    explicit TableBuilder(size_t cells) : m_lastEntry(cells, std::numeric_limits<uint32_t>::max()) {}

    // Adds entry to the cell unless it is already the cell's latest.
    void Add(size_t cell, uint32_t entry)
    {
        if (m_lastEntry[cell] == entry)
            return;
        m_lastEntry[cell] = entry;
        m_pairs.push_back({static_cast<uint32_t>(cell), entry});
    }

    size_t Size() const { return m_pairs.size(); }

    // Groups the entries by cell, keeping their order within a cell.
    template <typename Value, typename ValueOf>
    void Finish(std::vector<uint32_t>& start, std::vector<Value>& values, ValueOf valueOf) const
    {
        start.assign(m_lastEntry.size() + 1, 0);
        for (const auto& pair : m_pairs)
            ++start[pair.cell + 1];
        for (size_t c = 0; c < m_lastEntry.size(); ++c)
            start[c + 1] += start[c];
        std::vector<uint32_t> next(start.begin(), start.end() - 1);
        values.resize(m_pairs.size());
        for (const auto& pair : m_pairs)
            values[next[pair.cell]++] = valueOf(pair.entry);
    }

  private:
    struct Pair {
        uint32_t cell;
        uint32_t entry;
    };
    std::vector<uint32_t> m_lastEntry;
    std::vector<Pair> m_pairs;
};

// The part of the segment a-b inside the box [lo, hi] (Liang-Barsky), or
// false when it misses the box.
bool ClipSegment(Vec2& a, Vec2& b, Vec2 lo, Vec2 hi)
{
    double t0 = 0;
    double t1 = 1;
    const Vec2 d = b - a;
    const double p[4] = {-d.x, d.x, -d.y, d.y};
    const double q[4] = {a.x - lo.x, hi.x - a.x, a.y - lo.y, hi.y - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const Vec2 from = a + d * t0;
    b = a + d * t1;
    a = from;
    return true;
}

} // namespace

ArenaIndex::ArenaIndex(const Arena& arena)
    : m_width(arena.width), m_height(arena.height), m_walls(arena.walls.size()), m_obstacles(arena.obstacles.size()),
      m_marks(arena.marks.size())
{
    size_t segments = 0;
    for (const FloorMark& mark : arena.marks)
        segments += mark.shape == FloorMark::Shape::kLine && mark.points.size() > 1 ? mark.points.size() - 1 : 1;
    const size_t items = m_walls + m_obstacles + segments;
    const double width = std::max(1.0, m_width);
    const double height = std::max(1.0, m_height);
    // A few cells per item, and never so few that a small room's walls
    // along its edges share cells with its middle.
    const double targetCells = std::clamp(4.0 * static_cast<double>(items), kMinCells, kMaxCells / 4);
    double cell = std::max(
        {kMinCellMm, std::sqrt(width * height / targetCells), width / kMaxCellsPerSide, height / kMaxCellsPerSide});
    // Long bars across many cells could make the tables far larger than the
    // arena; coarser cells keep them within a few entries per item.
    const size_t budget = 8 * items + (1u << 20);
    for (;;) {
        m_cell = cell;
        m_columns = std::max(1, static_cast<int>(std::ceil(width / cell)));
        m_rows = std::max(1, static_cast<int>(std::ceil(height / cell)));
        const size_t cells = static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows);
        TableBuilder solid(cells);
        TableBuilder paint(cells);
        std::vector<Paint> pieces;
        // A box around the paint with a margin far beyond any rounding of
        // the exact tests, in floats rounded outwards.
        auto piece = [](uint32_t mark, uint32_t segment, Vec2 min, Vec2 max, double half) {
            constexpr double kMarginMm = 1;
            const double reach = half + kMarginMm;
            const auto down = [](double v) { return std::nextafter(static_cast<float>(v), -HUGE_VALF); };
            const auto up = [](double v) { return std::nextafter(static_cast<float>(v), HUGE_VALF); };
            return Paint{mark, segment, down(min.x - reach), down(min.y - reach), up(max.x + reach), up(max.y + reach)};
        };
        bool fits = true;

        auto addBox = [&](TableBuilder& table, uint32_t entry, Vec2 min, Vec2 max) {
            const Range r = CellsAround(min, max);
            for (int y = r.y0; y <= r.y1; ++y)
                for (int x = r.x0; x <= r.x1; ++x)
                    table.Add(CellOf(x, y), entry);
        };
        // A bar of the given half thickness: boxes around points along it at
        // most half a cell apart, each reaching a quarter cell beyond the
        // half thickness, cover every cell the bar reaches into. Only the part
        // near the arena matters: nothing outside it is ever asked about.
        auto addBar = [&](TableBuilder& table, uint32_t entry, Vec2 a, Vec2 b, double half, size_t budgetLeft) {
            const double margin = half + cell;
            if (!ClipSegment(a, b, {-margin, -margin}, {width + margin, height + margin}))
                return true;
            const Vec2 d = b - a;
            const double length = std::sqrt(Dot(d, d));
            const int steps = std::max(1, static_cast<int>(std::ceil(length / (cell / 2))));
            const double reach = half + cell / 4;
            for (int i = 0; i <= steps; ++i) {
                const Vec2 at = a + d * (static_cast<double>(i) / steps);
                addBox(table, entry, {at.x - reach, at.y - reach}, {at.x + reach, at.y + reach});
                if (table.Size() > budgetLeft)
                    return false;
            }
            return true;
        };

        for (size_t i = 0; fits && i < m_walls; ++i) {
            const Wall& wall = arena.walls[i];
            fits = addBar(solid, static_cast<uint32_t>(i), wall.a, wall.b, wall.thickness / 2, budget);
        }
        for (size_t i = 0; fits && i < m_obstacles; ++i) {
            const Obstacle& box = arena.obstacles[i];
            addBox(solid, static_cast<uint32_t>(m_walls + i), box.min, box.max);
            fits = solid.Size() <= budget;
        }
        for (size_t m = 0; fits && m < m_marks; ++m) {
            const FloorMark& mark = arena.marks[m];
            if (mark.shape != FloorMark::Shape::kLine) {
                pieces.push_back(piece(static_cast<uint32_t>(m), 0, mark.boundsMin, mark.boundsMax, 0));
                addBox(paint, static_cast<uint32_t>(pieces.size() - 1), mark.boundsMin, mark.boundsMax);
                fits = paint.Size() <= budget;
                continue;
            }
            for (size_t s = 0; fits && s + 1 < mark.points.size(); ++s) {
                const Vec2 a = mark.points[s];
                const Vec2 b = mark.points[s + 1];
                pieces.push_back(piece(static_cast<uint32_t>(m), static_cast<uint32_t>(s),
                                       {std::min(a.x, b.x), std::min(a.y, b.y)},
                                       {std::max(a.x, b.x), std::max(a.y, b.y)}, mark.width / 2));
                fits = addBar(paint, static_cast<uint32_t>(pieces.size() - 1), mark.points[s], mark.points[s + 1],
                              mark.width / 2, budget);
            }
        }
        if (fits || cells == 1) {
            solid.Finish(m_solidStart, m_solid, [](uint32_t entry) { return entry; });
            paint.Finish(m_paintStart, m_paint, [](uint32_t entry) { return entry; });
            m_pieces = std::move(pieces);
            SumSolids();
            return;
        }
        cell *= 2;
    }
}

void ArenaIndex::SumSolids()
{
    const size_t stride = static_cast<size_t>(m_columns) + 1;
    m_solidSum.assign(stride * (static_cast<size_t>(m_rows) + 1), 0);
    for (int y = 0; y < m_rows; ++y) {
        uint32_t row = 0;
        for (int x = 0; x < m_columns; ++x) {
            const size_t cell = CellOf(x, y);
            row += m_solidStart[cell + 1] - m_solidStart[cell];
            const size_t at = (static_cast<size_t>(y) + 1) * stride + static_cast<size_t>(x) + 1;
            m_solidSum[at] = m_solidSum[at - stride] + row;
        }
    }
}

uint32_t ArenaIndex::SolidsIn(const Range& r) const
{
    const size_t stride = static_cast<size_t>(m_columns) + 1;
    const size_t top = (static_cast<size_t>(r.y1) + 1) * stride;
    const size_t bottom = static_cast<size_t>(r.y0) * stride;
    const size_t right = static_cast<size_t>(r.x1) + 1;
    const size_t left = static_cast<size_t>(r.x0);
    // Unsigned wrap-around cancels out: the sum is the range's count.
    return m_solidSum[top + right] - m_solidSum[top + left] - m_solidSum[bottom + right] + m_solidSum[bottom + left];
}

bool ArenaIndex::Describes(const Arena& arena) const
{
    return arena.width == m_width && arena.height == m_height && arena.walls.size() == m_walls &&
           arena.obstacles.size() == m_obstacles && arena.marks.size() == m_marks;
}

namespace {

// floor(q) brought into 0..last, without the floor: below 0 (or not a
// number) is 0, from the last whole number on is the last, and in between
// cutting off the fraction is the floor.
int CellIndex(double q, int last)
{
    if (!(q >= 0))
        return 0;
    if (q >= last)
        return last;
    return static_cast<int>(q);
}

} // namespace

int ArenaIndex::ColumnOf(double x) const
{
    return CellIndex(x / m_cell, m_columns - 1);
}

int ArenaIndex::RowOf(double y) const
{
    return CellIndex(y / m_cell, m_rows - 1);
}

ArenaIndex::Range ArenaIndex::CellsAround(Vec2 min, Vec2 max) const
{
    return {ColumnOf(min.x), RowOf(min.y), ColumnOf(max.x), RowOf(max.y)};
}

bool ArenaIndex::DiscHitsWall(const Arena& arena, Vec2 p, double radius) const
{
    if (DiscLeavesArena(arena, p, radius))
        return true;
    const Range r = CellsAround({p.x - radius, p.y - radius}, {p.x + radius, p.y + radius});
    if (SolidsIn(r) == 0)
        return false;
    for (int y = r.y0; y <= r.y1; ++y) {
        for (int x = r.x0; x <= r.x1; ++x) {
            const size_t cell = CellOf(x, y);
            for (uint32_t k = m_solidStart[cell]; k < m_solidStart[cell + 1]; ++k) {
                const size_t entry = m_solid[k];
                if (entry < m_walls ? DiscHitsWallBar(arena.walls[entry], p, radius)
                                    : DiscHitsObstacle(arena.obstacles[entry - m_walls], p, radius))
                    return true;
            }
        }
    }
    return false;
}

int ArenaIndex::FloorGreyAt(const Arena& arena, Vec2 p) const
{
    if (DiscLeavesArena(arena, p, 0))
        return 0;
    // A floor sensor reads this for every adc0..adc2: one cell, looked up once.
    const size_t cell = CellOf(ColumnOf(p.x), RowOf(p.y));
    // Later marks paint over earlier ones, and a cell keeps the file's order:
    // the last piece that covers p decides.
    for (uint32_t k = m_paintStart[cell + 1]; k > m_paintStart[cell]; --k) {
        const Paint& piece = m_pieces[m_paint[k - 1]];
        if (p.x < piece.minX || p.y < piece.minY || p.x > piece.maxX || p.y > piece.maxY)
            continue;
        const FloorMark& mark = arena.marks[piece.mark];
        if (mark.shape == FloorMark::Shape::kLine ? LineSegmentCovers(mark, piece.segment, p) : AreaCovers(mark, p))
            return mark.grey;
    }
    return arena.floorGrey;
}

} // namespace talvex::sim
