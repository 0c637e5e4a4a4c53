#include "text/status.h"

#include <gtest/gtest.h>

#include <string>

namespace talvex {
namespace {

Result<std::string> Failed()
{
    return Status::Failure("no");
}

// Reading a failure's value must stop the program in every build type, not
// only where assertions are compiled in.
TEST(ResultDeathTest, ReadingTheValueOfAFailureStops)
{
    EXPECT_DEATH((void)Failed().Value(), "failed Result");
    EXPECT_DEATH((void)*Failed(), "failed Result");
    EXPECT_DEATH((void)Failed()->size(), "failed Result");
    const Result<std::string> failed = Failed();
    EXPECT_DEATH((void)failed.Value(), "failed Result");
}

TEST(ResultDeathTest, ASuccessfulStatusIsNoFailure)
{
    EXPECT_DEATH((void)Result<int>(Status()), "successful Status");
}

TEST(ResultTest, AValueIsReadAfterOk)
{
    Result<std::string> result(std::string("yes"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result.Value(), "yes");
    EXPECT_EQ(result->size(), 3u);
    EXPECT_TRUE(result.Message().empty());
    EXPECT_EQ(Failed().Message(), "no");
}

} // namespace
} // namespace talvex
