/*
 * Maps each line of the code view to the flowchart block that generated it, by generating the
 * program again and comparing its lines with the view's text. If generation fails or any line
 * differs, the map stays empty, so every lookup gives kNoObject.
 */
#include "app/findingblocks.h"

#include "codegen/generator.h"
#include "diagram/flowlist.h"
#include "lang/syntax.h"

#include <algorithm>

namespace talvex {

FindingBlocks::FindingBlocks(const FlowList& flowchart, std::string_view text)
{
    std::vector<std::string> lines;
    std::vector<int32_t> blockOfLine;
    if (!GenerateProgram(flowchart, lines, &blockOfLine).Ok())
        return;
    const std::vector<std::string_view> viewLines = lang::SplitLines(text);
    // Passing both ranges to std::equal also requires the two texts to have the same number of
    // lines.
    if (!std::equal(viewLines.begin(), viewLines.end(), lines.begin(), lines.end()))
        return;
    const std::vector<FcObject*> blocks = flowchart.BlockObjects();
    m_blockOfLine.reserve(blockOfLine.size());
    // A negative index marks a generated line that no block produced.
    for (int32_t index : blockOfLine)
        m_blockOfLine.push_back(index >= 0 ? blocks[static_cast<size_t>(index)]->Id() : kNoObject);
}

ObjectId FindingBlocks::BlockOfLine(int line) const
{
    if (line < 1 || line > static_cast<int>(m_blockOfLine.size()))
        return kNoObject;
    return m_blockOfLine[static_cast<size_t>(line - 1)];
}

std::vector<ObjectId> FindingBlocks::UnpairedBlocks(const std::vector<lang::Finding>& findings) const
{
    std::vector<ObjectId> blocks;
    for (const lang::Finding& finding : findings) {
        const ObjectId block = BlockOfLine(finding.line);
        // Only structure findings count, and the find check keeps each block once even if several
        // findings point into it.
        if (finding.kind == lang::FindingKind::Structure && block != kNoObject &&
            std::find(blocks.begin(), blocks.end(), block) == blocks.end())
            blocks.push_back(block);
    }
    return blocks;
}

} // namespace talvex
