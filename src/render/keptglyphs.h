#pragma once

#include <set>

class QTextDocument;

namespace talvex {

// Lines of a plain text view whose layouts keep the glyphs they shaped. A
// view that jumps a page or more lays out every line it then shows; Qt drops
// a line's shaped glyphs after laying it out and shapes them again for the
// paint, unless the layout keeps them. Kept lines are freed once the view has
// moved on, so memory stays at a few pages.
class KeptGlyphs {
  public:
    // Lines from (0-based) up to to (excluded) that are not laid out yet keep
    // their glyphs from their next layout on.
    void Keep(const QTextDocument& document, int from, int to);
    // Frees the glyphs of the kept lines further than a page from the view,
    // whose first line is first and which shows shown lines.
    void Release(const QTextDocument& document, int first, int shown);
    // The text changed: the numbers kept name other lines now.
    void Forget() { m_lines.clear(); }

  private:
    std::set<int> m_lines;
};

} // namespace talvex
