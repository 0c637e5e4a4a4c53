/*
 * Builds, reads and escapes the parameter nodes of blocks. A node gets a "type" attribute and one
 * child per parameter from the Add functions. The Param readers find a child by name and read its
 * text through ParseIntText or ParseFlagText. DefaultCtrlNode caches the formatted default node of
 * each kind that has one. Value texts escape markup characters and every high byte, while
 * subroutine names escape only three characters.
 */
#include "catalog/ctrlnode.h"

#include "catalog/catalog.h"
#include "text/gbk.h"

#include <cstdint>
#include <limits>
#include <unordered_map>

namespace talvex {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Folds only the text's upper-case ASCII letters, so prefix must be given in lower case; pos must
// not exceed text.size().
bool StartsWithNoCase(std::string_view text, size_t pos, std::string_view prefix)
{
    if (text.size() - pos < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[pos + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        if (c != prefix[i])
            return false;
    }
    return true;
}

// A numeric reference starting at text[pos] == '&' and text[pos+1] == '#'.
// Returns the number of bytes consumed, 0 when it is not a usable reference.
size_t ReadNumericReference(std::string_view text, size_t pos, char& byte)
{
    size_t i = pos + 2;
    bool hex = false;
    if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    }
    const size_t digitsStart = i;
    unsigned lowByte = 0;
    bool nonZero = false;
    while (i < text.size()) {
        const int digit = hex ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
        if (digit < 0)
            break;
        // Only the low eight bits matter, and whether the number is above 0.
        lowByte = (lowByte * (hex ? 16u : 10u) + static_cast<unsigned>(digit)) & 0xFFu;
        // A reference whose digits are all zero, such as "&#0;", is refused; "&#x141;" is accepted
        // and keeps 0x141 & 0xFF = 0x41.
        nonZero = nonZero || digit != 0;
        ++i;
    }
    // Needs at least one digit and a ';' right after the digits, so "&#65" at the end of the text
    // or "&#65x;" gives 0; otherwise the count runs from the '&' through the ';'.
    if (i == digitsStart || i >= text.size() || text[i] != ';' || !nonZero)
        return 0;
    byte = static_cast<char>(lowByte);
    return i + 1 - pos;
}

const XmlElement* Child(const CtrlNode& node, std::string_view name)
{
    return node.FindChild(name);
}

} // namespace

// The type is written in decimal, which NodeType reads back with ParseIntText.
CtrlNode NewCtrlNode(int32_t type)
{
    CtrlNode node;
    node.name = "CtrlNode";
    node.attributes.emplace_back("type", std::to_string(type));
    return node;
}

void AddIntParam(CtrlNode& node, std::string_view name, int32_t value)
{
    AddTextParam(node, name, std::to_string(value));
}

void AddFlagParam(CtrlNode& node, std::string_view name, bool value)
{
    // ParseFlagText reads "-1" as true and "0" as false, so both values survive a round trip.
    AddTextParam(node, name, value ? "-1" : "0");
}

void AddTextParam(CtrlNode& node, std::string_view name, std::string_view text)
{
    XmlElement child;
    child.name = std::string(name);
    child.text = std::string(text);
    node.children.push_back(std::move(child));
}

int32_t ParseIntText(std::string_view text)
{
    // Spaces and tabs are skipped only in front; any other non-digit, a trailing space included,
    // makes the whole text fail with -1.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    // A '$', a bare 'x' or "0x" after the sign selects hexadecimal: "-$10" reads as -16.
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return -1;
    uint64_t value = 0;
    // Decimal may reach the largest signed 64-bit value and hexadecimal the full unsigned range;
    // the test below compares before multiplying, so longer numbers return -1 rather than wrap.
    const uint64_t limit =
        base == 16 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    for (; i < text.size(); ++i) {
        const int digit = base == 16 ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
        if (digit < 0)
            return -1;
        if (value > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
            return -1;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    // Read with 64 bits, used as a 32-bit signed value.
    const uint64_t signedValue = negative ? (~value + 1) : value;
    // Negation is two's complement on 64 bits and only the low 32 bits are kept: "-5" gives -5,
    // "4294967297" gives 1, and "$FFFFFFFF" gives -1, the same value as a failure.
    return static_cast<int32_t>(static_cast<uint32_t>(signedValue & 0xFFFFFFFFu));
}

bool ParseFlagText(std::string_view text)
{
    // Either word matches in any letter case but only as the whole text; "true " falls through to
    // the number rule and is false.
    if (text.size() == 4 && StartsWithNoCase(text, 0, "true"))
        return true;
    if (text.size() == 5 && StartsWithNoCase(text, 0, "false"))
        return false;
    // A number: optional sign, digits, optional fraction and exponent.
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    bool digits = false;
    bool nonZero = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        digits = true;
        nonZero = nonZero || text[i] != '0';
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            digits = true;
            nonZero = nonZero || text[i] != '0';
        }
    }
    if (!digits)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        if (i >= text.size() || !IsDigit(text[i]))
            return false;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
    }
    // The whole text must be one number with a non-zero digit before any exponent: "-1", ".5" and
    // "1." are true, while "0.00", "0e5", ".", "1e" and " 1" are false.
    return i == text.size() && nonZero;
}

int32_t IntParam(const CtrlNode& node, std::string_view name)
{
    const XmlElement* child = Child(node, name);
    return child ? ParseIntText(child->text) : -1;
}

std::string TextParam(const CtrlNode& node, std::string_view name)
{
    const XmlElement* child = Child(node, name);
    return child ? child->text : std::string();
}

bool FlagParam(const CtrlNode& node, std::string_view name)
{
    const XmlElement* child = Child(node, name);
    // A missing or empty child reads as true, the opposite of a clear flag's "0".
    if (!child || child->text.empty())
        return true;
    return ParseFlagText(child->text);
}

int32_t NodeType(const CtrlNode& node)
{
    const std::string* type = node.Attribute("type");
    return type ? ParseIntText(*type) : -1;
}

Result<XmlElement> ParseCtrlNode(std::string_view text)
{
    return ReadXmlText(text);
}

std::string FormatCtrlNode(const CtrlNode& node)
{
    return WriteXmlText(node);
}

CtrlNode DefaultNode(const BlockInfo& kind)
{
    // Integers take the row's defaultValue, flags are written clear and texts empty, whether or
    // not the kind has a default node.
    CtrlNode node = NewCtrlNode(kind.item);
    for (const ParamSpec& param : kind.params) {
        switch (param.cls) {
        case ParamClass::Integer:
            AddIntParam(node, param.name, param.defaultValue);
            break;
        case ParamClass::Flag:
            AddFlagParam(node, param.name, false);
            break;
        case ParamClass::Text:
        case ParamClass::EscapedText:
            AddTextParam(node, param.name, "");
            break;
        }
    }
    return node;
}

std::string DefaultCtrlNode(int32_t kindCode)
{
    // Every new block takes one of these; the catalog does not change, so
    // each kind's text is made once.
    static const std::unordered_map<int32_t, std::string> texts = [] {
        // Built once on the first call, which the language keeps to one run even across threads;
        // the map is only read afterwards.
        std::unordered_map<int32_t, std::string> made;
        for (const BlockInfo& info : BlockCatalog())
            if (info.hasDefaultNode)
                made.emplace(info.code, FormatCtrlNode(DefaultNode(info)));
        return made;
    }();
    const BlockInfo* info = FindBlockKind(kindCode);
    if (!info || !info->hasDefaultNode)
        return std::string();
    const auto found = texts.find(info->code);
    // A kind missing from the map is formatted on the spot.
    return found == texts.end() ? FormatCtrlNode(DefaultNode(*info)) : found->second;
}

void AppendCharReference(std::string& out, unsigned char byte)
{
    static const char* const hexDigits = "0123456789ABCDEF";
    out += "&#x";
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 0x0F];
    out += ';';
}

std::string EscapeValueText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "&quot;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            // Each byte from 0x80 up, each byte of a multibyte GBK character included, becomes its
            // own reference, e.g. 0xB5 as "&#xB5;".
            if (byte >= 0x80) {
                AppendCharReference(out, byte);
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string UnescapeValueText(std::string_view text)
{
    static const struct {
        std::string_view name;
        char byte;
    } named[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&quot;", '"'}};
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        size_t consumed = 0;
        char byte = 0;
        // Names match in any case, so "&AMP;" decodes too; the table stays lower case as
        // StartsWithNoCase requires.
        for (const auto& entity : named) {
            if (StartsWithNoCase(text, i, entity.name)) {
                consumed = entity.name.size();
                byte = entity.byte;
                break;
            }
        }
        if (consumed == 0 && i + 1 < text.size() && text[i + 1] == '#')
            consumed = ReadNumericReference(text, i, byte);
        // An '&' that starts no known entity or usable reference is kept as a literal, so "a & b"
        // comes back unchanged.
        if (consumed == 0) {
            out += '&';
            ++i;
            continue;
        }
        out += byte;
        i += consumed;
    }
    return out;
}

std::string EscapeSubName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        // Quotes and high bytes are kept as typed, unlike in EscapeValueText.
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

std::string UnescapeSubName(std::string_view stored)
{
    std::string out;
    out.reserve(stored.size());
    size_t i = 0;
    while (i < stored.size()) {
        // Matches are exact in letter case and "&quot;" stays as text; near the end compare sees
        // fewer bytes than the entity and cannot match.
        if (stored.compare(i, 4, "&lt;") == 0) {
            out += '<';
            i += 4;
        } else if (stored.compare(i, 4, "&gt;") == 0) {
            out += '>';
            i += 4;
        } else if (stored.compare(i, 5, "&amp;") == 0) {
            out += '&';
            i += 5;
        } else {
            out += stored[i++];
        }
    }
    return out;
}

} // namespace talvex
