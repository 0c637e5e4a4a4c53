#include "text/canonicalxml.h"

namespace talvex {

namespace {

// Deeper nesting is left to the general reader and its limit; written
// documents are three levels deep.
constexpr int kMaxCanonicalDepth = 32;

bool IsNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Bytes the general reader keeps as they are in an attribute value or an
// element's value ("&" too: it decodes no entities). Control bytes (tab, CR,
// LF among them) and "<" are left to it, whatever it would make of them.
bool IsPlainValueByte(unsigned char c)
{
    return c >= 0x20 && c != '<';
}

class CanonicalReader {
  public:
    explicit CanonicalReader(std::string_view text) : m_text(text) {}

    bool Document(XmlElement& root)
    {
        return Literal(XmlDeclarationLine()) && Element(root, 0, 1) && m_pos == m_text.size();
    }

  private:
    bool Literal(std::string_view literal)
    {
        if (m_text.compare(m_pos, literal.size(), literal) != 0)
            return false;
        m_pos += literal.size();
        return true;
    }

    bool Indent(size_t blanks)
    {
        if (m_text.size() - m_pos < blanks)
            return false;
        for (size_t i = 0; i < blanks; ++i)
            if (m_text[m_pos + i] != ' ')
                return false;
        m_pos += blanks;
        return true;
    }

    bool Peek(char c) const { return m_pos < m_text.size() && m_text[m_pos] == c; }

    // A name of letters, digits, "_", "-" and ".", not starting with a digit,
    // "-" or "."; other names the general reader may take or refuse.
    std::optional<std::string_view> Name()
    {
        const size_t start = m_pos;
        if (m_pos >= m_text.size() || !IsNameStart(static_cast<unsigned char>(m_text[m_pos])))
            return std::nullopt;
        ++m_pos;
        while (m_pos < m_text.size() && IsNameChar(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    // Plain bytes up to the stop byte, which is not consumed.
    std::optional<std::string_view> PlainUpTo(char stop)
    {
        const size_t start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != stop) {
            if (!IsPlainValueByte(static_cast<unsigned char>(m_text[m_pos])))
                return std::nullopt;
            ++m_pos;
        }
        if (m_pos >= m_text.size())
            return std::nullopt;
        return m_text.substr(start, m_pos - start);
    }

    bool EndTag(std::string_view name) { return Literal("</") && Literal(name) && Literal(">\r\n"); }

    bool Element(XmlElement& element, size_t indent, int depth)
    {
        if (depth > kMaxCanonicalDepth || !Indent(indent) || !Literal("<"))
            return false;
        const std::optional<std::string_view> name = Name();
        if (!name)
            return false;
        element.name.assign(name->data(), name->size());
        while (Peek(' ')) {
            ++m_pos;
            const std::optional<std::string_view> attrName = Name();
            if (!attrName || !Literal("=\""))
                return false;
            const std::optional<std::string_view> value = PlainUpTo('"');
            if (!value)
                return false;
            ++m_pos;
            element.attributes.emplace_back(std::string(*attrName), std::string(*value));
        }
        if (Literal("/>\r\n"))
            return true;
        if (!Literal(">"))
            return false;
        if (Literal("\r\n"))
            return Children(element, indent, depth);
        // A value: the reader drops leading white space and merges runs of
        // blanks, so only a value already in that shape is written as it is read.
        const std::optional<std::string_view> value = PlainUpTo('<');
        if (!value || value->empty() || value->front() == ' ' || value->find("  ") != std::string_view::npos)
            return false;
        element.text.assign(value->data(), value->size());
        element.leadsWithNonElement = true;
        return EndTag(*name);
    }

    // How many lines further on open a tag at exactly that indent: for the
    // root, the number of its children, so that a project's records are not
    // moved again and again while they are read.
    size_t LinesOpeningAt(size_t indent) const
    {
        const std::string head = "\n" + std::string(indent, ' ') + "<";
        size_t count = 0;
        for (size_t at = m_text.find(head, m_pos > 0 ? m_pos - 1 : 0); at != std::string_view::npos;
             at = m_text.find(head, at + head.size()))
            if (at + head.size() < m_text.size() && m_text[at + head.size()] != '/')
                ++count;
        return count;
    }

    bool Children(XmlElement& element, size_t indent, int depth)
    {
        const std::string_view name(element.name);
        if (depth == 1)
            element.children.reserve(LinesOpeningAt(indent + 2));
        for (;;) {
            const size_t lineStart = m_pos;
            if (Indent(indent) && Literal("</")) {
                m_pos = lineStart;
                // A written element with children always has one.
                return !element.children.empty() && Indent(indent) && EndTag(name);
            }
            m_pos = lineStart;
            if (!Element(element.children.emplace_back(), indent + 2, depth + 1))
                return false;
        }
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

} // namespace

std::optional<XmlElement> ReadCanonicalXmlText(std::string_view bytes)
{
    XmlElement root;
    if (!CanonicalReader(bytes).Document(root))
        return std::nullopt;
    return root;
}

} // namespace talvex
