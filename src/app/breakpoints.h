#pragma once

#include "diagram/canvas.h"

#include <QList>
#include <set>
#include <vector>

namespace talvex {

// The breakpoints the user set while the editor runs; never saved. One on a
// block follows the block wherever regenerating puts its lines, and stands on
// its first line; one on a line of text that no block made follows that line
// as the text changes (MoveLines), and goes with it when it is removed.
//
// blockOfLine[line - 1] is the block that made a code view line, or
// kNoObject; empty while the code view holds no generated text.
class Breakpoints {
  public:
    void ToggleBlock(ObjectId block);
    // A block taken out keeps its breakpoint, which comes back with it when
    // an undo or redo puts it back in a new panel.
    void BlockReturned(ObjectId before, ObjectId now);
    // A line a block made toggles that block; any other line itself.
    void ToggleLine(int line, const std::vector<ObjectId>& blockOfLine);
    // Replaces all by these lines (as the simulator's gutter reports them):
    // a line a block made stands for that block, whose other breakpoints go.
    void SetLines(const QList<int>& lines, const std::vector<ObjectId>& blockOfLine);

    // The lines, ascending, each once: the first line of every block with a
    // breakpoint, and the lines set by themselves.
    QList<int> Lines(const std::vector<ObjectId>& blockOfLine) const;
    bool HasLines() const { return !m_lines.empty(); }
    // After the text changed: lineNow[line - 1] is where a line went (0-based,
    // as FollowLines tells it), or -1 when it was removed.
    void MoveLines(const std::vector<int>& lineNow);
    std::vector<ObjectId> Blocks() const { return {m_blocks.begin(), m_blocks.end()}; }
    bool Empty() const { return m_blocks.empty() && m_lines.empty(); }

  private:
    std::set<ObjectId> m_blocks;
    std::set<int> m_lines;
};

} // namespace talvex
