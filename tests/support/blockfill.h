#pragma once

// Flowcharts for tests, filled through the document's one loading door.

#include "catalog/blockdata.h"
#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "diagram/flowlist.h"
#include "project/document.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace talvex::testing {

// The block appending palette item gives: its kind, with the kind's default
// node where the kind has one.
inline BlockData PaletteBlock(int item)
{
    const BlockInfo* info = FindPaletteItem(item);
    if (!info)
        return {};
    return {info->code, info->hasDefaultNode ? DefaultCtrlNode(info->code) : std::string()};
}

// A block of palette item with exactly this node text.
inline BlockData PaletteBlock(int item, std::string nodeText)
{
    const BlockInfo* info = FindPaletteItem(item);
    return {info ? info->code : 0, std::move(nodeText)};
}

inline std::vector<BlockData> PaletteBlocks(std::initializer_list<int> items)
{
    std::vector<BlockData> blocks;
    for (int item : items)
        blocks.push_back(PaletteBlock(item));
    return blocks;
}

// The same by kind code.
inline std::vector<BlockData> KindBlocks(std::initializer_list<int32_t> kindCodes)
{
    std::vector<BlockData> blocks;
    for (int32_t code : kindCodes)
        blocks.push_back(PaletteBlock(code - kBlockKindBase));
    return blocks;
}

// The document's blocks, in column order.
inline std::vector<BlockData> BlocksOf(const Document& document)
{
    std::vector<BlockData> blocks;
    for (const Block* block : document.Flows().Blocks())
        blocks.push_back(block->data);
    return blocks;
}

// The panel object that shows the block with this id, or nullptr once the
// block has gone.
inline FcObject* PanelOf(const Document& document, BlockId id)
{
    const Block* block = document.Flows().FindBlock(id);
    return block ? document.Canvas().Find(block->panel) : nullptr;
}

// Loads the document afresh with its own blocks and this one after them, for
// tests that build their column a block at a time. With voicePhrases, every
// block gets the caption loading gives its node. The new block's id.
inline BlockId LoadWithBlockAppended(Document& document, BlockData block,
                                     const std::vector<std::string>* voicePhrases = nullptr)
{
    std::vector<BlockData> blocks = BlocksOf(document);
    blocks.push_back(std::move(block));
    if (voicePhrases)
        document.LoadBlocks(blocks, *voicePhrases);
    else
        document.LoadBlocks(blocks);
    const std::vector<const Block*> loaded = document.Flows().Blocks();
    return loaded.empty() ? kNoBlock : loaded.back()->id;
}

} // namespace talvex::testing
