/*
 * Keeps two separate sets: breakpoints held by block ObjectId and breakpoints held on bare
 * code-view lines. The blockOfLine map for the current text, supplied by the caller, translates
 * between the two. ToggleLine and SetLines choose the set by whether a block made the line. Lines
 * merges both sets back into line numbers. MoveLines and BlockReturned keep each set current as
 * the text or the blocks change.
 */
#include "app/breakpoints.h"

#include <utility>

namespace talvex {

namespace {

// Lines are 1-based. Lines out of range, and every line while the map is empty, give kNoObject.
ObjectId BlockOf(int line, const std::vector<ObjectId>& blockOfLine)
{
    if (line < 1 || line > static_cast<int>(blockOfLine.size()))
        return kNoObject;
    return blockOfLine[static_cast<size_t>(line - 1)];
}

} // namespace

void Breakpoints::BlockReturned(ObjectId before, ObjectId now)
{
    // erase returns how many were removed, so the breakpoint moves only if the old block had one.
    if (m_blocks.erase(before))
        m_blocks.insert(now);
}

void Breakpoints::ToggleBlock(ObjectId block)
{
    // A failed erase means the block had no breakpoint, so it is added. kNoObject is ignored.
    if (block != kNoObject && !m_blocks.erase(block))
        m_blocks.insert(block);
}

void Breakpoints::ToggleLine(int line, const std::vector<ObjectId>& blockOfLine)
{
    if (line < 1)
        return;
    if (const ObjectId block = BlockOf(line, blockOfLine); block != kNoObject) {
        // A line once set on the text of a block, before it was generated
        // again, is the block's now: one click clears both.
        const bool had = m_blocks.count(block) > 0 || m_lines.count(line) > 0;
        // The bare line entry goes in every case, so a block's line is never held in both sets.
        m_lines.erase(line);
        if (had)
            m_blocks.erase(block);
        else
            m_blocks.insert(block);
        return;
    }
    // A line that no block made toggles itself.
    if (!m_lines.erase(line))
        m_lines.insert(line);
}

void Breakpoints::SetLines(const QList<int>& lines, const std::vector<ObjectId>& blockOfLine)
{
    // Blocks whose lines are not in this text keep theirs: the simulator
    // only knows the lines it shows.
    std::set<ObjectId> shown;
    for (ObjectId block : blockOfLine)
        if (block != kNoObject)
            shown.insert(block);
    // Only blocks shown in this text lose their breakpoints. The lines below add them back where
    // the gutter still has them.
    for (auto it = m_blocks.begin(); it != m_blocks.end();)
        it = shown.count(*it) ? m_blocks.erase(it) : std::next(it);
    m_lines.clear();
    for (int line : lines) {
        if (line < 1)
            continue;
        if (const ObjectId block = BlockOf(line, blockOfLine); block != kNoObject)
            m_blocks.insert(block);
        else
            m_lines.insert(line);
    }
}

void Breakpoints::MoveLines(const std::vector<int>& lineNow)
{
    std::set<int> moved;
    for (int line : m_lines) {
        if (line <= static_cast<int>(lineNow.size()) && lineNow[static_cast<size_t>(line - 1)] >= 0)
            moved.insert(lineNow[static_cast<size_t>(line - 1)] + 1);
    }
    m_lines = std::move(moved);
}

QList<int> Breakpoints::Lines(const std::vector<ObjectId>& blockOfLine) const
{
    std::set<int> lines(m_lines.begin(), m_lines.end());
    std::set<ObjectId> seen;
    for (size_t i = 0; i < blockOfLine.size(); ++i) {
        const ObjectId block = blockOfLine[i];
        // seen lets only a block's first line count. The set also merges a bare line with a block
        // line that has the same number.
        if (block != kNoObject && m_blocks.count(block) && seen.insert(block).second)
            lines.insert(static_cast<int>(i) + 1);
    }
    return QList<int>(lines.begin(), lines.end());
}

} // namespace talvex
