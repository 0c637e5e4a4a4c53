#pragma once

// A large flowchart with every block kind in turn and typical parameters,
// shared by the benchmarks.

#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "diagram/flowlist.h"
#include "project/document.h"

#include <string>
#include <vector>

namespace talvex::bench {

// The block kinds in catalog order.
inline std::vector<const BlockInfo*> SampleKinds()
{
    std::vector<const BlockInfo*> kinds;
    for (const BlockInfo& info : BlockCatalog())
        if (info.isBlock)
            kinds.push_back(&info);
    return kinds;
}

// The i-th block's node: kind's parameters with typical values that vary with i.
inline CtrlNode SampleNode(const BlockInfo& kind, int i)
{
    CtrlNode node = NewCtrlNode(kind.item);
    for (const ParamSpec& param : kind.params) {
        if (param.cls == ParamClass::Integer)
            AddIntParam(node, param.name, (param.defaultValue + i) % 8);
        else if (param.cls == ParamClass::Flag)
            AddFlagParam(node, param.name, i % 2 == 0);
        else
            AddTextParam(node, param.name, EscapeValueText("a<" + std::to_string(i)));
    }
    return node;
}

// The sample column: every kind in turn, the i-th block with SampleNode(kind, i).
inline std::vector<BlockData> SampleBlocks(int blocks)
{
    const std::vector<const BlockInfo*> kinds = SampleKinds();
    std::vector<BlockData> column;
    column.reserve(static_cast<size_t>(blocks));
    for (int i = 0; i < blocks; ++i) {
        const BlockInfo& kind = *kinds[static_cast<size_t>(i) % kinds.size()];
        column.push_back({kind.code, FormatCtrlNode(SampleNode(kind, i))});
    }
    return column;
}

// A bare FlowList filled with the sample column, as the loader appends.
inline void FillFlowchart(FlowList& flowchart, int blocks)
{
    flowchart.ClearFlowchart();
    flowchart.BuildNewFlowchart();
    for (BlockData& block : SampleBlocks(blocks))
        flowchart.AppendBlock(block.kindCode - kBlockKindBase, std::move(block.nodeText));
    flowchart.RelayoutFlowchart();
}

// A document loaded with the sample column.
inline void FillFlowchart(Document& document, int blocks)
{
    document.LoadBlocks(SampleBlocks(blocks));
}

} // namespace talvex::bench
