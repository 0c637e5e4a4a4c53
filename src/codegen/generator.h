#pragma once

#include "catalog/blockdata.h"
#include "catalog/blocklines.h"
#include "text/status.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvex {

class FlowList;

// Empties lines, then appends the program lines of one block, by the catalog
// row of its kind. Returns the reader's message when the block's node text
// cannot be parsed; lines then holds nothing of this block.
Status GenerateBlockLines(BlockRef block, std::vector<std::string>& lines);

struct XmlElement;

// A block as the generator sees it: its kind code and node text, and the
// node already parsed from that text when the caller has it (a project file
// just read), so that it is not parsed a second time.
struct BlockRecord {
    BlockRef block;
    const XmlElement* node = nullptr;
};

// Replaces lines (GBK, no terminators) by "qzrobot", "start", every block's
// lines in order, "end". On failure lines stop before the failing block,
// without "end", and the reader's message is returned. With blockOfLine, also
// replaces that by the index in blocks of the block that emitted each line
// (-1 for the frame lines), so that findings on lines lead back to blocks.
Status GenerateProgram(const std::vector<BlockRecord>& blocks, std::vector<std::string>& lines,
                       std::vector<int32_t>* blockOfLine = nullptr);
// The blocks of the FlowList, in order (the indices of Blocks()).
Status GenerateProgram(const FlowList& flowchart, std::vector<std::string>& lines,
                       std::vector<int32_t>* blockOfLine = nullptr);

} // namespace talvex
