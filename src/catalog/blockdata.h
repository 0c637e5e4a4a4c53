#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talvex {

// A block's kind and node text borrowed from whatever holds them, for readers
// that go through every block of a file without copying a text (the
// generator). Valid only while the holder keeps them.
struct BlockRef {
    int32_t kindCode = 0;
    std::string_view nodeText; // GBK
};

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
    // Lends the block to a reader of BlockRef.
    operator BlockRef() const { return {kindCode, nodeText}; }
};

} // namespace talvex
