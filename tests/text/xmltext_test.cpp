/*
 * Tests writing an XmlElement tree as text and reading text back into one. WriteXmlText puts a
 * fixed declaration first, ends every line with CR LF, indents two blanks per level and writes
 * names, attributes and values byte for byte without escaping. ReadXmlText keeps entity references
 * and high bytes as they stand and trims and collapses blanks in values. It refuses malformed text
 * with a message that names the line, and it refuses nesting deeper than kMaxXmlDepth.
 * XmlRecords::Read must accept and refuse the same texts with the same messages, then hand out the
 * root's children one at a time through Next.
 */
#include "nodetext.h"
#include "text/gbk.h"
#include "text/xmltext.h"

#include <gtest/gtest.h>

#include <string>

using namespace talvex;
using talvex::testing::CrLfLines;

namespace {

// Builds an element with only a name and a value, and no attributes or children.
XmlElement Leaf(std::string name, std::string text)
{
    return XmlElement{std::move(name), {}, std::move(text), {}};
}

} // namespace

TEST(XmlWriter, FollowsTheTextFormRules)
{
    struct Case {
        const char* what;
        XmlElement root;
        std::string expected;
    };
    XmlElement nested{"TALVEX", {}, "", {XmlElement{"record", {}, "", {Leaf("a", "1"), Leaf("b", "")}}}};
    // The value holds &, < and a double quote, and the expected output shows them written between
    // the quotes unchanged.
    XmlElement attrs{"CtrlNode", {{"type", "1"}, {"x", "a&<\"b"}}, "", {}};
    // Its value is dropped on writing because the element has children.
    XmlElement textIgnoredWithChildren{"root", {}, "lost", {Leaf("c", "v")}};
    const Case cases[] = {
        {"empty element self-closes", Leaf("TALVEX", ""),
         CrLfLines({"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", "<TALVEX/>"})},
        {"text on one line, nothing escaped", Leaf("command", "a<5 & b>\"2\""),
         CrLfLines({"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", "<command>a<5 & b>\"2\"</command>"})},
        {"two blanks per level", nested,
         CrLfLines({"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", "<TALVEX>", "  <record>", "    <a>1</a>",
                    "    <b/>", "  </record>", "</TALVEX>"})},
        {"attributes in order, unescaped", attrs,
         CrLfLines({"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", "<CtrlNode type=\"1\" x=\"a&<\"b\"/>"})},
        {"an element with children has no value", textIgnoredWithChildren,
         CrLfLines({"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", "<root>", "  <c>v</c>", "</root>"})},
        {"GBK bytes pass unchanged", Leaf("sub", "\xB1\xED"),
         CrLfLines({"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", "<sub>\xB1\xED</sub>"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriteXmlText(c.root), c.expected) << c.what;
}

TEST(XmlReader, AppliesTheReadingRules)
{
    struct Case {
        const char* what;
        std::string text;
        const char* child;    // name of the root's child to look at
        const char* expected; // its value
    };
    // Leading white space, CR and LF included, is dropped, and a run of blanks inside a value or
    // at its end shrinks to one blank. Tabs after the start are left alone, so "a  =  b   " reads
    // as "a = b " and a value of blanks only reads as empty.
    const Case cases[] = {
        {"canonical text",
         CrLfLines({"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", "<CtrlNode type=\"1\">", "  <mode>2</mode>",
                    "</CtrlNode>"}),
         "mode", "2"},
        {"no declaration, comment and doctype before the root",
         "<!-- saved by hand --><!DOCTYPE doc [<!ENTITY e \"x\">]>\n<doc><mode>7</mode></doc>", "mode", "7"},
        {"no entity decoding", "<n><c>a&lt;5 &amp; &e; &#x41;</c></n>", "c", "a&lt;5 &amp; &e; &#x41;"},
        {"leading white space dropped", "<n><c> \t\r\n x</c></n>", "c", "x"},
        {"runs of blanks become one", "<n><c>a  =  b   </c></n>", "c", "a = b "},
        {"blanks only read as empty", "<n><c>    </c></n>", "c", ""},
        {"tabs inside are kept", "<n><c>a\t\tb</c></n>", "c", "a\t\tb"},
        {"bytes above 0x7F untouched despite the declared encoding",
         "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><n><c>\xB1\xED\xFF\x80</c></n>", "c", "\xB1\xED\xFF\x80"},
        {"CDATA is text", "<n><c><![CDATA[<x>]]></c></n>", "c", "<x>"},
        {"a comment inside a value is skipped", "<n><c>1<!-- x -->2</c></n>", "c", "12"},
        {"names are found without regard to case", "<n><MODE>3</MODE></n>", "mode", "3"},
    };
    for (const Case& c : cases) {
        Result<XmlElement> result = ReadXmlText(c.text);
        ASSERT_TRUE(result) << c.what << ": " << result.Message();
        // FindChild compares names without regard to case, so "mode" finds <MODE>.
        const XmlElement* child = result->FindChild(c.child);
        ASSERT_NE(child, nullptr) << c.what;
        EXPECT_EQ(child->text, c.expected) << c.what;
    }
}

TEST(XmlReader, AcceptsEitherQuoteAndKeepsAttributeBytes)
{
    // Single and double quotes both delimit a value, and &amp; is kept as its five bytes.
    Result<XmlElement> result = ReadXmlText("<CtrlNode type='28' b=\"x&amp;y\"/>");
    ASSERT_TRUE(result) << result.Message();
    EXPECT_EQ(result->name, "CtrlNode");
    ASSERT_EQ(result->attributes.size(), 2u);
    EXPECT_EQ(*result->Attribute("type"), "28");
    EXPECT_EQ(*result->Attribute("b"), "x&amp;y");
}

// Builds three records, each holding a CtrlNode with an entity-like value, two high bytes and an
// empty element. Writing what was read must give the first text byte for byte, so reading loses
// nothing the writer puts out.
TEST(XmlReader, ReadsBackWhatTheWriterWrote)
{
    XmlElement root{"TALVEX", {}, "", {}};
    for (int i = 0; i < 3; ++i) {
        XmlElement node{"CtrlNode",
                        {{"type", std::to_string(i + 1)}},
                        "",
                        {Leaf("command", "a&lt;5"), Leaf("sub", "\xD6\xB1"), Leaf("e", "")}};
        root.children.push_back(XmlElement{"record", {}, "", {node}});
    }
    const std::string text = WriteXmlText(root);
    Result<XmlElement> back = ReadXmlText(text);
    ASSERT_TRUE(back) << back.Message();
    EXPECT_EQ(WriteXmlText(*back), text);
}

TEST(XmlReader, RefusesMalformedTextWithPlace)
{
    struct Case {
        const char* what;
        std::string text;
        const char* where;
    };
    // Each case names the line the message must report, counted from 1. The lengths given to
    // std::string keep embedded NUL bytes that a plain literal would stop at.
    const Case cases[] = {
        {"start tag without end tag", "<a>\r\n<b>1</b>\r\n", "2"},
        {"mismatched end tag", "<a>\r\n  <b>1</c>\r\n</a>", "2"},
        {"empty text", "", "1"},
        {"only a declaration", "<?xml version=\"1.0\"?>", "1"},
        {"binary garbage", std::string("\x00\x01\xFF<<>>\x7F", 9), "1"},
        {"two root elements", "<a/>\n<b/>", "2"},
        {"bad attribute", "<a b=c/>", "1"},
        {"text before the root", "junk<TALVEX/>", "1"},
        {"text after the root", "<TALVEX/>\r\njunk", "2"},
        {"NUL byte after the root", std::string("<TALVEX/>\r\n\0", 12), "2"},
        {"NUL byte inside a value", std::string("<a>\r\n<b>1\0</b></a>", 17), "2"},
    };
    for (const Case& c : cases) {
        Result<XmlElement> result = ReadXmlText(c.text);
        EXPECT_FALSE(result) << c.what;
        EXPECT_FALSE(result.Ok()) << c.what;
        // Messages are GBK bytes, so they are turned into a QString before being compared with the
        // Chinese prefix and the line mark built from c.where.
        const QString message = FromGbk(result.Message());
        EXPECT_TRUE(message.startsWith(QStringLiteral("XML格式错误"))) << c.what << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("第%1行").arg(c.where))) << c.what << ": " << message.toStdString();
    }
}

TEST(XmlReader, SurvivesHostileInput)
{
    // Deep nesting is refused with a message instead of overflowing the stack.
    std::string deep;
    // 200000 levels go far past kMaxXmlDepth.
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    for (int i = 0; i < 200000; ++i)
        deep += "</a>";
    Result<XmlElement> deepResult = ReadXmlText(deep);
    EXPECT_FALSE(deepResult);
    EXPECT_TRUE(FromGbk(deepResult.Message()).contains(QStringLiteral("嵌套")));

    // Nesting within the limit reads.
    std::string allowed;
    // Exactly kMaxXmlDepth nested elements, the root counted among them, must still be accepted.
    for (int i = 0; i < kMaxXmlDepth; ++i)
        allowed += "<a>";
    for (int i = 0; i < kMaxXmlDepth; ++i)
        allowed += "</a>";
    EXPECT_TRUE(ReadXmlText(allowed));

    // A 5 MB value reads in full.
    const std::string big(5 * 1024 * 1024, 'x');
    Result<XmlElement> bigResult = ReadXmlText("<n><v>" + big + "</v></n>");
    ASSERT_TRUE(bigResult) << bigResult.Message();
    // children[0] is <v>, whose value must keep all 5 * 1024 * 1024 bytes.
    EXPECT_EQ(bigResult->children[0].text.size(), big.size());

    // Entities declared in a doctype are never expanded.
    Result<XmlElement> bomb = ReadXmlText("<!DOCTYPE d [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">"
                                          "<!ENTITY c \"&b;&b;&b;&b;\">]><d><v>&c;</v></d>");
    ASSERT_TRUE(bomb) << bomb.Message();
    // The reference stays as the three bytes written.
    EXPECT_EQ(bomb->children[0].text, "&c;");

    // Many attributes.
    std::string attrs = "<n";
    // The names a0 to a19999 are all distinct, so every one of the 20000 attributes must be kept.
    for (int i = 0; i < 20000; ++i)
        attrs += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    attrs += "/>";
    Result<XmlElement> attrResult = ReadXmlText(attrs);
    ASSERT_TRUE(attrResult) << attrResult.Message();
    EXPECT_EQ(attrResult->attributes.size(), 20000u);
}

// Opening a large project takes the root's children one at a time; each must
// be what the whole reading gives, and a text either reading refuses must be
// refused by both with the same message, before any child is taken.
TEST(XmlRecords, GiveTheChildrenAndMessagesOfTheWholeReading)
{
    // This nesting is exactly at kMaxXmlDepth. Placed inside <r>, or inside <r><x>, it sits one or
    // two levels deeper, so these texts test that both readings count depth alike.
    std::string deep;
    for (int i = 0; i < kMaxXmlDepth; ++i)
        deep += "<d>";
    for (int i = 0; i < kMaxXmlDepth; ++i)
        deep += "</d>";
    // The texts cover an empty root, a root holding only text, comments, processing instructions
    // and CDATA between children, and several deep children. They also cover texts that both
    // readings must treat alike when refusing: an unclosed root, junk or a second element after
    // the root, a NUL byte, and an empty text.
    const std::string texts[] = {
        "<r/>",
        "<r>only text</r>",
        "<?xml version=\"1.0\"?>\r\n<!-- c --><r a='1'>\r\n  <x b=\"2\">  v  \t w</x>text<!-- c --><?p i?>"
        "<y><![CDATA[a<b&c]]> &lt;d</y><z><w/><v k='\"'>1</v></z>\r\n</r>\r\n",
        "<r><x><!-- first --><y/></x>between<x>t</x></r>",
        "<r>" + deep + "</r>",
        "<r><x>" + deep + "</x></r>",
        "<r><x>" + deep + "</x><y>" + deep + "</y></r>",
        "<r><x/>",
        "<r/>text",
        "<r/><s/>",
        std::string("<r>\0</r>", 8),
        "",
    };
    for (const std::string& text : texts) {
        const Result<XmlElement> whole = ReadXmlText(text);
        Result<XmlRecords> records = XmlRecords::Read(text);
        // A refusal must come from Read itself, before any call to Next, and carry the same
        // message as the whole reading.
        ASSERT_EQ(records.Ok(), whole.Ok()) << text;
        if (!whole) {
            EXPECT_EQ(records.Message(), whole.Message()) << text;
            continue;
        }
        EXPECT_EQ(records->Count(), whole->children.size()) << text;
        // TextSize must equal the length of the whole text given to Read.
        EXPECT_EQ(records->TextSize(), text.size()) << text;
        XmlElement child;
        for (const XmlElement& expected : whole->children) {
            // Children are compared by their written form, which covers names, attributes, values
            // and descendants, and by the leadsWithNonElement flag.
            ASSERT_TRUE(records->Next(child)) << text;
            EXPECT_EQ(WriteXmlText(child), WriteXmlText(expected)) << text;
            EXPECT_EQ(child.leadsWithNonElement, expected.leadsWithNonElement) << text;
        }
        // After the last child, Next keeps returning false.
        EXPECT_FALSE(records->Next(child)) << text;
        EXPECT_FALSE(records->Next(child)) << text;
    }
}
