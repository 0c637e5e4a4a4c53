#include "render/pagination.h"

#include "render/canvaspainter.h"
#include "render/flowchartexport.h"

#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace talvex {

namespace {

constexpr qreal kCanvasDpi = 96;

// Vertical spans of the visible objects inside area, merged where they
// overlap or touch, in order: the rows a cut must not cross.
std::vector<PageSlice> OccupiedSpans(const CanvasModel& chart, const QRect& area)
{
    std::vector<PageSlice> spans;
    for (const auto& o : chart.Objects()) {
        if (o->ShapeKind() == skNone || o->Width() <= 0 || o->Height() <= 0)
            continue;
        const int top = std::max(o->Top(), area.top());
        const int bottom = std::min(o->Top() + o->Height(), area.top() + area.height());
        if (top < bottom)
            spans.push_back({top, bottom});
    }
    std::sort(spans.begin(), spans.end(), [](const PageSlice& a, const PageSlice& b) { return a.top < b.top; });
    std::vector<PageSlice> merged;
    for (const PageSlice& s : spans) {
        if (!merged.empty() && s.top < merged.back().bottom)
            merged.back().bottom = std::max(merged.back().bottom, s.bottom);
        else
            merged.push_back(s);
    }
    return merged;
}

} // namespace

std::vector<PageSlice> PaginateRows(const CanvasModel& chart, const QRect& area, int pageHeight)
{
    std::vector<PageSlice> pages;
    if (area.isEmpty() || pageHeight <= 0)
        return pages;
    const std::vector<PageSlice> occupied = OccupiedSpans(chart, area);
    const int end = area.top() + area.height();
    int top = area.top();
    size_t first = 0; // first span that ends below top
    while (top < end) {
        int bottom = std::min(end, top + pageHeight);
        if (bottom < end) {
            while (first < occupied.size() && occupied[first].bottom <= top)
                ++first;
            // The last span the page's end cuts through, if any: end the page
            // where it starts, unless it starts on this page's first row.
            for (size_t i = first; i < occupied.size() && occupied[i].top < bottom; ++i) {
                if (occupied[i].bottom > bottom && occupied[i].top > top)
                    bottom = occupied[i].top;
            }
        }
        pages.push_back({top, bottom});
        top = bottom;
        // A cut between two objects leaves the connector that runs there on
        // the page before: the next page starts with its first object, not
        // with a stub of line above it.
        while (first < occupied.size() && occupied[first].bottom <= top)
            ++first;
        if (first < occupied.size() && occupied[first].top > top)
            top = occupied[first].top;
        // Below the last object there is only the margin: no page for that.
        if (first == occupied.size() && !occupied.empty())
            break;
    }
    return pages;
}

PrintLayout LayOutPrint(const CanvasModel& chart, const QRect& area, const QSize& body, qreal dpi)
{
    PrintLayout layout;
    if (area.isEmpty() || body.isEmpty() || dpi <= 0)
        return layout;
    layout.scale = std::min(dpi / kCanvasDpi, body.width() / qreal(area.width()));
    const qreal columnWidth = area.width() * layout.scale;
    layout.columnsPerPage = std::max(1, static_cast<int>(body.width() / columnWidth));
    const int rowsPerColumn = std::max(1, static_cast<int>(body.height() / layout.scale));
    layout.columns = PaginateRows(chart, area, rowsPerColumn);
    const int count = static_cast<int>(layout.columns.size());
    layout.pages = (count + layout.columnsPerPage - 1) / layout.columnsPerPage;
    // The columns share the width evenly, each in the middle of its share; a
    // flowchart shorter than one page spreads only the columns it needs.
    const int shares = std::max(1, std::min(layout.columnsPerPage, count));
    const qreal share = body.width() / qreal(shares);
    layout.columnLeft.reserve(static_cast<size_t>(shares));
    for (int i = 0; i < shares; ++i)
        layout.columnLeft.push_back(i * share + std::max<qreal>(0, (share - columnWidth) / 2));
    return layout;
}

QString PageFooter(const QString& documentName, int page, int count)
{
    return QStringLiteral("%1    第 %2 页，共 %3 页").arg(documentName).arg(page).arg(count);
}

int PrintFlowchart(const CanvasModel& chart, QPagedPaintDevice& device, const QString& documentName)
{
    const QRect area = ExportArea(chart);
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const QRect page = painter.viewport();
    const qreal dpi = device.logicalDpiY();

    QFont footerFont;
    footerFont.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
                            QStringLiteral("AR PL UMing CN"), QStringLiteral("SimSun")});
    footerFont.setPixelSize(std::max(1, qRound(dpi * 10 / 72)));
    const int footerHeight = qRound(footerFont.pixelSize() * 2.5);
    const int bodyHeight = std::max(1, page.height() - footerHeight);

    const PrintLayout layout = LayOutPrint(chart, area, QSize(page.width(), bodyHeight), dpi);
    CanvasPainter canvas(chart);
    canvas.SetForExport(true);
    const qreal columnWidth = area.width() * layout.scale;
    for (int i = 0; i < layout.pages; ++i) {
        if (i > 0 && !device.newPage())
            break;
        const size_t firstColumn = static_cast<size_t>(i) * static_cast<size_t>(layout.columnsPerPage);
        for (size_t c = 0; c < layout.columnLeft.size() && firstColumn + c < layout.columns.size(); ++c) {
            const PageSlice& slice = layout.columns[firstColumn + c];
            const qreal left = layout.columnLeft[c];
            painter.save();
            painter.setClipRect(QRectF(left, 0, columnWidth, bodyHeight));
            painter.translate(left, 0);
            painter.scale(layout.scale, layout.scale);
            painter.translate(-area.left(), -slice.top);
            canvas.Paint(painter, QRect(area.left(), slice.top, area.width(), slice.bottom - slice.top));
            painter.restore();
        }

        painter.setFont(footerFont);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, page.height() - footerHeight, page.width(), footerHeight),
                         Qt::AlignHCenter | Qt::AlignBottom, PageFooter(documentName, i + 1, layout.pages));
    }
    painter.end();
    return layout.pages;
}

} // namespace talvex
