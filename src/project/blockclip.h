#pragma once

#include "catalog/blockdata.h"
#include "text/status.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace talvex {

// The clipboard format of our own that carries a block, its kind and node
// text exactly as the document holds them.
inline constexpr const char* kClipBlockMimeType = "application/x-talvex-block";

std::string EncodeClipBlock(const BlockData& block);
// The block, or the message the user sees when the clipboard holds something
// another program or editor version put there that is not a block we can insert.
Result<BlockData> DecodeClipBlock(std::string_view bytes);

} // namespace talvex
