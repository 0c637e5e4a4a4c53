#pragma once

class QPlainTextEdit;
class QScrollBar;
class QTimer;
class QWidget;

namespace talvex {

class KeptGlyphs;

// What a jump leaves to do comes this long after it: in the next frame, not
// in the frame that paints the page it jumped to.
constexpr int kAfterJumpMs = 10;
// Letting a page of lines go costs about a third of a millisecond.
constexpr int kReleaseGlyphsAfterMs = kAfterJumpMs;

// Sets the value of a view's scroll bar for a jump that repaints the whole
// view, and paints the bar kAfterJumpMs later: the bar and what lies behind
// it (the view's frame, its splitters, the window) cost a catch-up's frame
// half a millisecond, and a thumb a frame late is not seen.
void JumpScrollBar(QScrollBar& bar, int value);

// Brings line top (0-based) of an unwrapped plain text view, whose top line
// is first, to its top. A move of a view (shown lines) or more repaints the
// whole view anyway, so it sets the top line without the text edit measuring
// the lines between, which would lay out up to two views' worth of them; the
// lines it shows keep their shaped glyphs for the paint, and release, when it
// fires (kReleaseGlyphsAfterMs later), lets the ones out of sight go. The
// gutter beside the view is repainted with it, the scroll bar a frame later
// (JumpScrollBar).
void ScrollToTopLine(QPlainTextEdit& view, QWidget& gutter, KeptGlyphs& kept, QTimer& release, int first, int top,
                     int shown);

// Lays out, ahead of a ScrollToTopLine(top) in a later frame, the lines that
// jump will show, keeping their glyphs: laying out and painting a whole page
// is more than one frame should do, so the jump itself then only paints.
void LayOutTopLine(QPlainTextEdit& view, KeptGlyphs& kept, int top, int shown);

} // namespace talvex
