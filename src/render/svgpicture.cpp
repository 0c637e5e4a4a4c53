/*
 * An SVG paint device: SvgPicture hands QPainter an SvgPaintEngine, which turns each drawing call
 * into one SVG element with inline style and maps coordinates through the painter's current
 * transform itself. Output collects in a buffer that goes to the QIODevice whenever it reaches
 * kFlushBytes. begin writes the header with the size and title, end closes the svg element and
 * writes the rest, and a failed write is remembered and reported by WriteOk. Small helpers format
 * numbers, colours and font families and escape text for XML.
 */
#include "render/svgpicture.h"

#include "render/fonts.h"

#include <QBuffer>
#include <QIODevice>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>

#include <cmath>
#include <limits>

namespace talvex {

namespace {

// Output is collected up to this size and then handed to the device, so a
// picture of any length needs no more memory than this.
constexpr qsizetype kFlushBytes = 64 * 1024;
constexpr int kDpi = 96;

// Coordinates to two decimals, integers without any: a pixel picture never
// needs more, and the file stays small.
void AppendNumber(QByteArray& out, qreal value)
{
    // NaN or infinity would otherwise reach the file as text no SVG reader accepts.
    if (!std::isfinite(value))
        value = 0;
    // Rounds to hundredths: 2.5 stays 2.5 and is written "2.50" below, then trimmed to "2.5";
    // 3.999 becomes 4 and is written "4". The 1e15 limit keeps the integer cast in range.
    const qreal rounded = std::round(value * 100) / 100;
    if (rounded == std::trunc(rounded) && std::fabs(rounded) < 1e15) {
        out += QByteArray::number(static_cast<qint64>(rounded));
        return;
    }
    QByteArray text = QByteArray::number(rounded, 'f', 2);
    // The value is not whole here, so trimming zeros always leaves a non-zero decimal and never a
    // bare point.
    while (text.endsWith('0'))
        text.chop(1);
    out += text;
}

QByteArray Colour(const QColor& c)
{
    // Gives "#rrggbb" with no alpha; transparency goes in a separate opacity attribute.
    return QByteArray("#") + c.name(QColor::HexRgb).toLatin1().mid(1);
}

// The faces of a text run: the font's own, then every Chinese fallback face,
// then the generic family, as a CSS font-family list.
QByteArray FamilyList(const QFont& font)
{
    QStringList families = font.families();
    // A font with only a single family set still names it first.
    if (families.isEmpty() && !font.family().isEmpty())
        families << font.family();
    // The fallback faces are added after the font's own, each only once.
    for (const QString& song : SongFamilies()) {
        if (!families.contains(song))
            families << song;
    }
    QByteArray list;
    for (QString family : families) {
        // Quotes and backslashes are removed so a name cannot end the quoted CSS string or the XML
        // attribute around it.
        family.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
        if (family.isEmpty())
            continue;
        list += '\'' + SvgEscape(family) + "', ";
    }
    return list + "serif";
}

} // namespace

QByteArray SvgEscape(const QString& text)
{
    QByteArray out;
    // Three bytes per UTF-16 unit is the most UTF-8 needs for any of them.
    out.reserve(text.size() * 3);
    // Working in code points lets a surrogate pair be tested as one character against the ranges
    // below.
    const QList<uint> codes = text.toUcs4();
    for (const uint c : codes) {
        switch (c) {
        case '&':
            out += "&amp;";
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '"':
            out += "&quot;";
            continue;
        default:
            break;
        }
        // XML 1.0 holds tab, line feed, carriage return and everything from
        // the space up, except surrogates and the two non-characters.
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) ||
                             (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        // Characters XML cannot hold are dropped, not escaped.
        if (allowed)
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1).toUtf8();
    }
    return out;
}

// Writes each primitive as one SVG element with its style inline. It asks
// QPainter for untransformed coordinates (all features) and maps them itself.
class SvgPaintEngine : public QPaintEngine {
  public:
    // Claiming all features makes QPainter pass primitives and the transform through untouched
    // instead of emulating them, so m_transform does all mapping.
    SvgPaintEngine(QIODevice& out, QSize size, QString title)
        : QPaintEngine(QPaintEngine::AllFeatures), m_out(out), m_size(size), m_title(std::move(title))
    {
    }

    bool WriteOk() const { return !m_failed; }

    bool begin(QPaintDevice*) override
    {
        // Width, height and viewBox are the same, so one SVG unit is one canvas pixel.
        m_buffer += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<svg width=\"";
        AppendNumber(m_buffer, m_size.width());
        m_buffer += "\" height=\"";
        AppendNumber(m_buffer, m_size.height());
        m_buffer += "\" viewBox=\"0 0 ";
        AppendNumber(m_buffer, m_size.width());
        m_buffer += ' ';
        AppendNumber(m_buffer, m_size.height());
        m_buffer += "\" version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" "
                    "xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n<title>" +
                    SvgEscape(m_title) + "</title>\n";
        // Writes only if the header alone reached the flush size; otherwise it waits in the
        // buffer.
        Flush(false);
        return !m_failed;
    }

    bool end() override
    {
        m_buffer += "</svg>\n";
        Flush(true);
        return !m_failed;
    }

    void updateState(const QPaintEngineState& state) override
    {
        // Only the parts QPainter marks as changed are copied; the rest keep their earlier values.
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen)
            m_pen = state.pen();
        if (dirty & DirtyBrush)
            m_brush = state.brush();
        if (dirty & DirtyTransform)
            m_transform = state.transform();
        if (dirty & DirtyFont)
            m_font = state.font();
        if (dirty & DirtyHints)
            m_antialiased = state.renderHints().testFlag(QPainter::Antialiasing);
    }

    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            // Under rotation or shear a rectangle is no longer axis-aligned, so it goes out as a
            // path.
            if (m_transform.type() > QTransform::TxScale) {
                QPainterPath path;
                path.addRect(rects[i]);
                drawPath(path);
                continue;
            }
            m_buffer += "<rect";
            AppendBox(m_transform.mapRect(rects[i]));
            AppendStyle(true, true);
            m_buffer += "/>\n";
            Flush(false);
        }
    }

    void drawLines(const QLineF* lines, int count) override
    {
        // A line has only a stroke, so with no pen nothing would show.
        if (m_pen.style() == Qt::NoPen)
            return;
        // Aliased Qt lines cover the pixels their coordinates name; in SVG a
        // line runs along pixel edges, so it moves to the pixels' centres.
        const qreal shift = m_antialiased ? 0 : 0.5;
        for (int i = 0; i < count; ++i) {
            const QLineF line = m_transform.map(lines[i]);
            m_buffer += "<line x1=\"";
            AppendNumber(m_buffer, line.x1() + shift);
            m_buffer += "\" y1=\"";
            AppendNumber(m_buffer, line.y1() + shift);
            m_buffer += "\" x2=\"";
            AppendNumber(m_buffer, line.x2() + shift);
            m_buffer += "\" y2=\"";
            AppendNumber(m_buffer, line.y2() + shift);
            m_buffer += '"';
            AppendStyle(false, true);
            m_buffer += "/>\n";
            Flush(false);
        }
    }

    void drawPath(const QPainterPath& source) override
    {
        // The path is mapped first, so every coordinate written is already in device pixels.
        const QPainterPath path = m_transform.map(source);
        m_buffer += "<path d=\"";
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element& e = path.elementAt(i);
            switch (e.type) {
            case QPainterPath::MoveToElement:
                m_buffer += 'M';
                break;
            case QPainterPath::LineToElement:
                m_buffer += 'L';
                break;
            case QPainterPath::CurveToElement:
                m_buffer += 'C';
                break;
            // Control points follow their 'C' separated by spaces, giving "C x1 y1 x2 y2 x y".
            case QPainterPath::CurveToDataElement:
                m_buffer += ' ';
                break;
            }
            AppendNumber(m_buffer, e.x);
            m_buffer += ' ';
            AppendNumber(m_buffer, e.y);
        }
        m_buffer += '"';
        // SVG's default is nonzero, which matches Qt's winding fill, so only odd-even needs the
        // attribute.
        if (path.fillRule() == Qt::OddEvenFill)
            m_buffer += " fill-rule=\"evenodd\"";
        AppendStyle(true, true);
        m_buffer += "/>\n";
        Flush(false);
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (count <= 0)
            return;
        // Every mode but polyline fills; odd-even mode also sets the fill rule below.
        const bool filled = mode != PolylineMode;
        m_buffer += filled ? "<polygon points=\"" : "<polyline points=\"";
        for (int i = 0; i < count; ++i) {
            const QPointF p = m_transform.map(points[i]);
            if (i > 0)
                m_buffer += ' ';
            AppendNumber(m_buffer, p.x());
            m_buffer += ',';
            AppendNumber(m_buffer, p.y());
        }
        m_buffer += '"';
        if (mode == OddEvenMode)
            m_buffer += " fill-rule=\"evenodd\"";
        AppendStyle(filled, true);
        m_buffer += "/>\n";
        Flush(false);
    }

    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override
    {
        // Pixmaps are written the same way as images, as embedded PNG.
        drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
    }

    void drawImage(const QRectF& target, const QImage& image, const QRectF& source, Qt::ImageConversionFlags) override
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Only the source part is encoded; if encoding fails, the element is left out.
        if (!image.copy(source.toAlignedRect()).save(&buffer, "PNG"))
            return;
        m_buffer += "<image";
        AppendBox(m_transform.mapRect(target));
        // No aspect ratio is kept, so the image stretches to its box as QPainter stretches it.
        m_buffer += " preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64,";
        m_buffer += png.toBase64();
        m_buffer += "\"/>\n";
        Flush(false);
    }

    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        const QByteArray text = SvgEscape(item.text());
        // Text left empty once unwritable characters are dropped produces no element.
        if (text.isEmpty() || m_pen.style() == Qt::NoPen)
            return;
        const QFont font = item.font();
        // For a uniform scale s the determinant is s squared, so this recovers s: at scale 2 a 12
        // px font is written at 24.
        const qreal scale = std::sqrt(std::fabs(m_transform.determinant()));
        // Point sizes convert at 96 dpi: 9 pt becomes 12 px.
        const qreal size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * kDpi / 72;
        const QPointF p = m_transform.map(at);
        m_buffer += "<text x=\"";
        AppendNumber(m_buffer, p.x());
        m_buffer += "\" y=\"";
        AppendNumber(m_buffer, p.y());
        m_buffer += "\" font-family=\"" + FamilyList(font) + "\" font-size=\"";
        AppendNumber(m_buffer, size * scale);
        m_buffer += '"';
        // DemiBold and heavier weights all become bold.
        if (font.weight() >= QFont::DemiBold)
            m_buffer += " font-weight=\"bold\"";
        if (font.italic())
            m_buffer += " font-style=\"italic\"";
        // A face other than the canvas's keeps the run's width, so captions
        // stay inside their panels.
        if (item.width() > 0) {
            m_buffer += " textLength=\"";
            AppendNumber(m_buffer, item.width() * scale);
            m_buffer += "\" lengthAdjust=\"spacingAndGlyphs\"";
        }
        // Text is filled with the pen's colour, the colour QPainter draws text in.
        m_buffer += " fill=\"" + Colour(m_pen.color()) + '"';
        AppendOpacity("fill-opacity", m_pen.color());
        m_buffer += " xml:space=\"preserve\">" + text + "</text>\n";
        Flush(false);
    }

    Type type() const override { return QPaintEngine::User; }

  private:
    void AppendOpacity(const char* name, const QColor& colour)
    {
        // Opaque colours get no opacity attribute; alpha 128 is written as 0.5.
        if (colour.alpha() == 255)
            return;
        m_buffer += QByteArray(" ") + name + "=\"";
        AppendNumber(m_buffer, colour.alphaF());
        m_buffer += '"';
    }

    // The position and size of an element, as its x, y, width and height.
    void AppendBox(const QRectF& r)
    {
        m_buffer += " x=\"";
        AppendNumber(m_buffer, r.x());
        m_buffer += "\" y=\"";
        AppendNumber(m_buffer, r.y());
        m_buffer += "\" width=\"";
        AppendNumber(m_buffer, r.width());
        m_buffer += "\" height=\"";
        AppendNumber(m_buffer, r.height());
        m_buffer += '"';
    }

    void AppendStyle(bool fill, bool stroke)
    {
        // Fill is written only when the element may fill and the brush draws; otherwise it is
        // explicitly none.
        if (fill && m_brush.style() != Qt::NoBrush) {
            m_buffer += " fill=\"" + Colour(m_brush.color()) + '"';
            AppendOpacity("fill-opacity", m_brush.color());
        } else {
            m_buffer += " fill=\"none\"";
        }
        if (stroke && m_pen.style() != Qt::NoPen && m_pen.brush().style() != Qt::NoBrush) {
            // A cosmetic pen's width is in device pixels already; others scale with the transform.
            const qreal scale = m_pen.isCosmetic() ? 1 : std::sqrt(std::fabs(m_transform.determinant()));
            // A zero-width pen is written as width 1.
            const qreal width = m_pen.widthF() > 0 ? m_pen.widthF() * scale : 1;
            m_buffer += " stroke=\"" + Colour(m_pen.color()) + "\" stroke-width=\"";
            AppendNumber(m_buffer, width);
            m_buffer += '"';
            AppendOpacity("stroke-opacity", m_pen.color());
            // Only dash and dot lines get a pattern; every other pen style is written solid.
            if (m_pen.style() == Qt::DashLine)
                m_buffer += " stroke-dasharray=\"4 2\"";
            else if (m_pen.style() == Qt::DotLine)
                m_buffer += " stroke-dasharray=\"1 2\"";
        }
        // Without antialiasing, readers are asked to keep edges on whole pixels.
        if (!m_antialiased)
            m_buffer += " shape-rendering=\"crispEdges\"";
    }

    // Hands the collected output to the device once there is enough of it
    // (or always, at the end); after one failed write nothing more is tried.
    void Flush(bool always)
    {
        if (!always && m_buffer.size() < kFlushBytes)
            return;
        // After a failure writes stop, but the buffer is still cleared so memory stays bounded.
        if (!m_failed && m_out.write(m_buffer) != m_buffer.size())
            m_failed = true;
        m_buffer.clear();
    }

    QIODevice& m_out;
    QSize m_size;
    QString m_title;
    QByteArray m_buffer;
    bool m_failed = false;
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
    QTransform m_transform;
    bool m_antialiased = false;
};

// The engine holds the output device; m_size answers the size metrics.
SvgPicture::SvgPicture(QIODevice& out, QSize size, QString title)
    : m_engine(std::make_unique<SvgPaintEngine>(out, size, std::move(title))), m_size(size)
{
}

SvgPicture::~SvgPicture() = default;

// The same engine is returned for every painter.
QPaintEngine* SvgPicture::paintEngine() const
{
    return m_engine.get();
}

bool SvgPicture::WriteOk() const
{
    return m_engine->WriteOk();
}

int SvgPicture::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // Millimetres follow from 96 dpi: 960 pixels are 254 mm.
        return qRound(m_size.width() * 25.4 / kDpi);
    case PdmHeightMM:
        return qRound(m_size.height() * 25.4 / kDpi);
    case PdmNumColors:
        return std::numeric_limits<int>::max();
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return kDpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    }
    // Metrics not listed above take the base class's answer.
    return QPaintDevice::metric(metric);
}

} // namespace talvex
