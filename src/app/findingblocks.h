#pragma once

#include "diagram/canvas.h"
#include "lang/program.h"

#include <string_view>
#include <vector>

namespace talvex {

class FlowList;

// Which block emitted each line of the code view. Only while the view holds
// exactly what the flowchart generates; after a hand edit or a loaded text
// no line belongs to a block.
class FindingBlocks {
  public:
    // text: the code view's text as GBK bytes.
    FindingBlocks(const FlowList& flowchart, std::string_view text);

    // The block of a 1-based line, or kNoObject.
    ObjectId BlockOfLine(int line) const;
    // blockOfLine[line - 1], for every line; empty when no line belongs to a block.
    const std::vector<ObjectId>& Blocks() const { return m_blockOfLine; }
    // The blocks of the findings about pairing, each once, in line order.
    std::vector<ObjectId> UnpairedBlocks(const std::vector<lang::Finding>& findings) const;

  private:
    std::vector<ObjectId> m_blockOfLine;
};

} // namespace talvex
