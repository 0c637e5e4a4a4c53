#pragma once

#include "text/xmltext.h"

#include <optional>
#include <string_view>

namespace talvex {

// Reads a text in exactly the form WriteXmlText writes (the declaration line,
// two blanks of indent per level, CR LF after every line) in one pass, without
// the general reader's document in between. Project files and node texts the
// program wrote itself are in that form, so reading them again costs little.
// Gives nothing for any other text, including texts the general reader would
// accept or refuse: the caller then reads it the general way. Whatever it gives
// is exactly what ReadXmlText gives for the same text.
std::optional<XmlElement> ReadCanonicalXmlText(std::string_view bytes);

} // namespace talvex
