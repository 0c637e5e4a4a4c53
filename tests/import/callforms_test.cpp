#include "catalog/catalog.h"
#include "lang/syntax.h"

#include <gtest/gtest.h>

#include <string>

namespace talvex {
namespace {

// A kind whose program form is name(args); is read back from that call by its
// row alone, so the row must agree with the language about the call: it
// exists, takes one integer argument per parameter, and the values the
// dialog writes are the values the checker accepts.
TEST(CallForms, EveryCallingRowAgreesWithTheLanguage)
{
    int calling = 0;
    for (const BlockInfo& kind : BlockCatalog()) {
        if (!kind.program.call)
            continue;
        ++calling;
        const lang::CommandInfo* command = lang::FindCommand(kind.program.call);
        ASSERT_NE(command, nullptr) << kind.member;
        EXPECT_EQ(FindCallingKind(kind.program.call), &kind) << kind.member << ": two rows call it";
        EXPECT_FALSE(command->stringArg) << kind.member;
        ASSERT_EQ(static_cast<size_t>(command->argCount), kind.params.size()) << kind.member;
        for (size_t i = 0; i < kind.params.size(); ++i) {
            const ParamSpec& param = kind.params[i];
            EXPECT_EQ(param.cls, ParamClass::Integer) << kind.member << " " << param.name;
            if (!param.range)
                continue; // a list of phrases: whatever the module holds
            EXPECT_EQ(param.range->min, command->ranges[i].min) << kind.member << " " << param.name;
            EXPECT_EQ(param.range->max, command->ranges[i].max) << kind.member << " " << param.name;
        }
    }
    EXPECT_EQ(calling, 5);
    EXPECT_EQ(FindCallingKind("fd"), nullptr);
}

} // namespace
} // namespace talvex
