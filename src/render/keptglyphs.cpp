#include "render/keptglyphs.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace talvex {

void KeptGlyphs::Keep(const QTextDocument& document, int from, int to)
{
    for (QTextBlock block = document.findBlockByNumber(from); block.isValid() && block.blockNumber() < to;
         block = block.next()) {
        QTextLayout* layout = block.layout();
        if (layout && layout->lineCount() == 0 && m_lines.insert(block.blockNumber()).second)
            layout->setCacheEnabled(true);
    }
}

void KeptGlyphs::Release(const QTextDocument& document, int first, int shown)
{
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        if (*it >= first - shown && *it <= first + 2 * shown) {
            ++it;
            continue;
        }
        const QTextBlock block = document.findBlockByNumber(*it);
        it = m_lines.erase(it);
        QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
        if (!layout)
            continue;
        // A pass that makes no lines frees what the layout kept; the line
        // is laid out anew when it is shown again.
        layout->setCacheEnabled(false);
        layout->beginLayout();
        layout->endLayout();
    }
}

} // namespace talvex
