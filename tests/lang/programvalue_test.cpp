/*
 * Tests the line splitting, byte cleaning and combined value from programvalue.h against tables of
 * inputs and expected outputs. ProgramValue is checked to hold the cleaned bytes, the source line
 * count and a parse whose line numbers follow the text as written.
 */
#include "lang/programvalue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvex::lang {
namespace {

// A final line break adds no empty line: "a\r\n" gives one line, "\r\n" gives one empty line and
// "" gives none.
TEST(SplitLines, BreaksAtCrLfLoneLfAndLoneCr)
{
    struct Case {
        std::string text;
        std::vector<std::string_view> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"\r\n", {""}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\n\r", {"a", ""}},   // LF then a lone CR: two breaks
        {"a\r\r\n", {"a", ""}}, // lone CR, then CR LF
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.lines) << '"' << c.text << '"';
}

TEST(CleanProgramBytes, CleansEachLineAsTabled)
{
    struct Case {
        const char* name;
        std::string source;
        std::string prepared;
    };
    const std::string gbkComment = "fd(20);/*\xC7\xB0\xBD\xF8*/"; // "前进" in GBK
    const Case cases[] = {
        {"start and end make twelve bytes", "start\r\nend", "start\r\nend\r\n"},
        {"comment from column 1 drops the line", "start\r\n/* note */\r\nend\r\n", "start\r\nend\r\n"},
        {"blanks before the comment go", "fd(20);   /* forward */", "fd(20);\r\n"},
        {"code after a closed comment goes too", "fd(20);/* a */bk(5);", "fd(20);\r\n"},
        {"comment start inside quotes cuts", "say(\"a/*b\");", "say(\"a\r\n"},
        {"a comment does not reach the next line", "a/*\r\nb */ c", "a\r\nb */ c\r\n"},
        {"leading blanks stay, trailing tabs go", "  {\t\t\r\n\tfd(1);\t", "  {\r\n\tfd(1);\r\n"},
        {"control characters count as blanks", std::string("x\x01\x1F \x7F", 5), "x\x01\x1F \x7F\r\n"},
        {"only comments and blanks", "/* a */\r\n   \r\n\t\r\n", ""},
        {"mixed line ends", "a\nb\rc\r\n", "a\r\nb\r\nc\r\n"},
        {"GBK bytes pass unchanged", gbkComment + "\r\n\xC7\xB0", "fd(20);\r\n\xC7\xB0\r\n"},
        {"empty text", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanProgramBytes(c.source), c.prepared) << c.name;
    // "start" (5) + CR LF (2) + "end" (3) + CR LF (2) = 12 bytes.
    EXPECT_EQ(CleanProgramBytes("start\r\nend").size(), 12u);
}

// One value answers every reader: the cleaned bytes, the line count the
// download looks at, and the parse of the text as written (its line numbers,
// not those of the cleaned bytes).
TEST(ProgramValue, HoldsTheTextItsCleanedBytesAndItsParse)
{
    const ProgramValue value("qzrobot\r\n/* note */\r\nstart\r\nfd(20); /* go */\r\nwhile(a<)\r\nend\r\n");
    EXPECT_EQ(value.LineCount(), 6u);
    EXPECT_EQ(value.CleanedBytes(), "qzrobot\r\nstart\r\nfd(20);\r\nwhile(a<)\r\nend\r\n");
    ASSERT_GT(value.Parsed().ErrorCount(), 0);
    EXPECT_EQ(value.Parsed().findings.front().line, 5);
    EXPECT_EQ(value.Parsed().findings.front().severity, Severity::Error);

    // Both source lines are counted even though nothing survives cleaning.
    const ProgramValue comments("/* only */\r\n   \r\n");
    EXPECT_EQ(comments.LineCount(), 2u);
    EXPECT_TRUE(comments.CleanedBytes().empty());

    const ProgramValue empty("");
    EXPECT_EQ(empty.LineCount(), 0u);
    EXPECT_TRUE(empty.CleanedBytes().empty());
}

} // namespace
} // namespace talvex::lang
