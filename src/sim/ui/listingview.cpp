#include "sim/ui/listingview.h"

#include <QMouseEvent>
#include <QPainter>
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
