#pragma once

#include "render/keptglyphs.h"

#include <QPlainTextEdit>
#include <QTimer>

#include <set>
#include <vector>

namespace talvex::sim {

// The simulator's listing: the text the robot receives, each line numbered in
// the gutter with the user's line (the code view's), so that comment and
// blank lines the robot never gets leave gaps in the numbers. Breakpoints
// show as red dots in the gutter; a click there asks for the breakpoint of
// that line to be set or cleared.
class ListingView : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit ListingView(QWidget* parent = nullptr);

    // sourceLines[k]: the user's line of the listing's line k + 1 (empty:
    // the listing's own numbers).
    void SetListing(const QString& text, std::vector<int> sourceLines);
    void SetBreakpoints(const std::set<int>& lines);
    // The user's line of a listing line (0-based block number), and the first
    // listing line of a user's line (-1 when none).
    int SourceLineOf(int blockNumber) const;
    int BlockOfSourceLine(int sourceLine) const;
    QWidget* Gutter() const { return m_gutter; }
    // Marks the running line (a 0-based block, -1: none); scroll brings it
    // into sight as ensureCursorVisible() would, without laying out the
    // lines between the view and it, else a line out of sight goes
    // unmarked until a scroll comes. moveCursor puts the text cursor there
    // too, which measures the line the cursor leaves. Says whether it
    // scrolled.
    bool MarkLine(int blockNumber, bool moveCursor, bool scroll);
    int MarkedLine() const { return m_markedBlock; }
    int GutterWidth() const;

  signals:
    void BreakpointClicked(int sourceLine);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    friend class ListingGutter;
    // The gutter as wide as the largest line number needs.
    void FitGutter();
    void PaintGutter(QPaintEvent* event);
    void GutterClicked(int y);
    // The row of a block relative to the viewport's top (uniform rows: no
    // wrapping), and the top block that brings a block into sight, -1 when
    // it is in sight already.
    qreal RowTop(int blockNumber) const;
    qreal RowHeight() const;
    int TopToShow(int blockNumber) const;
    void SetMarkSelection(int blockNumber);
    int RowsShown() const;
    // Frees the glyphs kept for lines out of sight.
    void ReleaseGlyphs();

    QWidget* m_gutter = nullptr;
    std::vector<int> m_sourceLines;
    std::set<int> m_breakpoints;
    int m_markedBlock = -1;
    // The block last scrolled to (-1: none since the listing was set).
    int m_scrolledTo = -1;
    // The block the extra selection marks (-1: none).
    int m_selectedBlock = -1;
    // The lines a jump shows keep the glyphs their layout shapes, so that
    // painting them does not shape them again.
    KeptGlyphs m_keptLines;
    QTimer m_release;
};

} // namespace talvex::sim
