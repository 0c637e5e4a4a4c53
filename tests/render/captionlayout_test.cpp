#include "catalog/catalog.h"
#include "diagram/canvas.h"
#include "diagram/flowlist.h"
#include "render/canvaspainter.h"
#include "render/captionlayout.h"
#include "render/fonts.h"
#include "text/gbk.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "platform.h"

#include <gtest/gtest.h>

namespace talvex {
namespace {

const QChar kEllipsis(0x2026);

QFont PanelFont()
{
    return SongFont(16, true);
}

// Wrapped as before while the caption fits, then cut to the lines the panel
// holds, the last one ending in "…"; every line within the panel's width.
TEST(CaptionLayoutTest, WrapsThenElidesInsideThePanel)
{
    if (testing::RunningUnderWine())
        GTEST_SKIP() << "the line counts are those of a Song face, which Wine lacks";
    const QFont font = PanelFont();
    const QFontMetricsF metrics(font);
    const struct {
        const char* name;
        std::string caption; // GBK
        int height;
        size_t lines;
        bool elided;
    } cases[] = {
        {"short", Gbk(u8"直行"), 32, 1, false},
        {"two lines", Gbk(u8"表达式:a=a+1"), 40, 2, false},
        {"long expression", Gbk(u8"表达式:") + "a=a+1+b*c-d/e+f+g+h+i+j+k+l+m+n", 40, 2, true},
        {"one long word", Gbk(u8"表达式:") + std::string(5000, 'x'), 40, 2, true},
        {"Chinese", Gbk(u8"语音: 前方有障碍物请注意安全小心慢行谢谢合作"), 40, 2, true},
        {"low panel", Gbk(u8"表达式:") + std::string(300, 'y'), 10, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptionLayout layout = LayOutCaption(c.caption, font, 90, c.height);
        ASSERT_EQ(layout.lines.size(), c.lines);
        EXPECT_EQ(layout.elided, c.elided);
        EXPECT_EQ(layout.lines.back().endsWith(kEllipsis), c.elided);
        for (const QString& line : layout.lines)
            EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), 90.5) << line.toStdString();
        if (c.lines > 1) {
            EXPECT_LE(layout.lines.size() * layout.lineStep, c.height);
        }
        if (!c.elided) {
            QString whole;
            for (const QString& line : layout.lines)
                whole += line;
            EXPECT_EQ(whole, FromGbk(c.caption));
        }
    }
}

// The fault as pupils saw it: a long expression ran white over the lines
// above and below its panel. Nothing of the caption may show outside.
TEST(CaptionLayoutTest, NoCaptionPixelOutsideItsPanel)
{
    CanvasModel canvas;
    FlowList flowchart(canvas);
    flowchart.BuildNewFlowchart();
    canvas.Color = Rgb{60, 60, 60}; // white text shows against it
    flowchart.AppendBlock(bkBiaoDaShi - kBlockKindBase);
    FcObject* block = flowchart.LastAppendedObject;
    block->SetText(Gbk(u8"表达式:") + "a=a+1+b*c-d/e+f+g+h+i+j+k+l+m+n+o+p+q+r+s+t+u+v+w");
    flowchart.SetBlockHeight(block, 40);
    flowchart.RelayoutFlowchart();

    canvas.ClearSelection(); // the selection mark has white handles
    const QRect bounds = CanvasPainter::DrawnBounds(canvas);
    QImage image(bounds.size(), QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.translate(-bounds.topLeft());
        CanvasPainter(canvas).Paint(painter, bounds);
    }
    const QRect panel(block->Left(), block->Top(), block->Width(), block->Height());
    int spilled = 0;
    // The rows between the panel and the spot markers above and below it.
    for (int y = panel.top() - 8; y <= panel.bottom() + 8; ++y) {
        for (int x = panel.left(); x <= panel.right(); ++x) {
            if (panel.contains(x, y) || !bounds.contains(x, y))
                continue;
            const QColor c = image.pixelColor(x - bounds.left(), y - bounds.top());
            spilled += c.red() > 200 && c.green() > 200 && c.blue() > 200 ? 1 : 0;
        }
    }
    EXPECT_EQ(spilled, 0);
}

TEST(CaptionLayoutTest, ToolTipHoldsTheWholeCaptionInReadableLines)
{
    const std::string caption = Gbk(u8"表达式:") + std::string(150, 'z');
    QString tip = CaptionToolTip(caption);
    for (const QString& line : tip.split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 60);
    EXPECT_EQ(tip.remove(QLatin1Char('\n')), FromGbk(caption));

    const QString huge = CaptionToolTip(std::string(1 << 20, 'q'));
    EXPECT_TRUE(huge.endsWith(kEllipsis));
    EXPECT_LT(huge.size(), kToolTipCharacters + kToolTipCharacters / 50);
}

} // namespace
} // namespace talvex
