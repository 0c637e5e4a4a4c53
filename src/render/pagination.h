#pragma once

#include "diagram/canvas.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QPagedPaintDevice;

namespace talvex {

// Rows [top, bottom) of the canvas that one page shows.
struct PageSlice {
    int top;
    int bottom;
    bool operator==(const PageSlice& o) const { return top == o.top && bottom == o.bottom; }
};

// Splits the rows of area into pages of at most pageHeight canvas pixels,
// cutting only between objects: a cut never runs through a visible object.
// Only an object taller than a whole page is cut, at the page's end. A page
// after a cut between objects starts at the next object's top, so the
// connector between them shows only on the page before.
std::vector<PageSlice> PaginateRows(const CanvasModel& chart, const QRect& area, int pageHeight);

// How a diagram goes onto paper: at screen size (96 canvas pixels to the
// inch) or narrower to fit the page's width, cut as PaginateRows does into
// columns of the body's height, as many columns side by side on a page as
// fit its width. Column k of the diagram is on page k / columnsPerPage, at
// columnLeft[k % columnsPerPage] device pixels from the body's left edge.
struct PrintLayout {
    qreal scale = 1;        // device pixels per canvas pixel
    int columnsPerPage = 1; // columns that fit side by side
    int pages = 0;
    std::vector<PageSlice> columns; // canvas rows of each column, in order
    std::vector<qreal> columnLeft;  // left edge of each place on a page
};
PrintLayout LayOutPrint(const CanvasModel& chart, const QRect& area, const QSize& body, qreal dpi);

// Prints the whole diagram onto a paged device (printer or PDF writer) as
// LayOutPrint places it, each page with a footer naming the document and
// the page. Returns the number of pages, 0 when the device could not be
// painted on.
int PrintFlowchart(const CanvasModel& chart, QPagedPaintDevice& device, const QString& documentName);

// The footer of page n of count.
QString PageFooter(const QString& documentName, int page, int count);

} // namespace talvex
