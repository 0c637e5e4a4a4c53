#include "text/xmltext.h"

#include "text/gbk.h"

#include <pugixml.hpp>

#include <cstring>
#include <utility>

namespace talvex {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

void AppendAttributes(std::string& out, const XmlElement& element)
{
    for (const auto& [name, value] : element.attributes) {
        out += ' ';
        out += name;
        out += "=\"";
        out += value;
        out += '"';
    }
}

const char* StatusText(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_out_of_memory:
        return "内存不足";
    case pugi::status_unrecognized_tag:
        return "无法识别的标签";
    case pugi::status_bad_pi:
        return "处理指令或声明格式错误";
    case pugi::status_bad_comment:
        return "注释格式错误";
    case pugi::status_bad_cdata:
        return "CDATA段格式错误";
    case pugi::status_bad_doctype:
        return "文档类型声明格式错误";
    case pugi::status_bad_pcdata:
        return "文本内容格式错误";
    case pugi::status_bad_start_element:
        return "起始标签格式错误";
    case pugi::status_bad_attribute:
        return "属性格式错误";
    case pugi::status_bad_end_element:
        return "结束标签格式错误";
    case pugi::status_end_element_mismatch:
        return "结束标签与起始标签不匹配, 或元素没有结束标签";
    case pugi::status_no_document_element:
        return "文档中没有根元素";
    default:
        return "无法读取的XML文本";
    }
}

std::string ErrorAt(const char* whatUtf8, std::string_view bytes, size_t offset)
{
    if (offset > bytes.size())
        offset = bytes.size();
    size_t line = 1;
    size_t column = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (bytes[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return Gbk(std::string("XML格式错误: ") + whatUtf8 + " (第" + std::to_string(line) + "行, 第" +
               std::to_string(column) + "列)");
}

} // namespace

// Values lose their leading white space and every run of blanks shrinks to
// one blank, as the original reader did.
std::string NormaliseValue(std::string_view raw)
{
    size_t start = 0;
    while (start < raw.size() && (raw[start] == ' ' || raw[start] == '\t' || raw[start] == '\r' || raw[start] == '\n'))
        ++start;
    std::string value;
    value.reserve(raw.size() - start);
    for (size_t i = start; i < raw.size(); ++i) {
        if (raw[i] == ' ' && !value.empty() && value.back() == ' ')
            continue;
        value += raw[i];
    }
    return value;
}

XmlElement* XmlElement::FindChild(std::string_view childName)
{
    for (XmlElement& child : children)
        if (EqualsNoCase(child.name, childName))
            return &child;
    return nullptr;
}

const XmlElement* XmlElement::FindChild(std::string_view childName) const
{
    for (const XmlElement& child : children)
        if (EqualsNoCase(child.name, childName))
            return &child;
    return nullptr;
}

const std::string* XmlElement::Attribute(std::string_view attrName) const
{
    for (const auto& attribute : attributes)
        if (attribute.first == attrName)
            return &attribute.second;
    return nullptr;
}

const std::string& XmlDeclarationLine()
{
    static const std::string line = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n";
    return line;
}

void AppendXmlElement(std::string& out, const XmlElement& element, std::string& indent)
{
    // Straight into out: a project of many records is written without a
    // temporary string per line.
    out += indent;
    out += '<';
    out += element.name;
    AppendAttributes(out, element);
    if (!element.children.empty()) {
        out += ">\r\n";
        indent += "  ";
        for (const XmlElement& child : element.children)
            AppendXmlElement(out, child, indent);
        indent.resize(indent.size() - 2);
        out += indent;
        out += "</";
        out += element.name;
        out += ">\r\n";
    } else if (!element.text.empty()) {
        out += '>';
        out += element.text;
        out += "</";
        out += element.name;
        out += ">\r\n";
    } else {
        out += "/>\r\n";
    }
}

size_t XmlWrittenSize(const XmlElement& element, size_t indent)
{
    size_t size = indent + 1 + element.name.size();
    for (const auto& [name, value] : element.attributes)
        size += name.size() + value.size() + 4;
    if (!element.children.empty()) {
        size += 3 + indent + 2 + element.name.size() + 3;
        for (const XmlElement& child : element.children)
            size += XmlWrittenSize(child, indent + 2);
    } else if (!element.text.empty()) {
        size += 1 + element.text.size() + 2 + element.name.size() + 3;
    } else {
        size += 4;
    }
    return size;
}

std::string WriteXmlText(const XmlElement& root)
{
    std::string out;
    out.reserve(XmlDeclarationLine().size() + XmlWrittenSize(root, 0));
    out += XmlDeclarationLine();
    std::string indent;
    AppendXmlElement(out, root, indent);
    return out;
}

namespace {

// The pugixml options of the reading rules: no escapes, no end-of-line or
// attribute normalisation, so values keep their bytes. Comments and
// processing instructions are kept so that a record that starts with one can
// be told apart from one that starts with its node; text outside the root is
// kept (fragment mode) so that it can be refused.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi | pugi::parse_fragment;

// Parses buffer, a copy of bytes, in place, so that node names point into it
// and give offsets for messages: the root element, or the reader's message.
// Forcing UTF-8 keeps pugixml from converting GBK bytes because the
// declaration says iso-8859-1.
Result<pugi::xml_node> ParseRoot(pugi::xml_document& document, std::string& buffer, std::string_view bytes)
{
    // XML has no NUL character; the parser would take one for the end of the text.
    if (const size_t nul = bytes.find('\0'); nul != std::string_view::npos)
        return Status::Failure(ErrorAt("文件中含有空字节(0x00)", bytes, nul));
    pugi::xml_parse_result parsed =
        document.load_buffer_inplace(buffer.data(), buffer.size(), kParseOptions, pugi::encoding_utf8);
    if (!parsed) {
        return Status::Failure(ErrorAt(StatusText(parsed.status), bytes, static_cast<size_t>(parsed.offset)));
    }

    pugi::xml_node rootNode;
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            size_t offset = static_cast<size_t>(node.value() - buffer.data());
            while (offset < bytes.size() &&
                   (bytes[offset] == ' ' || bytes[offset] == '\t' || bytes[offset] == '\r' || bytes[offset] == '\n'))
                ++offset;
            return Status::Failure(ErrorAt("根元素之外不能有文本", bytes, offset));
        }
        if (node.type() != pugi::node_element)
            continue;
        if (rootNode) {
            const size_t offset = static_cast<size_t>(node.name() - buffer.data());
            return Status::Failure(ErrorAt("根元素之后还有另一个元素", bytes, offset > 0 ? offset - 1 : 0));
        }
        rootNode = node;
    }
    if (!rootNode) {
        return Status::Failure(ErrorAt(StatusText(pugi::status_no_document_element), bytes, bytes.size()));
    }
    return rootNode;
}

// Walks the elements from source down, without recursion, copying them into
// target unless it is null: the element nested too deep that the walk meets
// first (its name), or null. The depth limit keeps later recursive walks
// (writing, copying, freeing) bounded; the walk's order decides which of
// several such elements a message names, so checking and copying share it.
const char* CopyElements(pugi::xml_node sourceNode, XmlElement* targetElement, int depth)
{
    struct Frame {
        pugi::xml_node source;
        XmlElement* target;
        int depth;
    };
    std::vector<Frame> stack;
    stack.push_back({sourceNode, targetElement, depth});
    while (!stack.empty()) {
        Frame frame = stack.back();
        stack.pop_back();
        XmlElement* target = frame.target;
        if (target) {
            target->name = frame.source.name();
            for (pugi::xml_attribute attr = frame.source.first_attribute(); attr; attr = attr.next_attribute())
                target->attributes.emplace_back(attr.name(), attr.value());
            const pugi::xml_node first = frame.source.first_child();
            target->leadsWithNonElement = first && first.type() != pugi::node_element;
        }
        std::string raw;
        size_t elementCount = 0;
        for (pugi::xml_node child = frame.source.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element)
                ++elementCount;
            else if (target && (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata))
                raw += child.value();
        }
        if (elementCount == 0) {
            if (target)
                target->text = NormaliseValue(raw);
            continue;
        }
        if (frame.depth >= kMaxXmlDepth)
            return frame.source.name();
        if (target)
            target->children.resize(elementCount);
        size_t index = 0;
        for (pugi::xml_node child = frame.source.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element)
                stack.push_back({child, target ? &target->children[index++] : nullptr, frame.depth + 1});
    }
    return nullptr;
}

Status TooDeep(const char* name, std::string_view bytes, const std::string& buffer)
{
    const size_t offset = static_cast<size_t>(name - buffer.data());
    return Status::Failure(ErrorAt("元素嵌套层数过多", bytes, offset > 0 ? offset - 1 : 0));
}

} // namespace

Result<XmlElement> ReadXmlText(std::string_view bytes)
{
    pugi::xml_document document;
    std::string buffer(bytes);
    Result<pugi::xml_node> rootNode = ParseRoot(document, buffer, bytes);
    if (!rootNode)
        return rootNode.GetStatus();
    XmlElement root;
    if (const char* tooDeep = CopyElements(*rootNode, &root, 1))
        return TooDeep(tooDeep, bytes, buffer);
    return root;
}

struct XmlRecords::Parsed {
    std::string buffer;
    pugi::xml_document document;
    pugi::xml_node root;
};

XmlRecords::XmlRecords(std::unique_ptr<Parsed> parsed) : m_parsed(std::move(parsed)) {}
XmlRecords::XmlRecords(XmlRecords&&) noexcept = default;
XmlRecords& XmlRecords::operator=(XmlRecords&&) noexcept = default;
XmlRecords::~XmlRecords() = default;

Result<XmlRecords> XmlRecords::Read(std::string bytes)
{
    auto parsed = std::make_unique<Parsed>();
    parsed->buffer = bytes;
    Result<pugi::xml_node> rootNode = ParseRoot(parsed->document, parsed->buffer, bytes);
    if (!rootNode)
        return rootNode.GetStatus();
    // Every element is checked before the first is taken, as ReadXmlText
    // checks them before giving any.
    if (const char* tooDeep = CopyElements(*rootNode, nullptr, 1))
        return TooDeep(tooDeep, bytes, parsed->buffer);
    parsed->root = *rootNode;
    XmlRecords records(std::move(parsed));
    records.m_textSize = bytes.size();
    for (pugi::xml_node child = records.m_parsed->root.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            ++records.m_count;
    return records;
}

bool XmlRecords::Next(XmlElement& element)
{
    if (!m_parsed)
        return false;
    pugi::xml_node& root = m_parsed->root;
    // Nodes before the next element carry nothing a child element is made of.
    while (root.first_child() && root.first_child().type() != pugi::node_element)
        root.remove_child(root.first_child());
    const pugi::xml_node next = root.first_child();
    if (!next) {
        m_parsed.reset();
        return false;
    }
    element = XmlElement();
    // Checked to the last element by Read, two levels below the root's.
    (void)CopyElements(next, &element, 2);
    // The parser gives each page of nodes back once every node on it is gone.
    root.remove_child(next);
    return true;
}

} // namespace talvex
