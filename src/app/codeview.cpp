#include "app/codeview.h"

#include "app/programhighlighter.h"
#include "sim/ui/topline.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace talvex {

namespace {

class Gutter : public QWidget {
  public:
    explicit Gutter(CodeView* view) : QWidget(view), m_view(view)
    {
        setObjectName(QStringLiteral("LineNumbers"));
        // Its paint fills every pixel it repaints, so nothing behind it is
        // painted first, and a scroll of the lines moves its pixels instead
        // of repainting the window behind it.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QSize sizeHint() const override { return QSize(m_view->LineNumberWidth(), 0); }

  protected:
    void paintEvent(QPaintEvent* event) override { m_view->PaintLineNumbers(event); }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        if (const int line = m_view->LineAtGutterY(event->position().toPoint().y()); line > 0)
            emit m_view->GutterClicked(line);
        event->accept();
    }

  private:
    CodeView* m_view;
};

// Readable at 1280 x 800: 14 pixels, a typewriter face (CJK comments fall
// back to the system's CJK font).
QFont CodeFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace"), font.family()});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(14);
    return font;
}

enum class TextHistoryKey { None, Undo, Redo };

TextHistoryKey HistoryKeyOf(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Z && modifiers == Qt::ControlModifier)
        return TextHistoryKey::Undo;
    if ((key.key() == Qt::Key_Y && modifiers == Qt::ControlModifier) ||
        (key.key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)))
        return TextHistoryKey::Redo;
    return TextHistoryKey::None;
}

} // namespace

CodeView::CodeView(QWidget* parent)
    : QPlainTextEdit(parent), m_gutter(new Gutter(this)), m_highlighter(new ProgramHighlighter(document()))
{
    setFont(CodeFont());
    connect(this, &QPlainTextEdit::blockCountChanged, this, &CodeView::UpdateGutterWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeView::UpdateGutter);
    UpdateGutterWidth();
    // Scrolled by hand, the running line may come into sight or leave it.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CodeView::ShowRunningRow);
    m_release.setSingleShot(true);
    m_release.setInterval(kReleaseGlyphsAfterMs);
    connect(&m_release, &QTimer::timeout, this, &CodeView::ReleaseGlyphs);
    // A changed text has other lines under the numbers kept.
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        m_keptLines.Forget();
        m_preparedTop = -1;
    });
}

CodeView::~CodeView() = default;

int CodeView::LineNumberWidth() const
{
    int digits = 1;
    for (int n = std::max(1, blockCount()); n >= 10; n /= 10)
        ++digits;
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 2);
}

void CodeView::UpdateGutterWidth()
{
    setViewportMargins(LineNumberWidth(), 0, 0, 0);
}

void CodeView::UpdateGutter(const QRect& rect, int dy)
{
    if (dy != 0)
        m_gutter->scroll(0, dy);
    else
        m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        UpdateGutterWidth();
}

bool CodeView::event(QEvent* event)
{
    // Claiming the keys before shortcuts are matched keeps the window's undo
    // and redo of the flowchart from taking them while the text has the focus.
    if (event->type() == QEvent::ShortcutOverride &&
        HistoryKeyOf(*static_cast<QKeyEvent*>(event)) != TextHistoryKey::None) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void CodeView::keyPressEvent(QKeyEvent* event)
{
    switch (HistoryKeyOf(*event)) {
    case TextHistoryKey::Undo:
        undo();
        break;
    case TextHistoryKey::Redo:
        redo();
        break;
    case TextHistoryKey::None:
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CodeView::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_gutter->setGeometry(QRect(area.left(), area.top(), LineNumberWidth(), area.height()));
    ShowRunningRow();
}

void CodeView::PaintLineNumbers(QPaintEvent* event)
{
    QPainter painter(m_gutter);
    m_digits.SetFont(font());
    painter.fillRect(event->rect(), QColor(236, 236, 236));
    painter.setPen(QColor(120, 120, 120));
    painter.setFont(font());
    const QFontMetrics metrics = fontMetrics();
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    while (block.isValid() && top <= event->rect().bottom()) {
        const qreal bottom = top + blockBoundingRect(block).height();
        if (block.isVisible() && bottom >= event->rect().top()) {
            // On the baseline of the line's first row: a Chinese character
            // comes from a taller fallback face and moves the row's baseline
            // down, so the top of the block is no guide.
            const QTextLayout* layout = block.layout();
            qreal baseline = top + metrics.ascent();
            if (layout && layout->lineCount() > 0) {
                const QTextLine first = layout->lineAt(0);
                baseline = top + first.y() + first.ascent();
            }
            const int line = block.blockNumber() + 1;
            int width = 0;
            const QGlyphRun digits = m_digits.Run(line, width);
            const QString number = m_digits.Ready() ? QString() : QString::number(line);
            if (!m_digits.Ready())
                width = metrics.horizontalAdvance(number);
            const int x = m_gutter->width() - 4 - width;
            const qreal rowHeight = metrics.height();
            const qreal middle = baseline - metrics.ascent() + rowHeight / 2;
            if (m_breakpointLines.count(line)) {
                // A dot behind the number, which stays readable in white.
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(210, 0, 0));
                const qreal radius = rowHeight / 2 - 1;
                painter.drawEllipse(QPointF(m_gutter->width() - 4 - radius, middle), radius, radius);
                painter.restore();
                painter.setPen(Qt::white);
            }
            if (line == m_runningLine) {
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(0, 90, 230));
                const qreal h = rowHeight / 3;
                painter.drawPolygon(
                    QPolygonF({QPointF(1, middle - h), QPointF(1 + h * 1.5, middle), QPointF(1, middle + h)}));
                painter.restore();
            }
            if (m_digits.Ready())
                painter.drawGlyphRun(QPointF(x, baseline), digits);
            else
                painter.drawText(QPointF(x, baseline), number);
            painter.setPen(QColor(120, 120, 120));
        }
        block = block.next();
        top = bottom;
    }
}

int CodeView::LineAtGutterY(int y) const
{
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    while (block.isValid()) {
        const qreal bottom = top + blockBoundingRect(block).height();
        if (block.isVisible() && y >= top && y < bottom)
            return block.blockNumber() + 1;
        if (top > y)
            break;
        block = block.next();
        top = bottom;
    }
    return 0;
}

void CodeView::SetRunningLine(int line)
{
    if (line == m_runningLine)
        return;
    const int previous = m_runningLine;
    m_runningLine = line;
    ShowRunningRow();
    // Only the rows whose arrow comes or goes: the gutter's other numbers
    // stay, and a run moves the arrow every frame.
    UpdateGutterRow(previous);
    UpdateGutterRow(line);
}

int CodeView::RowsShown() const
{
    // No line is lower than the font's height.
    return std::max(1, viewport()->height() / std::max(1, fontMetrics().height()));
}

bool CodeView::InSight(int line) const
{
    const int first = firstVisibleBlock().blockNumber();
    return line >= 1 && line - 1 >= first && line - 1 <= first + RowsShown() + 1;
}

void CodeView::ShowRunningRow()
{
    // Setting or clearing an extra selection measures its row, which lays
    // out every line between the view and it: a run far below the view
    // would lay out pages of lines no one sees every frame. Out of sight,
    // the row needs no mark.
    const int row = InSight(m_runningLine) ? m_runningLine : 0;
    if (row == m_selectedRow)
        return;
    m_selectedRow = row;
    QList<QTextEdit::ExtraSelection> selections;
    const QTextBlock block = document()->findBlockByNumber(row - 1);
    if (row > 0 && block.isValid()) {
        QTextEdit::ExtraSelection running;
        running.format.setBackground(QColor(255, 236, 140));
        running.format.setProperty(QTextFormat::FullWidthSelection, true);
        running.cursor = QTextCursor(block);
        selections.append(running);
    }
    setExtraSelections(selections);
}

void CodeView::UpdateGutterRow(int line)
{
    // Measuring a line walks the lines between it and the first one shown,
    // laying each out: a line out of sight is left alone.
    if (!InSight(line))
        return;
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (!block.isValid() || !block.isVisible())
        return;
    const QRectF row = blockBoundingGeometry(block).translated(contentOffset());
    if (row.bottom() < 0 || row.top() > m_gutter->height())
        return;
    m_gutter->update(QRect(0, static_cast<int>(std::floor(row.top())), m_gutter->width(),
                           static_cast<int>(std::ceil(row.bottom())) - static_cast<int>(std::floor(row.top())) + 1));
}

int CodeView::TopToShow(int line) const
{
    if (line < 1 || line > blockCount())
        return -1;
    // Without wrapping the scroll bar counts lines: keep a little of what
    // comes before the line in sight.
    const int first = firstVisibleBlock().blockNumber();
    const int shown = RowsShown();
    if (line - 1 >= first && line - 1 < first + shown - 1)
        return -1;
    return std::max(0, line - 1 - shown / 3);
}

void CodeView::ScrollToLine(int line)
{
    if (const int top = TopToShow(line); top >= 0)
        ScrollToTopLine(*this, *m_gutter, m_keptLines, m_release, firstVisibleBlock().blockNumber(), top, RowsShown());
}

bool CodeView::PrepareScrollToLine(int line)
{
    m_preparedTop = TopToShow(line);
    m_preparedFrom = firstVisibleBlock().blockNumber();
    if (m_preparedTop < 0)
        return false;
    LayOutTopLine(*this, m_keptLines, m_preparedTop, RowsShown());
    return true;
}

bool CodeView::ScrollToPrepared()
{
    const int top = std::exchange(m_preparedTop, -1);
    const int first = firstVisibleBlock().blockNumber();
    if (top < 0 || first != m_preparedFrom)
        return false;
    ScrollToTopLine(*this, *m_gutter, m_keptLines, m_release, first, top, RowsShown());
    return true;
}

void CodeView::ReleaseGlyphs()
{
    m_keptLines.Release(*document(), firstVisibleBlock().blockNumber(), RowsShown());
}

void CodeView::SetBreakpointLines(std::set<int> lines)
{
    if (lines == m_breakpointLines)
        return;
    m_breakpointLines = std::move(lines);
    m_gutter->update();
}

void CodeView::AddContextAction(QAction* action)
{
    m_contextActions.append(action);
}

void CodeView::contextMenuEvent(QContextMenuEvent* event)
{
    // Qt's own items (undo, copy, paste, select all) stay as every text field
    // has them; the editor's commands follow.
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    if (!m_contextActions.isEmpty()) {
        menu->addSeparator();
        menu->addActions(m_contextActions);
    }
    menu->exec(event->globalPos());
}

void CodeView::SelectLine(int line)
{
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    centerCursor();
    setFocus();
}

} // namespace talvex
