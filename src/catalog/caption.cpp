/*
 * Works out a block's caption from the caption rule of its catalog row. BlockCaption reads the
 * shown value through the row's value source, then hands it to BlockCaptionRule, which turns it
 * into a caption and a height.
 */
#include "catalog/caption.h"

#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "text/gbk.h"

namespace talvex {

// The phrase list is ignored, and the parameter's stored text is unescaped.
std::string UnescapedValue(const XmlElement& node, const char* param, const PhraseText&)
{
    return UnescapeValueText(TextParam(node, param));
}

std::string PhraseValue(const XmlElement& node, const char* param, const PhraseText& phraseText)
{
    // The stored integer is a phrase number, which the caller's phraseText names.
    return phraseText(IntParam(node, param));
}

CaptionChange BlockCaptionRule(int32_t kindCode, std::string_view shownValue)
{
    const BlockInfo* kind = FindBlockKind(kindCode);
    // Unknown codes and rows without a prefix report no change.
    if (!kind || !kind->captionRule.prefix)
        return {};
    CaptionChange change;
    if (shownValue.empty()) {
        if (kind->captionRule.emptyKeeps)
            return {};
        change.changes = true;
        change.caption = kind->caption;
        change.height = 32;
        return change;
    }
    change.changes = true;
    // The UTF-8 prefix is converted to GBK and the shown value is appended as given. For the
    // expression row with "a=1", this gives "表达式:a=1" at height 40.
    change.caption = Gbk(kind->captionRule.prefix) + std::string(shownValue);
    change.height = 40;
    return change;
}

CaptionChange BlockCaption(int32_t kindCode, const XmlElement& node, const PhraseText& phraseText)
{
    const BlockInfo* kind = FindBlockKind(kindCode);
    // Checked again here so that the value source, which is null in rows without a rule, is never
    // called.
    if (!kind || !kind->captionRule.prefix)
        return {};
    return BlockCaptionRule(kindCode, kind->captionRule.value(node, kind->captionRule.param, phraseText));
}

} // namespace talvex
