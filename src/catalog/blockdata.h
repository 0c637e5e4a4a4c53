#pragma once

#include <cstdint>
#include <string>

namespace talvex {

// What a block is, apart from how it is drawn: its kind and its parameters as
// the canonical node text, byte for byte. The clipboard, the importer and the
// document's edits all pass blocks in this one form.
struct BlockData {
    int32_t kindCode = 0;
    std::string nodeText; // GBK
    friend bool operator==(const BlockData& a, const BlockData& b)
    {
        return a.kindCode == b.kindCode && a.nodeText == b.nodeText;
    }
    friend bool operator!=(const BlockData& a, const BlockData& b) { return !(a == b); }
};

} // namespace talvex
