#pragma once

#include "text/status.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvex {

// One element of the XML text form. An element with children has no value;
// text is only written when children is empty.
struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<XmlElement> children;
    // The element's first child node is text, CDATA, a comment or a processing
    // instruction rather than an element (white space between tags aside).
    bool leadsWithNonElement = false;

    XmlElement* FindChild(std::string_view childName); // case-insensitive, first match
    const XmlElement* FindChild(std::string_view childName) const;
    const std::string* Attribute(std::string_view attrName) const; // exact name, first match
};

// Deepest nesting the reader accepts; deeper input is refused with a message.
constexpr int kMaxXmlDepth = 256;

// The one serialisation: declaration line, two blanks of indent per level,
// CR LF after every line, nothing escaped.
std::string WriteXmlText(const XmlElement& root);
// The element rule alone, appended to out (used for documents without a root).
void AppendXmlElement(std::string& out, const XmlElement& element, std::string& indent);
// The bytes AppendXmlElement writes for element at that indent, so that a
// large document is written into one allocation.
size_t XmlWrittenSize(const XmlElement& element, size_t indent);
// The declaration line with its CR LF; also what an empty document serialises to.
const std::string& XmlDeclarationLine();

// Reads an XML text by the reading rules: optional declaration, comments and a
// document type declaration before the root, either quote, no entity decoding,
// leading white space of values dropped and runs of blanks reduced to one,
// bytes 0x80-0xFF passed through whatever the declaration names. Gives the
// root element or the reader's message.
Result<XmlElement> ReadXmlText(std::string_view bytes);

// A text read by the same rules and with the same messages as ReadXmlText,
// whose root's child elements are then taken one at a time, each as
// ReadXmlText gives it. What has been taken is freed at once, so that a large
// file is never held both as the parsed text and as elements.
class XmlRecords {
  public:
    static Result<XmlRecords> Read(std::string bytes);
    XmlRecords(XmlRecords&&) noexcept;
    XmlRecords& operator=(XmlRecords&&) noexcept;
    ~XmlRecords();

    // The size of the text read.
    size_t TextSize() const { return m_textSize; }
    // How many child elements the root has.
    size_t Count() const { return m_count; }
    // Replaces element by the root's next child element; false after the last.
    bool Next(XmlElement& element);

  private:
    struct Parsed;
    explicit XmlRecords(std::unique_ptr<Parsed> parsed);

    std::unique_ptr<Parsed> m_parsed;
    size_t m_textSize = 0;
    size_t m_count = 0;
};

// What the reader makes of a value written as raw: leading white space
// dropped, every run of blanks reduced to one blank.
std::string NormaliseValue(std::string_view raw);

} // namespace talvex
