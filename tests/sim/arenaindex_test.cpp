#include "sim/arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>

namespace talvex::sim {
namespace {

// The grid must give exactly the answers of looking at every wall and mark.
// Arenas of every kind of piece, some long, thick, crossing each other or
// reaching beyond the edge, small and large, are asked at random points.
TEST(ArenaIndexTest, AnswersAsLookingAtEverything)
{
    std::mt19937 random(22);
    auto uniform = [&random](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    const struct {
        double width;
        double height;
        int pieces;
    } arenas[] = {{2000, 1500, 40}, {30000, 700, 200}, {2000, 1500, 4000}, {90000, 90000, 20000}};
    for (const auto& shape : arenas) {
        SCOPED_TRACE(shape.pieces);
        const double w = shape.width;
        const double h = shape.height;
        // Pieces stay left of x = w + 300; the robot starts in the free strip beyond.
        auto x = [&](double at) { return std::to_string(std::min(at, w)) + ' '; };
        auto y = [&](double at) { return std::to_string(at) + ' '; };
        std::string text = "talvex-arena 1\nsize " + std::to_string(w + 480) + ' ' + std::to_string(h) + "\nstart " +
                           std::to_string(w + 400) + ' ' + std::to_string(h / 2) + " 0\nfloor 200\n";
        for (int i = 0; i < shape.pieces; ++i) {
            const double x0 = uniform(-200, w);
            const double y0 = uniform(-200, h + 200);
            const double reach = i % 10 == 0 ? w : 100;
            const std::string a = x(x0) + y(y0);
            const std::string b = x(x0 + uniform(-reach, reach)) + y(y0 + uniform(-reach, reach));
            const std::string grey = std::to_string(i % 256) + ' ';
            switch (i % 5) {
            case 0:
                text += "wall " + a + b + std::to_string(uniform(1, 80)) + "\n";
                break;
            case 1:
                text += "box " + a + b + "\n";
                break;
            case 2:
                text += "line " + grey + std::to_string(uniform(1, 60)) + ' ' + a + b + x(x0 + 30) + y(y0 - 40) + "\n";
                break;
            case 3:
                text += "rect " + grey + a + b + "\n";
                break;
            default:
                text += "disc " + grey + a + std::to_string(uniform(1, 300)) + "\n";
                break;
            }
        }
        const Result<Arena> indexed = ParseArena(text);
        ASSERT_TRUE(indexed) << indexed.Message();
        ASSERT_TRUE(indexed->index);
        Arena plain = *indexed;
        plain.index.reset();

        int hits = 0;
        int painted = 0;
        for (int q = 0; q < 20000; ++q) {
            const Vec2 p{uniform(-100, w + 580), uniform(-100, h + 100)};
            const double radius = std::array<double, 4>{0, 2, 75, 300}[static_cast<size_t>(q % 4)];
            const bool hit = DiscHitsWall(*indexed, p, radius);
            ASSERT_EQ(hit, DiscHitsWall(plain, p, radius)) << p.x << ' ' << p.y << ' ' << radius;
            const int grey = FloorGreyAt(*indexed, p);
            ASSERT_EQ(grey, FloorGreyAt(plain, p)) << p.x << ' ' << p.y;
            hits += hit ? 1 : 0;
            painted += grey != 200 && grey != 0 ? 1 : 0;
        }
        // The questions found both walls and paint, and free floor.
        EXPECT_GT(hits, 0);
        EXPECT_LT(hits, 20000);
        EXPECT_GT(painted, 0);
    }
}

// A copy changed by hand after reading no longer matches its index and is
// looked at whole, so a wall added later still stops the robot.
TEST(ArenaIndexTest, ChangedArenaIsNotAnsweredFromAStaleIndex)
{
    Result<Arena> arena = ParseArena("talvex-arena 1\nsize 2000 1500\nstart 1000 750 0\n");
    ASSERT_TRUE(arena) << arena.Message();
    EXPECT_FALSE(DiscHitsWall(*arena, {500, 500}, 75));
    arena->walls.push_back({{400, 500}, {600, 500}, 20});
    EXPECT_TRUE(DiscHitsWall(*arena, {500, 500}, 75));
    IndexArena(*arena);
    EXPECT_TRUE(DiscHitsWall(*arena, {500, 500}, 75));
    EXPECT_FALSE(DiscHitsWall(*arena, {500, 700}, 75));
}

} // namespace
} // namespace talvex::sim
