#include "project/projectfile.h"

#include "catalog/ctrlnode.h"
#include "diagram/flowlist.h"
#include "project/filebytes.h"
#include "project/loader.h"
#include "text/gbk.h"

#include <algorithm>

namespace talvex {

namespace {

// The record element that holds a block's node text.
Result<XmlElement> RecordOf(std::string_view nodeText)
{
    Result<XmlElement> node = ParseCtrlNode(nodeText);
    if (!node)
        return node.GetStatus();
    XmlElement record;
    record.name = "record";
    record.children.push_back(std::move(*node));
    return record;
}

} // namespace

Status BuildProjectDocument(const std::vector<std::string_view>& nodeTexts, XmlElement& target)
{
    XmlElement root;
    root.name = "TALVEX";
    root.children.reserve(nodeTexts.size());
    for (std::string_view text : nodeTexts) {
        Result<XmlElement> record = RecordOf(text);
        if (!record)
            return record.GetStatus();
        root.children.push_back(std::move(*record));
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

namespace {

const std::string& ProjectHead()
{
    static const std::string head = XmlDeclarationLine() + "<TALVEX>\r\n";
    return head;
}

const char* const kProjectTail = "</TALVEX>\r\n";

// The bytes of a document without records: the root element alone.
const std::string& EmptyProject()
{
    static const std::string bytes = XmlDeclarationLine() + "<TALVEX/>\r\n";
    return bytes;
}

// Takes piece off the front of text when text starts with it.
bool Take(std::string_view& text, std::string_view piece)
{
    if (text.substr(0, piece.size()) != piece)
        return false;
    text.remove_prefix(piece.size());
    return true;
}

bool TakeIndent(std::string_view& text, size_t indent)
{
    if (text.size() < indent || text.find_first_not_of(' ') < indent)
        return false;
    text.remove_prefix(indent);
    return true;
}

// Takes off the front of text what AppendXmlElement writes for element at
// that indent, rule for rule, when text starts with it: whether a node text
// is the node's own writing, told without writing it again.
bool TakeWriting(std::string_view& text, const XmlElement& element, size_t indent)
{
    if (!TakeIndent(text, indent) || !Take(text, "<") || !Take(text, element.name))
        return false;
    for (const auto& [name, value] : element.attributes)
        if (!Take(text, " ") || !Take(text, name) || !Take(text, "=\"") || !Take(text, value) || !Take(text, "\""))
            return false;
    if (!element.children.empty()) {
        if (!Take(text, ">\r\n"))
            return false;
        for (const XmlElement& child : element.children)
            if (!TakeWriting(text, child, indent + 2))
                return false;
        return TakeIndent(text, indent) && Take(text, "</") && Take(text, element.name) && Take(text, ">\r\n");
    }
    if (!element.text.empty())
        return Take(text, ">") && Take(text, element.text) && Take(text, "</") && Take(text, element.name) &&
               Take(text, ">\r\n");
    return Take(text, "/>\r\n");
}

// Whether text is what FormatCtrlNode gives for node.
bool IsWritingOf(std::string_view text, const XmlElement& node)
{
    return Take(text, XmlDeclarationLine()) && TakeWriting(text, node, 0) && text.empty();
}

// A block record as BuildProjectDocument makes it and AppendXmlElement writes
// it, one level below the root.
Status AppendRecord(std::string& out, std::string_view nodeText)
{
    Result<XmlElement> record = RecordOf(nodeText);
    if (!record)
        return record.GetStatus();
    std::string indent = "  ";
    AppendXmlElement(out, *record, indent);
    return Status();
}

} // namespace

Result<SavedProject> SavedProject::Write(const std::vector<std::string_view>& nodeTexts, const SavedProject* previous)
{
    SavedProject saved;
    if (nodeTexts.empty()) {
        saved.m_bytes = EmptyProject();
        saved.m_records.push_back(saved.m_bytes.size());
        saved.m_textStarts.push_back(0);
        return saved;
    }
    const auto [head, tail] = previous ? previous->SharedEnds(nodeTexts) : std::pair<size_t, size_t>{0, 0};
    const size_t count = nodeTexts.size();
    saved.m_records.reserve(count + 1);
    saved.m_textStarts.reserve(count + 1);
    saved.m_known.assign(count, true);
    size_t textBytes = 0;
    for (std::string_view text : nodeTexts)
        textBytes += text.size();
    saved.m_texts.reserve(textBytes);
    if (previous)
        saved.m_bytes.reserve(previous->m_bytes.size() + previous->m_bytes.size() / 8);
    saved.m_bytes = ProjectHead();
    for (size_t i = 0; i < count; ++i) {
        saved.m_records.push_back(saved.m_bytes.size());
        saved.m_textStarts.push_back(saved.m_texts.size());
        saved.m_texts += nodeTexts[i];
        if (i < head) {
            saved.m_bytes += previous->RecordBytes(i, i + 1);
        } else if (i >= count - tail) {
            const size_t from = previous->m_known.size() - (count - i);
            saved.m_bytes += previous->RecordBytes(from, from + 1);
        } else if (Status status = AppendRecord(saved.m_bytes, nodeTexts[i]); !status) {
            return status;
        }
    }
    saved.m_records.push_back(saved.m_bytes.size());
    saved.m_textStarts.push_back(saved.m_texts.size());
    saved.m_bytes += kProjectTail;
    return saved;
}

SavedProject SavedProject::OfDocument(const XmlElement& document, const std::vector<std::string_view>& nodeTexts)
{
    SavedProject saved;
    if (document.name != "TALVEX" || !document.attributes.empty() || document.children.empty()) {
        saved.m_bytes = WriteXmlText(document);
        return saved;
    }
    // As AppendXmlElement writes the root, noting where each record starts,
    // into bytes and texts of their final size: a large project is not
    // copied while it grows.
    const size_t count = document.children.size();
    saved.m_records.reserve(count + 1);
    saved.m_textStarts.reserve(count + 1);
    saved.m_known.assign(count, false);
    saved.m_bytes.reserve(XmlDeclarationLine().size() + XmlWrittenSize(document, 0));
    size_t textBytes = 0;
    for (size_t i = 0; i < std::min(count, nodeTexts.size()); ++i)
        textBytes += nodeTexts[i].size();
    saved.m_texts.reserve(textBytes);
    saved.m_bytes = ProjectHead();
    std::string indent = "  ";
    for (size_t i = 0; i < count; ++i) {
        const XmlElement& record = document.children[i];
        saved.m_records.push_back(saved.m_bytes.size());
        saved.m_textStarts.push_back(saved.m_texts.size());
        AppendXmlElement(saved.m_bytes, record, indent);
        if (i >= nodeTexts.size() || record.name != "record" || !record.attributes.empty() ||
            record.children.size() != 1)
            continue;
        // Written as Write writes the record of the block's text: a node read
        // as itself from a text that is its own writing (FormatCtrlNode).
        if (IsWritingOf(nodeTexts[i], record.children.front())) {
            saved.m_texts += nodeTexts[i];
            saved.m_known[i] = true;
        }
    }
    saved.m_records.push_back(saved.m_bytes.size());
    saved.m_textStarts.push_back(saved.m_texts.size());
    saved.m_bytes += kProjectTail;
    return saved;
}

SavedProject::Builder::Builder(size_t records, size_t sizeHint)
{
    m_saved.m_records.reserve(records + 1);
    m_saved.m_textStarts.reserve(records + 1);
    m_saved.m_known.reserve(records);
    // A file as the writer wrote it is as long as its snapshot. A record's
    // text is its node without the record's two lines and the indent of
    // each of its own, at least one, and with the declaration line.
    m_saved.m_bytes.reserve(sizeHint);
    const size_t recordLines = 12 + 13, indentPerLine = 4;
    m_saved.m_texts.reserve(sizeHint + records * (XmlDeclarationLine().size() - recordLines - indentPerLine));
    m_saved.m_bytes = ProjectHead();
}

std::string_view SavedProject::Builder::Add(const XmlElement& node)
{
    // As AppendXmlElement writes a record holding the node alone.
    m_saved.m_records.push_back(m_saved.m_bytes.size());
    m_saved.m_bytes += "  <record>\r\n";
    AppendXmlElement(m_saved.m_bytes, node, m_indent);
    m_saved.m_bytes += "  </record>\r\n";
    // As FormatCtrlNode writes the node.
    const size_t start = m_saved.m_texts.size();
    m_saved.m_textStarts.push_back(start);
    m_saved.m_texts += XmlDeclarationLine();
    std::string indent;
    AppendXmlElement(m_saved.m_texts, node, indent);
    m_saved.m_known.push_back(true);
    return std::string_view(m_saved.m_texts).substr(start);
}

SavedProject SavedProject::Builder::Finish() &&
{
    if (m_saved.m_known.empty()) {
        // No record: the root alone, as Write gives it for no texts, and
        // nothing kept of the room made for records.
        m_saved.m_bytes = std::string(EmptyProject());
        m_saved.m_texts = std::string();
        m_saved.m_records.push_back(m_saved.m_bytes.size());
    } else {
        m_saved.m_records.push_back(m_saved.m_bytes.size());
        m_saved.m_bytes += kProjectTail;
    }
    m_saved.m_textStarts.push_back(m_saved.m_texts.size());
    return std::move(m_saved);
}

bool SavedProject::Knows(size_t record, std::string_view nodeText) const
{
    if (!m_known[record])
        return false;
    const size_t start = m_textStarts[record];
    return std::string_view(m_texts).substr(start, m_textStarts[record + 1] - start) == nodeText;
}

std::string_view SavedProject::RecordBytes(size_t first, size_t last) const
{
    return std::string_view(m_bytes).substr(m_records[first], m_records[last] - m_records[first]);
}

std::pair<size_t, size_t> SavedProject::SharedEnds(const std::vector<std::string_view>& nodeTexts) const
{
    if (m_records.empty())
        return {0, 0};
    const size_t ours = m_known.size(), theirs = nodeTexts.size();
    const size_t shorter = std::min(ours, theirs);
    size_t head = 0;
    while (head < shorter && Knows(head, nodeTexts[head]))
        ++head;
    size_t tail = 0;
    while (tail < shorter - head && Knows(ours - 1 - tail, nodeTexts[theirs - 1 - tail]))
        ++tail;
    return {head, tail};
}

Result<bool> SavedProject::DiffersFrom(const std::vector<std::string_view>& nodeTexts) const
{
    const size_t ours = m_known.size(), theirs = nodeTexts.size();
    if (!m_records.empty() && ours > 0 && theirs > 0) {
        // Both are the same head, records and tail; the records both share at
        // either end are the same bytes, so only those between are compared.
        const auto [head, tail] = SharedEnds(nodeTexts);
        if (head == ours && head == theirs)
            return false;
        std::string middle;
        for (size_t i = head; i < theirs - tail; ++i)
            if (Status status = AppendRecord(middle, nodeTexts[i]); !status)
                return status;
        return middle != RecordBytes(head, ours - tail);
    }
    Result<SavedProject> written = Write(nodeTexts, nullptr);
    if (!written)
        return written.GetStatus();
    return written->m_bytes != m_bytes;
}

std::optional<std::vector<std::string_view>> SavedProject::NodeTexts() const
{
    if (m_records.empty())
        return std::nullopt;
    std::vector<std::string_view> texts;
    texts.reserve(m_known.size());
    for (size_t i = 0; i < m_known.size(); ++i) {
        if (!m_known[i])
            return std::nullopt;
        texts.push_back(std::string_view(m_texts).substr(m_textStarts[i], m_textStarts[i + 1] - m_textStarts[i]));
    }
    return texts;
}

Result<XmlRecords> ReadProjectRecords(const QString& fileName)
{
    Result<std::string> bytes = ReadWholeFile(fileName);
    if (!bytes)
        return bytes.GetStatus();
    return XmlRecords::Read(std::move(*bytes));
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
