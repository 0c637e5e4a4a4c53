#pragma once

#include "catalog/blockdata.h"
#include "lang/program.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Program text back to blocks: the reverse of the generator, on the parsed
// program (docs/robot-language.md, "Texts two blocks generate alike").
namespace talvex {

struct ProgramImport {
    // The blocks in column order, as the palette and the dialogs would have made them.
    std::vector<BlockData> blocks;
    // The checker's findings that stop the import (errors of frame, structure
    // and syntax, and text after "end"); empty when the import succeeded.
    std::vector<lang::Finding> refusals;
    // Findings the blocks carry over as they are, shown as warnings: the
    // empty condition or count of a freshly inserted if, else-if, loop or
    // conditional loop, which the generator writes as "if()" and the like.
    std::vector<lang::Finding> warnings;

    bool Ok() const { return refusals.empty(); }
};

// Builds the flowchart of a program text (GBK bytes, any line breaks). Never
// fails otherwise: a statement no kind generates becomes an expression block.
ProgramImport ImportProgram(std::string_view text);

// The refusals as one GBK message for a message box or stderr, one line per
// finding: "第L行第C列: 错误: message".
std::string RefusalMessage(const std::vector<lang::Finding>& refusals);

} // namespace talvex
