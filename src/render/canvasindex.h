#pragma once

#include "diagram/canvas.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace talvex {

// The box that holds a connection's line: its link points lie on its
// objects' rectangles, so the box around both rectangles holds the line, and
// is far cheaper than the line's own box.
FcRect AroundConnection(const FcConnection& connection);

// Which of a model's objects and connections may reach into some rows, so
// that painting a strip of a diagram of thousands of blocks looks at what
// lies there instead of at everything. The rows are cut into bands; an item
// is listed in every band its box touches. Only the rows are indexed: a
// flowchart is a tall column, and the caller still tests each item found
// against the whole rect, so a superset is all that is promised.
class CanvasIndex {
  public:
    void Build(const CanvasModel& chart);
    // Whether it was built for a model of this many objects and connections;
    // what moved without a count changing is the owner's to report by Clear.
    bool Fits(const CanvasModel& chart) const;
    void Clear();

    // Ascending positions in chart.Objects() and chart.Connections() of the
    // items whose boxes may reach rows top..bottom-1.
    void ObjectsIn(int32_t top, int32_t bottom, std::vector<uint32_t>& found) const;
    void ConnectionsIn(int32_t top, int32_t bottom, std::vector<uint32_t>& found) const;

  private:
    struct Bands {
        // Item positions, band by band: band b's run starts at starts[b].
        std::vector<uint32_t> starts;
        std::vector<uint32_t> items;
        void Fill(const std::vector<std::pair<int64_t, int64_t>>& rows, int64_t origin, int64_t height,
                  size_t bandCount);
        void Find(int64_t first, int64_t last, std::vector<uint32_t>& found) const;
    };
    void Find(const Bands& bands, int32_t top, int32_t bottom, std::vector<uint32_t>& found) const;

    bool m_built = false;
    size_t m_objectCount = 0;
    size_t m_connectionCount = 0;
    int64_t m_origin = 0;
    int64_t m_bandHeight = 1;
    Bands m_objects;
    Bands m_connections;
};

} // namespace talvex
