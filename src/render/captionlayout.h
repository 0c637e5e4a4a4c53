#pragma once

#include <QFont>
#include <QString>

#include <string_view>
#include <vector>

namespace talvex {

// A block's caption as it shows in its panel: wrapped at the panel's width
// (at word boundaries, or anywhere in a word longer than a line), as many
// lines as the panel's height holds, and the last line ending in "…" when the
// caption goes on beyond it. Only the start of the caption that can show is
// converted and laid out, so a caption of any length costs the same.
struct CaptionLayout {
    std::vector<QString> lines; // top to bottom
    bool elided = false;
    qreal lineStep = 0; // from one line's top to the next one's
    qreal baseline = 0; // from a line's top to its baseline
};

CaptionLayout LayOutCaption(std::string_view gbk, const QFont& font, int width, int height);

// The whole caption for a tooltip, in lines short enough to read; a caption
// too long for any tooltip ends in "…" after its first kToolTipCharacters.
constexpr int kToolTipCharacters = 2000;
QString CaptionToolTip(std::string_view gbk);

} // namespace talvex
