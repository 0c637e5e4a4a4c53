// The arena reader must take any bytes: a refusal names its line, and an
// accepted arena stays within the reader's bounds and answers the body's and
// the sensors' questions anywhere, also far outside it.
#include "require.h"
#include "sim/arena.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace talvex::sim;
    const talvex::Result<Arena> arena = ParseArena(std::string(reinterpret_cast<const char*>(data), size));
    if (!arena) {
        Require(!arena.Message().empty());
        return 0;
    }
    Require(arena->markPoints <= 2000000);
    Require(std::isfinite(arena->width) && std::isfinite(arena->height));
    const double xs[] = {-1e9, -1, 0, arena->width / 3, arena->width, 1e9};
    const double ys[] = {-1e9, 0, arena->height / 2, arena->height + 1, 1e9};
    for (double x : xs) {
        for (double y : ys) {
            const int grey = FloorGreyAt(*arena, Vec2{x, y});
            Require(grey >= 0 && grey <= 255);
            (void)DiscHitsWall(*arena, Vec2{x, y}, 75);
        }
    }
    return 0;
}
