#pragma once

// A large flowchart with every block kind in turn and typical parameters,
// shared by the generator and project benchmarks.

#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "diagram/flowlist.h"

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

inline void FillFlowchart(FlowList& flowchart, int blocks)
{
    flowchart.ClearFlowchart();
    flowchart.BuildNewFlowchart();
    const std::vector<const BlockInfo*> kinds = SampleKinds();
    for (int i = 0; i < blocks; ++i) {
        const BlockInfo& kind = *kinds[static_cast<size_t>(i) % kinds.size()];
        flowchart.AppendBlock(kind.item);
        flowchart.SetNodeText(flowchart.LastAppendedObject, FormatCtrlNode(SampleNode(kind, i)));
    }
    flowchart.RelayoutFlowchart();
}

} // namespace talvex::bench
