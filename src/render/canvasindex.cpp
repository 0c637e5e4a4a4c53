#include "render/canvasindex.h"

#include <algorithm>

namespace talvex {

namespace {

// Tall enough that a screenful is a few bands, and no more bands than this
// however far apart the objects lie.
constexpr int64_t kBandHeight = 256;
constexpr int64_t kMostBands = 1 << 16;

// The rows a box may reach, its bottom row included, so that a box of no
// height (or a negative one) still lands in the band it touches. The ends
// are the ones FcRect::Intersects compares.
std::pair<int64_t, int64_t> RowsOf(const FcRect& r)
{
    const int64_t top = r.top;
    const int64_t bottom = r.Bottom();
    return {std::min(top, bottom), std::max(top, bottom)};
}

} // namespace

FcRect AroundConnection(const FcConnection& c)
{
    const FcRect& sr = c.Source()->Rect();
    const FcRect& tr = c.Target()->Rect();
    const int32_t left = std::min(sr.left, tr.left);
    const int32_t top = std::min(sr.top, tr.top);
    return {left, top, std::max(sr.Right(), tr.Right()) - left + 1, std::max(sr.Bottom(), tr.Bottom()) - top + 1};
}

void CanvasIndex::Bands::Fill(const std::vector<std::pair<int64_t, int64_t>>& rows, int64_t origin, int64_t height,
                              size_t bandCount)
{
    // Counted first, so that every band's run is one stretch of one array.
    std::vector<uint32_t> ends(bandCount + 1, 0);
    for (const auto& [top, bottom] : rows)
        for (int64_t b = (top - origin) / height; b <= (bottom - origin) / height; ++b)
            ++ends[static_cast<size_t>(b) + 1];
    for (size_t b = 1; b < ends.size(); ++b)
        ends[b] += ends[b - 1];
    starts = ends;
    items.assign(ends.back(), 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& [top, bottom] = rows[i];
        for (int64_t b = (top - origin) / height; b <= (bottom - origin) / height; ++b)
            items[ends[static_cast<size_t>(b)]++] = static_cast<uint32_t>(i);
    }
}

void CanvasIndex::Bands::Find(int64_t first, int64_t last, std::vector<uint32_t>& found) const
{
    found.clear();
    last = std::min<int64_t>(last, static_cast<int64_t>(starts.size()) - 2);
    for (int64_t b = first; b <= last; ++b)
        found.insert(found.end(), items.begin() + starts[static_cast<size_t>(b)],
                     items.begin() + starts[static_cast<size_t>(b) + 1]);
    // An item that spans bands is listed in each of them.
    if (last > first) {
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }
}

void CanvasIndex::Build(const CanvasModel& chart)
{
    std::vector<std::pair<int64_t, int64_t>> objectRows;
    objectRows.reserve(chart.Objects().size());
    for (const auto& object : chart.Objects())
        objectRows.push_back(RowsOf(object->Rect()));
    std::vector<std::pair<int64_t, int64_t>> connectionRows;
    connectionRows.reserve(chart.Connections().size());
    for (const auto& connection : chart.Connections())
        connectionRows.push_back(RowsOf(AroundConnection(*connection)));

    int64_t lowest = 0;
    int64_t highest = 0;
    bool any = false;
    for (const auto* rows : {&objectRows, &connectionRows}) {
        for (const auto& [top, bottom] : *rows) {
            lowest = any ? std::min(lowest, top) : top;
            highest = any ? std::max(highest, bottom) : bottom;
            any = true;
        }
    }
    m_origin = lowest;
    m_bandHeight = std::max(kBandHeight, (highest - lowest) / kMostBands + 1);
    const auto bandCount = static_cast<size_t>((highest - lowest) / m_bandHeight + 1);
    m_objects.Fill(objectRows, m_origin, m_bandHeight, bandCount);
    m_connections.Fill(connectionRows, m_origin, m_bandHeight, bandCount);
    m_objectCount = chart.Objects().size();
    m_connectionCount = chart.Connections().size();
    m_built = true;
}

bool CanvasIndex::Fits(const CanvasModel& chart) const
{
    return m_built && m_objectCount == chart.Objects().size() && m_connectionCount == chart.Connections().size();
}

void CanvasIndex::Clear()
{
    m_built = false;
    m_objects = {};
    m_connections = {};
}

void CanvasIndex::Find(const Bands& bands, int32_t top, int32_t bottom, std::vector<uint32_t>& found) const
{
    // The rows a rect may reach, its bottom row included, as for the items.
    const int64_t first = std::max<int64_t>(std::min(top, bottom), m_origin);
    const int64_t last = std::max(top, bottom);
    if (last < first) {
        found.clear();
        return;
    }
    bands.Find((first - m_origin) / m_bandHeight, (last - m_origin) / m_bandHeight, found);
}

void CanvasIndex::ObjectsIn(int32_t top, int32_t bottom, std::vector<uint32_t>& found) const
{
    Find(m_objects, top, bottom, found);
}

void CanvasIndex::ConnectionsIn(int32_t top, int32_t bottom, std::vector<uint32_t>& found) const
{
    Find(m_connections, top, bottom, found);
}

} // namespace talvex
