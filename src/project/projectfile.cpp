#include "project/projectfile.h"

#include "catalog/ctrlnode.h"
#include "diagram/flowlist.h"
#include "project/filebytes.h"
#include "project/loader.h"
#include "text/gbk.h"

namespace talvex {

Status BuildProjectDocument(const std::vector<std::string_view>& nodeTexts, XmlElement& target)
{
    XmlElement root;
    root.name = "TALVEX";
    root.children.reserve(nodeTexts.size());
    for (std::string_view text : nodeTexts) {
        Result<XmlElement> node = ParseCtrlNode(text);
        if (!node)
            return node.GetStatus();
        XmlElement record;
        record.name = "record";
        record.children.push_back(std::move(*node));
        root.children.push_back(std::move(record));
    }
    target = std::move(root);
    return Status();
}

Status BuildProjectDocument(const FlowList& flowchart, XmlElement& target)
{
    std::vector<std::string_view> texts;
    for (const Block* block : flowchart.Blocks())
        texts.push_back(block->data.nodeText);
    return BuildProjectDocument(texts, target);
}

std::string SerialiseProject(const ProjectDocument& document)
{
    return document ? WriteXmlText(*document) : XmlDeclarationLine();
}

namespace {

// Whether the writer gives both the same lines: it writes an element's name,
// its attributes and either its children or, when it has none, its value.
bool WrittenAlike(const XmlElement& a, const XmlElement& b)
{
    if (a.name != b.name || a.attributes != b.attributes || a.children.size() != b.children.size())
        return false;
    if (a.children.empty())
        return a.text == b.text;
    for (size_t i = 0; i < a.children.size(); ++i)
        if (!WrittenAlike(a.children[i], b.children[i]))
            return false;
    return true;
}

} // namespace

bool SameProjectText(const ProjectDocument& a, const ProjectDocument& b)
{
    if (a.has_value() == b.has_value() && (!a || WrittenAlike(*a, *b)))
        return true;
    // The writer escapes nothing, so unlike documents may still be written alike.
    return SerialiseProject(a) == SerialiseProject(b);
}

Result<XmlElement> ReadProjectFile(const QString& fileName)
{
    Result<std::string> bytes = ReadWholeFile(fileName);
    if (!bytes)
        return bytes.GetStatus();
    Result<XmlElement> document = ReadXmlText(*bytes);
    if (!document)
        return document;
    if (Status readable = EveryRecordReadsBack(*document); !readable)
        return readable;
    return document;
}

Status CheckProjectSize(std::string_view bytes)
{
    if (static_cast<qint64>(bytes.size()) <= kMaxFileBytes)
        return Status();
    return Status::Failure(Gbk(u8"项目文件会超过64 MB, 写出后无法再打开, 没有写出"));
}

Status WriteProjectFile(const XmlElement& document, const QString& fileName)
{
    const std::string bytes = WriteXmlText(document);
    if (Status fits = CheckProjectSize(bytes); !fits)
        return fits;
    return WriteWholeFile(fileName, bytes);
}

} // namespace talvex
