/*
 * Turns blocks into program lines. Each block's catalog row decides how its lines are emitted, and
 * GenerateProgram puts all blocks' lines between fixed frame lines, optionally recording which
 * block each line came from. Node text is parsed only when a row has an emitter and no parsed node
 * was supplied.
 */
#include "codegen/generator.h"

#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "diagram/flowlist.h"

namespace talvex {

namespace {

Status GenerateLines(int32_t kindCode, std::string_view nodeText, const XmlElement* node,
                     std::vector<std::string>& lines)
{
    lines.clear();
    const BlockInfo* kind = FindBlockKind(kindCode);
    // An unknown kind or a row that is not a program block contributes no lines and still
    // succeeds.
    if (!kind || !kind->isBlock)
        return Status();
    if (!kind->program.emitter) {
        // Fixed lines: the node is never read.
        EmitBlockLines(*kind, XmlElement{}, lines);
        return Status();
    }
    // A node the caller parsed earlier is used as it is, so its text is not parsed again.
    if (node) {
        EmitBlockLines(*kind, *node, lines);
        return Status();
    }
    Result<XmlElement> parsed = ParseCtrlNode(nodeText);
    if (!parsed)
        return parsed.GetStatus();
    EmitBlockLines(*kind, *parsed, lines);
    return Status();
}

} // namespace

Status GenerateBlockLines(BlockRef block, std::vector<std::string>& lines)
{
    return GenerateLines(block.kindCode, block.nodeText, nullptr, lines);
}

Status GenerateProgram(const std::vector<BlockRecord>& blocks, std::vector<std::string>& lines,
                       std::vector<int32_t>* blockOfLine)
{
    lines.clear();
    lines.reserve(blocks.size() + blocks.size() / 4 + 3);
    lines.push_back("qzrobot");
    lines.push_back("start");
    // blockOfLine keeps one entry per line: the two frame lines at the top get -1, each block adds
    // its index once per emitted line, and "end" adds a final -1.
    if (blockOfLine)
        blockOfLine->assign(2, -1);
    std::vector<std::string> blockLines;
    for (size_t i = 0; i < blocks.size(); ++i) {
        Status status = GenerateLines(blocks[i].block.kindCode, blocks[i].block.nodeText, blocks[i].node, blockLines);
        // Returning here leaves blockOfLine matched to the lines already written.
        if (!status)
            return status;
        if (blockOfLine)
            blockOfLine->insert(blockOfLine->end(), blockLines.size(), static_cast<int32_t>(i));
        lines.insert(lines.end(), std::make_move_iterator(blockLines.begin()),
                     std::make_move_iterator(blockLines.end()));
    }
    lines.push_back("end");
    if (blockOfLine)
        blockOfLine->push_back(-1);
    return Status();
}

Status GenerateProgram(const FlowList& flowchart, std::vector<std::string>& lines, std::vector<int32_t>* blockOfLine)
{
    std::vector<BlockRecord> blocks;
    for (const Block* block : flowchart.Blocks())
        blocks.push_back({block->data});
    return GenerateProgram(blocks, lines, blockOfLine);
}

} // namespace talvex
