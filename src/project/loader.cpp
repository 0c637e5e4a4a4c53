#include "project/loader.h"

#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "diagram/canvas.h"
#include "diagram/flowlist.h"
#include "project/projectfile.h"
#include "text/gbk.h"

namespace talvex {

namespace {

bool IsLoadableType(int32_t type)
{
    const BlockInfo* kind = FindPaletteItem(type);
    return kind && kind->isBlock;
}

// The node of a record that makes a block: its first child, provided that is
// an element with a block "type". A first child that is a comment, a
// processing instruction or text carries no "type", so the record is skipped.
const CtrlNode* BlockNode(const XmlElement& record)
{
    if (record.children.empty() || record.leadsWithNonElement)
        return nullptr;
    const CtrlNode& node = record.children.front();
    return IsLoadableType(NodeType(node)) ? &node : nullptr;
}

// Whether the node, written out again (WriteXmlText: double quotes around
// attribute values, values as they are, nothing escaped), reads back as
// itself. Values the reader gave are already trimmed and their blanks
// merged, and names are whatever it accepted, so only two things can go
// wrong: a double quote in an attribute value, which the reader took from
// single quotes, ends the value early; a "<" in a value, which the reader
// took from a CDATA section, starts a tag. Decided on the parsed node, so a
// file's records are parsed once.
bool NodeReadsBack(const XmlElement& node)
{
    for (const auto& attribute : node.attributes)
        if (attribute.second.find('"') != std::string::npos)
            return false;
    if (node.children.empty())
        return node.text.find('<') == std::string::npos;
    for (const XmlElement& child : node.children)
        if (!NodeReadsBack(child))
            return false;
    return true;
}

} // namespace

CaptionChange LoadedCaption(int32_t kindCode, const CtrlNode& node, const std::vector<std::string>& voicePhrases)
{
    return BlockCaption(kindCode, node,
                        [&voicePhrases](int32_t index) { return VoicePhraseText(index, voicePhrases); });
}

std::string VoicePhraseText(int32_t index, const std::vector<std::string>& voicePhrases)
{
    if (index >= 0 && static_cast<size_t>(index) < voicePhrases.size())
        return voicePhrases[static_cast<size_t>(index)];
    return std::to_string(index);
}

namespace {

// The message for the record at that place among the root's children,
// counting from 1, whose block node would not read back once written.
Status UnreadableRecord(size_t number)
{
    return Status::Failure(Gbk(u8"无法打开此文件: 第") + std::to_string(number) +
                           Gbk(u8"条记录的参数保存后无法再读出 (例如CDATA段中的\"<\", 或单引号属性值中的双引号)。"));
}

} // namespace

Status EveryRecordReadsBack(const XmlElement& root)
{
    size_t number = 0;
    for (const XmlElement& record : root.children) {
        ++number;
        const CtrlNode* node = BlockNode(record);
        if (!node || NodeReadsBack(*node))
            continue;
        return UnreadableRecord(number);
    }
    return Status();
}

std::vector<ProjectBlock> ProjectBlocks(const XmlElement& root)
{
    std::vector<ProjectBlock> blocks;
    blocks.reserve(root.children.size());
    for (const XmlElement& record : root.children) {
        if (const CtrlNode* node = BlockNode(record))
            blocks.push_back({{kBlockKindBase + NodeType(*node), FormatCtrlNode(*node)}, node});
    }
    return blocks;
}

namespace {

// The document with a record for each block node of root, put there by place.
template <typename Root, typename Place> XmlElement BlockRecords(Root& root, Place place)
{
    XmlElement document;
    document.name = "TALVEX";
    document.children.reserve(root.children.size());
    for (auto& record : root.children) {
        if (BlockNode(record)) {
            XmlElement& copy = document.children.emplace_back();
            copy.name = "record";
            place(copy.children, record.children.front());
        }
    }
    return document;
}

} // namespace

XmlElement BlocksDocument(const XmlElement& root)
{
    return BlockRecords(root, [](std::vector<XmlElement>& to, const XmlElement& node) { to.push_back(node); });
}

XmlElement BlocksDocument(XmlElement&& root)
{
    return BlockRecords(root, [](std::vector<XmlElement>& to, XmlElement& node) { to.push_back(std::move(node)); });
}

void RebuildFlowchart(FlowList& flowchart, const XmlElement& root, const std::vector<std::string>& voicePhrases)
{
    std::vector<ProjectBlock> blocks = ProjectBlocks(root);
    flowchart.ClearFlowchart();
    CanvasModel& canvas = flowchart.Canvas();
    canvas.BeginCanvasUpdate();
    flowchart.BuildNewFlowchart();

    const PhraseText phraseText = [&voicePhrases](int32_t index) { return VoicePhraseText(index, voicePhrases); };
    for (ProjectBlock& block : blocks) {
        FcObject* object = flowchart.AppendBlock(block.data.kindCode - kBlockKindBase, std::move(block.data.nodeText));
        if (!object)
            continue;

        const CaptionChange change = BlockCaption(block.data.kindCode, *block.node, phraseText);
        if (change.changes) {
            flowchart.SetBlockHeight(object, change.height);
            object->SetText(change.caption);
        }
    }

    flowchart.RelayoutFlowchart();
    canvas.EndCanvasUpdate();
}

Result<OpenedProject> ReadProjectToOpen(const QString& fileName, const std::vector<std::string>& voicePhrases)
{
    Result<XmlRecords> records = ReadProjectRecords(fileName);
    if (!records)
        return records.GetStatus();
    std::vector<LoadedBlock> blocks;
    blocks.reserve(records->Count());
    SavedProject::Builder saved(records->Count(), records->TextSize());
    const PhraseText phraseText = [&voicePhrases](int32_t index) { return VoicePhraseText(index, voicePhrases); };
    XmlElement record;
    for (size_t number = 1; records->Next(record); ++number) {
        const CtrlNode* node = BlockNode(record);
        if (!node)
            continue;
        if (!NodeReadsBack(*node))
            return UnreadableRecord(number);
        const int32_t kindCode = kBlockKindBase + NodeType(*node);
        blocks.push_back({{kindCode, std::string(saved.Add(*node))}, BlockCaption(kindCode, *node, phraseText)});
    }
    return OpenedProject{std::move(blocks), std::move(saved).Finish()};
}

void RebuildFlowchart(FlowList& flowchart, std::vector<LoadedBlock> blocks)
{
    flowchart.ClearFlowchart();
    CanvasModel& canvas = flowchart.Canvas();
    canvas.BeginCanvasUpdate();
    flowchart.BuildNewFlowchart();
    for (LoadedBlock& block : blocks) {
        FcObject* object = flowchart.AppendBlock(block.data.kindCode - kBlockKindBase, std::move(block.data.nodeText));
        if (object && block.caption.changes) {
            flowchart.SetBlockHeight(object, block.caption.height);
            object->SetText(block.caption.caption);
        }
    }
    flowchart.RelayoutFlowchart();
    canvas.EndCanvasUpdate();
}

Status LoadProjectInto(FlowList& flowchart, const QString& fileName, const std::vector<std::string>& voicePhrases)
{
    Result<XmlElement> document = ReadProjectFile(fileName);
    if (!document)
        return document.GetStatus();
    RebuildFlowchart(flowchart, *document, voicePhrases);
    return Status();
}

} // namespace talvex
