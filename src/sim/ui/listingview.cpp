#include "sim/ui/listingview.h"

#include "sim/ui/topline.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

namespace talvex::sim {

namespace {

constexpr int kDotSpacePx = 14;
constexpr int kNumberMarginPx = 6;

} // namespace

class ListingGutter : public QWidget {
  public:
    explicit ListingGutter(ListingView* listing) : QWidget(listing), m_listing(listing)
    {
        setObjectName(QStringLiteral("ListingGutter"));
        // Its paint fills every pixel it repaints, so the listing and the
        // window behind it are not painted first; a run scrolls the listing
        // and repaints the gutter every frame.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("点击行号设置或取消断点"));
    }
    QSize sizeHint() const override { return {m_listing->GutterWidth(), 0}; }

  protected:
    void paintEvent(QPaintEvent* event) override { m_listing->PaintGutter(event); }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_listing->GutterClicked(static_cast<int>(event->position().y()));
    }

  private:
    ListingView* m_listing;
};

ListingView::ListingView(QWidget* parent) : QPlainTextEdit(parent), m_gutter(new ListingGutter(this))
{
    connect(this, &QPlainTextEdit::blockCountChanged, this, &ListingView::FitGutter);
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0)
            m_gutter->scroll(0, dy);
        else
            m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    });
    FitGutter();
    m_release.setSingleShot(true);
    m_release.setInterval(kReleaseGlyphsAfterMs);
    connect(&m_release, &QTimer::timeout, this, &ListingView::ReleaseGlyphs);
}

void ListingView::FitGutter()
{
    setViewportMargins(GutterWidth(), 0, 0, 0);
    const QRect area = contentsRect();
    m_gutter->setGeometry(QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

void ListingView::SetListing(const QString& text, std::vector<int> sourceLines)
{
    m_sourceLines = std::move(sourceLines);
    setPlainText(text);
    m_keptLines.Forget();
    m_markedBlock = -1;
    m_scrolledTo = -1;
    m_selectedBlock = -1;
    setExtraSelections({});
    FitGutter();
    m_gutter->update();
}

void ListingView::SetBreakpoints(const std::set<int>& lines)
{
    m_breakpoints = lines;
    m_gutter->update();
}

int ListingView::SourceLineOf(int blockNumber) const
{
    if (blockNumber < 0)
        return 0;
    if (m_sourceLines.empty())
        return blockNumber + 1;
    return static_cast<size_t>(blockNumber) < m_sourceLines.size() ? m_sourceLines[static_cast<size_t>(blockNumber)]
                                                                   : 0;
}

int ListingView::BlockOfSourceLine(int sourceLine) const
{
    if (sourceLine < 1)
        return -1;
    if (m_sourceLines.empty())
        return sourceLine - 1 < document()->blockCount() ? sourceLine - 1 : -1;
    // The user's lines grow with the listing's.
    const auto at = std::lower_bound(m_sourceLines.begin(), m_sourceLines.end(), sourceLine);
    return at != m_sourceLines.end() && *at == sourceLine ? static_cast<int>(at - m_sourceLines.begin()) : -1;
}

int ListingView::GutterWidth() const
{
    const int last = std::max(m_sourceLines.empty() ? document()->blockCount() : m_sourceLines.back(), 1);
    const int digits = static_cast<int>(QString::number(last).size());
    return kDotSpacePx + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits + kNumberMarginPx;
}

void ListingView::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    FitGutter();
}

void ListingView::PaintGutter(QPaintEvent* event)
{
    QPainter painter(m_gutter);
    painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
    painter.setRenderHint(QPainter::Antialiasing);
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int lineHeight = fontMetrics().height();
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        if (block.isVisible() && top + height >= event->rect().top()) {
            // The empty block after the last line break has no number.
            const int line = SourceLineOf(block.blockNumber());
            if (line == 0) {
                top += height;
                block = block.next();
                continue;
            }
            if (m_breakpoints.count(line)) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(200, 30, 30));
                const int d = std::min(kDotSpacePx - 4, lineHeight - 4);
                painter.drawEllipse(QRect(2, top + (lineHeight - d) / 2, d, d));
            }
            painter.setPen(palette().color(QPalette::PlaceholderText));
            painter.drawText(QRect(kDotSpacePx, top, m_gutter->width() - kDotSpacePx - kNumberMarginPx / 2, lineHeight),
                             Qt::AlignRight | Qt::AlignVCenter, QString::number(line));
        }
        top += height;
        block = block.next();
    }
}

bool ListingView::MarkLine(int blockNumber, bool moveCursor, bool scroll)
{
    const QTextBlock block = document()->findBlockByNumber(blockNumber);
    m_markedBlock = block.isValid() ? blockNumber : -1;
    if (m_markedBlock < 0) {
        SetMarkSelection(-1);
        return false;
    }
    // The line scrolled to before scrolls nothing again: the user may have
    // scrolled away since.
    if (!scroll || m_markedBlock == m_scrolledTo) {
        SetMarkSelection(m_markedBlock == m_scrolledTo || TopToShow(m_markedBlock) < 0 ? m_markedBlock : -1);
        if (moveCursor && textCursor().block() != block)
            setTextCursor(QTextCursor(block));
        return false;
    }
    m_scrolledTo = m_markedBlock;
    const int top = TopToShow(m_markedBlock);
    if (top >= 0) {
        // Setting or clearing an extra selection measures its row, laying
        // out every line between the view and it: the mark leaves the old
        // row while that row is in sight, and comes to the new one once it
        // is in sight.
        SetMarkSelection(-1);
        const int first = firstVisibleBlock().blockNumber();
        const int shown = RowsShown();
        ScrollToTopLine(*this, *m_gutter, m_keptLines, m_release, first, top, shown);
    }
    SetMarkSelection(m_markedBlock);
    if (moveCursor && textCursor().block() != block)
        setTextCursor(QTextCursor(block));
    return top >= 0;
}

void ListingView::SetMarkSelection(int blockNumber)
{
    if (blockNumber == m_selectedBlock)
        return;
    m_selectedBlock = blockNumber;
    QList<QTextEdit::ExtraSelection> selections;
    const QTextBlock block = document()->findBlockByNumber(blockNumber);
    if (blockNumber >= 0 && block.isValid()) {
        QTextEdit::ExtraSelection selection;
        selection.format.setBackground(QColor(255, 230, 120));
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selection.cursor = QTextCursor(block);
        selections << selection;
    }
    setExtraSelections(selections);
}

int ListingView::RowsShown() const
{
    // No line is lower than the font's height.
    return std::max(1, viewport()->height() / std::max(1, fontMetrics().height()));
}

void ListingView::ReleaseGlyphs()
{
    m_keptLines.Release(*document(), firstVisibleBlock().blockNumber(), RowsShown());
}

qreal ListingView::RowTop(int blockNumber) const
{
    // Without wrapping every line is one row of the same height; only the
    // last block is taller, by the document's margin below it.
    const QTextBlock first = firstVisibleBlock();
    const qreal firstTop = blockBoundingGeometry(first).translated(contentOffset()).top();
    return firstTop + (blockNumber - first.blockNumber()) * RowHeight();
}

qreal ListingView::RowHeight() const
{
    const QTextBlock first = firstVisibleBlock();
    blockBoundingRect(first); // lays the block out when it is not yet
    const QTextLayout* layout = first.layout();
    return layout && layout->lineCount() > 0 ? layout->lineAt(0).height() : fontMetrics().height();
}

int ListingView::TopToShow(int blockNumber) const
{
    // What QPlainTextEdit::ensureCursorVisible() does for a cursor at the
    // start of a one-row block, with the rows counted instead of measured.
    const qreal rowHeight = RowHeight();
    const qreal top = RowTop(blockNumber);
    const qreal height = viewport()->rect().height();
    if (top < 0)
        return blockNumber;
    if (top + rowHeight < height)
        return -1;
    // Below the view: the rows above it that fill the view with it at the
    // bottom.
    qreal filled = rowHeight;
    int first = blockNumber;
    int below = blockNumber;
    while (filled < height && first > 0) {
        below = first;
        --first;
        filled += rowHeight;
    }
    const qreal margin = first == 0 ? document()->documentMargin() : 0;
    return filled + margin <= height ? first : below;
}

void ListingView::GutterClicked(int y)
{
    const QTextBlock block = cursorForPosition(QPoint(0, y)).block();
    if (!block.isValid())
        return;
    const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
    if (y < box.top() || y > box.bottom())
        return;
    const int line = SourceLineOf(block.blockNumber());
    if (line > 0)
        emit BreakpointClicked(line);
}

} // namespace talvex::sim
