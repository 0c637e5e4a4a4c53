#include "app/canvasmarks.h"

#include "app/canvasview.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>

namespace talvex {

namespace {

const char* ObjectNameOf(CanvasMarks::Look look)
{
    switch (look) {
    case CanvasMarks::Look::Running:
        return "RunningMark";
    case CanvasMarks::Look::Breakpoint:
        return "BreakpointMarks";
    case CanvasMarks::Look::Unpaired:
        break;
    }
    return "CanvasMarks";
}

} // namespace

CanvasMarks::CanvasMarks(TdxFlowChart& canvas, Look look) : QWidget(canvas.viewport()), m_canvas(canvas), m_look(look)
{
    setObjectName(QString::fromLatin1(ObjectNameOf(look)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    canvas.viewport()->installEventFilter(this);
    // The marks stand over their blocks wherever the view or the blocks go.
    connect(canvas.horizontalScrollBar(), &QScrollBar::valueChanged, this, &CanvasMarks::FollowViewport);
    connect(canvas.verticalScrollBar(), &QScrollBar::valueChanged, this, &CanvasMarks::FollowViewport);
    connect(&canvas, &TdxFlowChart::zoomChanged, this, &CanvasMarks::FollowViewport);
    connect(&canvas, &TdxFlowChart::diagramChanged, this, &CanvasMarks::FollowViewport);
    hide();
}

void CanvasMarks::SetMarked(std::vector<ObjectId> blocks)
{
    if (blocks == m_marked)
        return;
    m_marked = std::move(blocks);
    FollowViewport();
}

QRect CanvasMarks::AroundInView(ObjectId id) const
{
    const FcObject* object = m_canvas.Chart().Find(id);
    if (!object)
        return QRect();
    // The widest drawing: the outline's reach and the dot left of the block.
    const int reach = 20;
    const QPoint topLeft = m_canvas.ToViewport(object->Left() - reach, object->Top() - reach);
    const QPoint bottomRight =
        m_canvas.ToViewport(object->Left() + object->Width() + reach, object->Top() + object->Height() + reach);
    return QRect(topLeft, bottomRight);
}

void CanvasMarks::FollowViewport()
{
    // Only as large as the marks in sight: a widget the size of the view
    // would have the whole canvas painted again under it each time it came
    // or went, as the running block's mark does at each start and end of a
    // run. Moving it repaints where it was and where it goes.
    QRect around;
    for (ObjectId id : m_marked)
        around |= AroundInView(id);
    around &= m_canvas.viewport()->rect();
    if (around != geometry())
        setGeometry(around);
    else
        update();
    setVisible(!m_marked.empty());
    raise();
}

bool CanvasMarks::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        FollowViewport();
    return QWidget::eventFilter(watched, event);
}

void CanvasMarks::paintEvent(QPaintEvent*)
{
    // The canvas's own view transform, so an outline keeps its place and
    // size around its block at every zoom.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-pos() - QPoint(m_canvas.horizontalScrollBar()->value(), m_canvas.verticalScrollBar()->value()));
    painter.scale(m_canvas.Zoom() / 100.0, m_canvas.Zoom() / 100.0);
    switch (m_look) {
    case Look::Unpaired:
        painter.setPen(QPen(QColor(230, 0, 0), 3));
        painter.setBrush(Qt::NoBrush);
        break;
    case Look::Running:
        // See-through, so the block's own picture and text stay readable.
        painter.setPen(QPen(QColor(0, 90, 230), 4));
        painter.setBrush(QColor(255, 220, 0, 90));
        break;
    case Look::Breakpoint:
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(QColor(210, 0, 0));
        break;
    }
    for (ObjectId id : m_marked) {
        const FcObject* object = m_canvas.Chart().Find(id);
        if (!object)
            continue;
        const QRectF block(object->Left(), object->Top(), object->Width(), object->Height());
        if (m_look == Look::Breakpoint)
            painter.drawEllipse(QPointF(block.left() - 9, block.top() + 9), 7, 7);
        else
            painter.drawRoundedRect(block.adjusted(-4, -4, 4, 4), 4, 4);
    }
}

} // namespace talvex
