#include "render/captionlayout.h"

#include "text/gbk.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace talvex {

namespace {

const QChar kEllipsis(0x2026);
constexpr int kToolTipLine = 60;

// The first characters of a GBK text (one or two bytes each) and whether the
// text goes on after them. A cut may split a two-byte character; the split
// one is dropped.
QString TextStart(std::string_view gbk, qsizetype characters, bool& cut)
{
    const size_t bytes = static_cast<size_t>(characters) * 2;
    cut = gbk.size() > bytes;
    QString text = FromGbk(cut ? gbk.substr(0, bytes) : gbk);
    if (cut && !text.isEmpty())
        text.chop(1);
    if (text.size() > characters) {
        text.truncate(characters);
        cut = true;
    }
    if (cut && !text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

} // namespace

CaptionLayout LayOutCaption(std::string_view gbk, const QFont& font, int width, int height)
{
    CaptionLayout result;
    const QFontMetricsF metrics(font);
    // Lines one pixel further apart than the font's height: the fallback
    // faces' own line spacing (about 23 pixels at 16) would push a second
    // line over the bevel of a 40-pixel panel.
    result.lineStep = std::min(metrics.height(), static_cast<qreal>(font.pixelSize() + 1));
    // Each line's baseline sits in its step as it would in the font's own box.
    result.baseline = result.lineStep * metrics.ascent() / (metrics.ascent() + metrics.descent());
    width = std::max(width, 1);
    const int maxLines = std::max(1, static_cast<int>(height / result.lineStep));

    // No printing character is narrower than a pixel, so a line holds at most
    // width characters; one line more than can show decides where the last
    // shown one breaks.
    const qsizetype budget = static_cast<qsizetype>(maxLines + 1) * (width + 1);
    bool cut = false;
    const QString text = TextStart(gbk, budget, cut);

    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qsizetype lastStart = 0;
    qsizetype shownEnd = 0;
    for (int n = 0; n < maxLines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lastStart = line.textStart();
        shownEnd = line.textStart() + line.textLength();
        result.lines.push_back(text.mid(lastStart, line.textLength()));
    }
    layout.endLayout();

    result.elided = cut || !text.mid(shownEnd).trimmed().isEmpty();
    if (result.elided && !result.lines.empty()) {
        const QString rest = text.mid(lastStart);
        QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
        // A cut may leave the rest short enough to fit; it still goes on.
        if (shown == rest)
            shown = metrics.elidedText(rest + kEllipsis, Qt::ElideRight, width);
        result.lines.back() = shown;
    }
    return result;
}

QString CaptionToolTip(std::string_view gbk)
{
    bool cut = false;
    const QString text = TextStart(gbk, kToolTipCharacters, cut);
    QString shown;
    shown.reserve(text.size() + text.size() / kToolTipLine + 2);
    int column = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('\n')) {
            shown += c;
            column = 0;
            continue;
        }
        if (column >= kToolTipLine && !c.isLowSurrogate()) {
            shown += QLatin1Char('\n');
            column = 0;
        }
        shown += c;
        ++column;
    }
    if (cut)
        shown += kEllipsis;
    return shown;
}

} // namespace talvex
