#include "sim/ui/topline.h"

#include "render/keptglyphs.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <cstdlib>

namespace talvex {

void ScrollToTopLine(QPlainTextEdit& view, QWidget& gutter, KeptGlyphs& kept, QTimer& release, int first, int top,
                     int shown)
{
    QWidget* viewport = view.viewport();
    if (std::abs(top - first) < shown || !viewport->updatesEnabled()) {
        view.verticalScrollBar()->setValue(top);
        return;
    }
    kept.Keep(*view.document(), top, top + shown + 1);
    release.start();
    // With the view's updates off, the text edit takes the new top line as
    // it is.
    viewport->setUpdatesEnabled(false);
    JumpScrollBar(*view.verticalScrollBar(), top);
    viewport->setUpdatesEnabled(true);
    viewport->update();
    gutter.update();
}

void JumpScrollBar(QScrollBar& bar, int value)
{
    // Held already by a jump a moment ago: its timer paints the bar.
    if (!bar.updatesEnabled() || !bar.isVisible()) {
        bar.setValue(value);
        return;
    }
    bar.setUpdatesEnabled(false);
    bar.setValue(value);
    QTimer::singleShot(kAfterJumpMs, &bar, [&bar] { bar.setUpdatesEnabled(true); });
}

void LayOutTopLine(QPlainTextEdit& view, KeptGlyphs& kept, int top, int shown)
{
    QTextDocument& document = *view.document();
    kept.Keep(document, top, top + shown + 1);
    // A plain text layout lays out a line on its own when asked its size.
    QAbstractTextDocumentLayout& layout = *document.documentLayout();
    for (QTextBlock block = document.findBlockByNumber(top); block.isValid() && block.blockNumber() <= top + shown;
         block = block.next())
        layout.blockBoundingRect(block);
}

} // namespace talvex
