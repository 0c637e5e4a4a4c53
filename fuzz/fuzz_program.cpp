// The program parser must take any bytes: every finding points into the text,
// and the tree's indices stay inside its arrays.
#include "lang/program.h"
#include "require.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace talvex::lang;
    // The string_view does not need a terminator, so any bytes, including NULs, reach the parser
    // unchanged.
    const Program program = ParseProgram(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const Finding& finding : program.findings) {
        Require(finding.line >= 1 && finding.line <= std::max(program.lineCount, 1));
        Require(finding.column >= 1 && !finding.message.empty());
    }
    // Both counts are cast to the id types so they compare with signed ids, and negative ids other
    // than kNone fail.
    const auto statements = static_cast<StmtId>(program.statements.size());
    const auto exprs = static_cast<ExprId>(program.exprs.size());
    auto validExpr = [&](ExprId id) { return id == kNone || (id >= 0 && id < exprs); };
    for (ExprId i = 0; i < exprs; ++i) {
        const Expr& e = program.exprs[i];
        // An expression's operands must come before it in the array. This makes the tree acyclic,
        // and e.first may point back to the expression itself at most.
        Require(e.first >= 0 && e.first <= i);
        Require(e.lhs < i && e.rhs < i && validExpr(e.lhs) && validExpr(e.rhs));
    }
    for (const Statement& s : program.statements) {
        Require(validExpr(s.value));
        for (ExprId arg : s.args)
            Require(arg >= 0 && arg < exprs);
        for (const Branch& branch : s.branches) {
            Require(validExpr(branch.expr));
            // Child statements are only checked against bounds; their order is not checked.
            for (StmtId child : branch.body)
                Require(child >= 0 && child < statements);
        }
    }
    return 0;
}
