#include "app/linefollow.h"

#include <gtest/gtest.h>

namespace talvex {
namespace {

QStringList Lines(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

TEST(FollowLinesTest, EachLineFindsWhereItWent)
{
    struct Case {
        const char* before;
        const char* after;
        std::vector<int> moved;
    } cases[] = {
        {"a b c", "a b c", {0, 1, 2}},
        {"a b c", "x y a b c", {2, 3, 4}},               // lines typed above
        {"a b c d", "a c d", {0, -1, 1, 2}},             // a line removed
        {"a b c", "a B c", {0, 1, 2}},                   // a line edited in place
        {"a b c d e", "a X b c Y d e", {0, 2, 3, 5, 6}}, // two places at once
        {"x x end", "x x x x end", {0, 1, 4}},           // repeated lines
        {"a b c", "p q", {0, 1, -1}},                    // everything rewritten
        {"a b", "", {-1, -1}},
        {"", "a", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        EXPECT_EQ(FollowLines(Lines(c.before), Lines(c.after)), c.moved);
    }
}

// Past the search's reach the ends still pair exactly, the middle in order.
TEST(FollowLinesTest, TextsFarApartPairTheirEnds)
{
    QStringList before{QStringLiteral("top")};
    QStringList after{QStringLiteral("top")};
    for (int i = 0; i < 3000; ++i) {
        before << QStringLiteral("old %1").arg(i);
        after << QStringLiteral("new %1").arg(i);
    }
    after << QStringLiteral("one more");
    before << QStringLiteral("end");
    after << QStringLiteral("end");
    const std::vector<int> moved = FollowLines(before, after);
    EXPECT_EQ(moved.front(), 0);
    EXPECT_EQ(moved[1], 1);
    EXPECT_EQ(moved.back(), after.size() - 1);
}

} // namespace
} // namespace talvex
