#pragma once

#include "render/digitglyphs.h"
#include "render/keptglyphs.h"

#include <QPlainTextEdit>
#include <QTimer>

#include <set>

namespace talvex {

class ProgramHighlighter;

// The code view: a plain text edit with line numbers in a gutter, syntax
// colours and a monospaced font. The text itself is exactly what is typed,
// generated or loaded; nothing here changes it.
class CodeView : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit CodeView(QWidget* parent = nullptr);
    ~CodeView() override;

    // Selects the whole of line (1-based), scrolls it into view and focuses.
    void SelectLine(int line);

    // The line a simulation runs (1-based, 0 for none): a tinted background
    // and an arrow in the gutter.
    void SetRunningLine(int line);
    // Scrolls a line (1-based) into view when it is out of it, without
    // moving the cursor, so typing is never disturbed.
    void ScrollToLine(int line);
    // A scroll to a line in two frames, so that neither both lays out and
    // paints a page: the first lays out the lines ScrollToLine(line) would
    // show, the second scrolls to them. Anything that scrolls or changes the
    // text in between leaves the second nothing to do. Each says whether it
    // had anything to do (a line out of sight), so that a caller pacing
    // frames knows the frame is taken.
    bool PrepareScrollToLine(int line);
    bool ScrollToPrepared();
    int RunningLine() const { return m_runningLine; }
    // Lines with a breakpoint, shown as red dots in the gutter.
    void SetBreakpointLines(std::set<int> lines);
    const std::set<int>& BreakpointLines() const { return m_breakpointLines; }

    // Adds a command below the standard items of the context menu, in call order.
    void AddContextAction(QAction* action);

    int LineNumberWidth() const;
    // Paints the gutter; called by the gutter widget.
    void PaintLineNumbers(QPaintEvent* event);
    // The line (1-based) shown at a height of the gutter, 0 below the last.
    int LineAtGutterY(int y) const;

  signals:
    // A click in the line-number gutter, on a line (1-based).
    void GutterClicked(int line);

  protected:
    // Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z undo and redo the text here, never the
    // window's flowchart commands on the same keys.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void UpdateGutterWidth();
    void UpdateGutter(const QRect& rect, int dy);
    // Repaints the gutter beside a line (1-based) when it is in sight.
    void UpdateGutterRow(int line);
    int RowsShown() const;
    // The top line (0-based) that brings a line (1-based) into sight, -1
    // when it is in sight.
    int TopToShow(int line) const;
    bool InSight(int line) const;
    // The running line's row as an extra selection, while it is in sight.
    void ShowRunningRow();
    // Frees the glyphs kept for lines out of sight.
    void ReleaseGlyphs();

    QWidget* m_gutter;
    ProgramHighlighter* m_highlighter;
    QList<QAction*> m_contextActions;
    int m_runningLine = 0;
    // The line whose row the extra selection marks, 0 for none.
    int m_selectedRow = 0;
    std::set<int> m_breakpointLines;
    DigitGlyphs m_digits;
    // Lines whose layouts keep their glyphs, and the pass that frees them
    // once they are out of sight.
    KeptGlyphs m_keptLines;
    QTimer m_release;
    // The top line PrepareScrollToLine laid out, -1 for none, and the top
    // line then.
    int m_preparedTop = -1;
    int m_preparedFrom = -1;
};

} // namespace talvex
