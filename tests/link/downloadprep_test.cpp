#include "link/downloadprep.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace talvex;

namespace {

// The cleaned bytes go to the transfer exactly as handed over, once.
TEST(DownloadPreparation, HandsTheCleanedBytesToTheTransfer)
{
    std::vector<std::string> seen;
    const std::string cleaned = "qzrobot\r\nstart\r\nfd(20);\r\nend\r\n";
    const Status status = RunDownloadPreparation(5, cleaned, [&](const std::string& bytes) { seen.push_back(bytes); });
    EXPECT_TRUE(status) << status.Message();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front(), cleaned);
}

TEST(DownloadPreparation, NoLinesDoesNothing)
{
    int calls = 0;
    EXPECT_TRUE(RunDownloadPreparation(0, std::string(), [&](const std::string&) { ++calls; }));
    EXPECT_EQ(calls, 0);
}

// Lines that clean to nothing are refused with a message and never transferred.
TEST(DownloadPreparation, TextThatCleansToNothingIsRefused)
{
    for (const size_t lines : {1, 3, 1000}) {
        int calls = 0;
        const Status prepared = RunDownloadPreparation(lines, std::string(), [&](const std::string&) { ++calls; });
        ASSERT_FALSE(prepared.Ok());
        EXPECT_NE(prepared.Message().find(Gbk(u8"没有下载")), std::string::npos) << prepared.Message();
        EXPECT_EQ(calls, 0);
    }
}

} // namespace
