#include "render/canvaspainter.h"

#include "render/captionlayout.h"
#include "render/fonts.h"

#include "text/gbk.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace talvex {

namespace {

// The four tones of a raised three-dimensional edge, as the classic desktop
// scheme paints buttons: outer light/dark, inner highlight/shadow.
const QColor kEdgeLight(227, 227, 227);
const QColor kEdgeHighlight(255, 255, 255);
const QColor kEdgeShadow(128, 128, 128);
const QColor kEdgeDarkShadow(64, 64, 64);
const QColor kSelectionColor(0, 0, 128);
constexpr int kHandleSize = 5;

QColor ToQColor(Rgb c)
{
    return QColor(c.r, c.g, c.b);
}

QRect ToQRect(const FcRect& r)
{
    return QRect(r.left, r.top, r.width, r.height);
}

// The caption's shown lines, each aligned across the panel, the block of
// lines placed in it as the alignment says.
void DrawCaption(QPainter& painter, const QRect& r, Qt::Alignment alignment, const QFont& font, std::string_view gbk)
{
    const CaptionLayout caption = LayOutCaption(gbk, font, r.width(), r.height());
    QString text;
    for (const QString& line : caption.lines) {
        if (!text.isEmpty())
            text += QChar::LineSeparator;
        text += line;
    }
    QTextLayout layout(text, font);
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(r.width());
        line.setPosition(QPointF(0, lines * caption.lineStep + caption.baseline - line.ascent()));
        ++lines;
    }
    layout.endLayout();
    const qreal height = lines * caption.lineStep;
    qreal top = r.top();
    if (alignment & Qt::AlignVCenter)
        top += (r.height() - height) / 2;
    else if (alignment & Qt::AlignBottom)
        top += r.height() - height;
    layout.draw(&painter, QPointF(r.left(), top));
}

// One ring of a raised edge: light along the top and left, dark along the
// bottom and right, the dark side owning the corners it shares.
void DrawEdgeRing(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

void DrawRaisedEdge(QPainter& p, const QRect& r)
{
    DrawEdgeRing(p, r, kEdgeLight, kEdgeDarkShadow);
    DrawEdgeRing(p, r.adjusted(1, 1, -1, -1), kEdgeHighlight, kEdgeShadow);
}

Qt::Alignment ToAlignment(TTextAlign h, TTextAlign v)
{
    Qt::Alignment a;
    a |= h == taNear ? Qt::AlignLeft : h == taFar ? Qt::AlignRight : Qt::AlignHCenter;
    a |= v == taNear ? Qt::AlignTop : v == taFar ? Qt::AlignBottom : Qt::AlignVCenter;
    return a;
}

// Every item, or those at the positions found (which may be stale by the
// time an owner paints inside a change it has not yet reported: a position
// past the end is skipped rather than read).
template <class Item, class Visit>
void ForEach(const std::vector<std::unique_ptr<Item>>& items, const std::vector<uint32_t>* found, Visit visit)
{
    if (!found) {
        for (const auto& item : items)
            visit(*item);
        return;
    }
    for (uint32_t i : *found)
        if (i < items.size())
            visit(*items[i]);
}

} // namespace

void CanvasPainter::Paint(QPainter& painter, const QRect& rect)
{
    painter.save();
    painter.fillRect(rect, ToQColor(m_chart.Color));
    painter.setRenderHint(QPainter::Antialiasing, false);

    const FcRect clip{rect.left(), rect.top(), rect.width(), rect.height()};
    const qreal lineWidth = m_forExport ? 1 : 0;

    const std::vector<uint32_t>* objects = nullptr;
    const std::vector<uint32_t>* connections = nullptr;
    if (m_keepIndex) {
        if (!m_index.Fits(m_chart))
            m_index.Build(m_chart);
        m_index.ObjectsIn(clip.top, clip.Bottom(), m_foundObjects);
        m_index.ConnectionsIn(clip.top, clip.Bottom(), m_foundConnections);
        objects = &m_foundObjects;
        connections = &m_foundConnections;
    }

    painter.setPen(QPen(Qt::black, lineWidth));
    ForEach(m_chart.Connections(), connections, [&](const FcConnection& c) {
        if (!AroundConnection(c).Intersects(clip))
            return;
        const FcPoint a = c.From();
        const FcPoint b = c.To();
        painter.drawLine(a.x, a.y, b.x, b.y);
    });

    const FcObject* selected = nullptr;
    ForEach(m_chart.Objects(), objects, [&](const FcObject& o) {
        if (o.ShapeKind() == skNone || !o.Rect().Intersects(clip))
            return;
        DrawObject(painter, o);
        if (o.Selected())
            selected = &o;
    });
    // The mark goes over everything so a neighbour never hides it.
    if (selected && !m_forExport)
        DrawSelectionMark(painter, *selected);
    painter.restore();
}

QRect CanvasPainter::DrawnBounds(const CanvasModel& chart)
{
    QRect bounds;
    for (const auto& o : chart.Objects()) {
        if (o->ShapeKind() != skNone && o->Width() > 0 && o->Height() > 0)
            bounds |= ToQRect(o->Rect());
    }
    for (const auto& c : chart.Connections()) {
        const FcPoint a = c->From();
        const FcPoint b = c->To();
        bounds |= QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
    }
    return bounds;
}

void CanvasPainter::DrawObject(QPainter& painter, const FcObject& o)
{
    const QRect r = ToQRect(o.Rect());
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const QColor fill = ToQColor(o.FillColor());

    if (o.ShapeKind() == skRoundRect) {
        painter.setPen(QPen(Qt::black, m_forExport ? 1 : 0));
        painter.setBrush(fill);
        // The corner ellipse is half the width by half the height.
        painter.drawRoundedRect(QRectF(r.left(), r.top(), r.width() - 1, r.height() - 1), r.width() / 4.0,
                                r.height() / 4.0, Qt::AbsoluteSize);
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.fillRect(r, fill);
        if (o.EdgeStyle() == kEdgeRaised && (o.BorderFlags() & kBorderRect) == kBorderRect)
            DrawRaisedEdge(painter, r);
    }

    if (!o.Text().empty()) {
        painter.setPen(ToQColor(o.Font().color));
        DrawCaption(painter, r, ToAlignment(o.HAlign(), o.VAlign()), FontFor(o.Font()), o.Text());
    }
}

void CanvasPainter::DrawSelectionMark(QPainter& painter, const FcObject& o)
{
    const QRect r = ToQRect(o.Rect());
    painter.setPen(QPen(kSelectionColor, 0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(-2, -2, 1, 1));
    const int half = kHandleSize / 2;
    const int xs[3] = {r.left(), r.left() + r.width() / 2, r.right()};
    const int ys[3] = {r.top(), r.top() + r.height() / 2, r.bottom()};
    for (int yi = 0; yi < 3; ++yi) {
        for (int xi = 0; xi < 3; ++xi) {
            if (xi == 1 && yi == 1)
                continue;
            const QRect handle(xs[xi] - half, ys[yi] - half, kHandleSize, kHandleSize);
            painter.fillRect(handle, kSelectionColor);
            painter.fillRect(handle.adjusted(1, 1, -1, -1), Qt::white);
        }
    }
}

const QFont& CanvasPainter::FontFor(const FcFont& font)
{
    const QString key = QStringLiteral("%1|%2|%3").arg(FromGbk(font.name)).arg(font.height).arg(font.bold ? 1 : 0);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end())
        return it.value();
    QFont f;
    QStringList families;
    if (!font.name.empty())
        families << FromGbk(font.name);
    families << SongFamilies();
    f.setFamilies(families);
    // A negative height is the character height; a positive one the cell
    // height, of which the character takes most.
    f.setPixelSize(std::max(1, font.height < 0 ? -font.height : font.height * 7 / 8));
    f.setBold(font.bold);
    return m_fonts.insert(key, f).value();
}

} // namespace talvex
