/*
 * Checks a fast reader for XML in the exact form the writer produces against the general reader.
 * ReadCanonicalXmlText either declines a text, returning nothing, or must give the same element
 * tree the general reader gives. The tests cover written texts, a list of near misses it must
 * decline, and random edits of a written project. They also check that ReadXmlText gives the same
 * tree for the written form and for that text with LF line ends.
 */
#include "nodetext.h"
#include "text/canonicalxml.h"
#include "text/xmltext.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace talvex;
using talvex::testing::CrLfLines;

namespace {

// Every written text starts with this declaration; the near-miss list shows a text with any other
// declaration, or none, being declined.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";

// Everything a reader gives, compared field by field (the writer leaves some
// of it out).
::testing::AssertionResult SameElement(const XmlElement& a, const XmlElement& b, const std::string& path = "")
{
    // The path of names grows down the recursion, so a failure names the first differing element,
    // such as /TALVEX/record/CtrlNode.
    const std::string here = path + "/" + a.name;
    if (a.name != b.name || a.attributes != b.attributes || a.text != b.text ||
        a.leadsWithNonElement != b.leadsWithNonElement || a.children.size() != b.children.size())
        return ::testing::AssertionFailure() << "differs at " << here;
    for (size_t i = 0; i < a.children.size(); ++i)
        if (::testing::AssertionResult same = SameElement(a.children[i], b.children[i], here); !same)
            return same;
    return ::testing::AssertionSuccess();
}

// What the fast reader gives must be what the general reader gives.
::testing::AssertionResult AgreesWithGeneralReader(const std::string& text)
{
    const std::optional<XmlElement> fast = ReadCanonicalXmlText(text);
    // Declining is always allowed. Only a text the fast reader accepts must also be accepted by
    // the general reader and read alike.
    if (!fast)
        return ::testing::AssertionSuccess();
    const Result<XmlElement> general = ReadXmlTextGeneral(text);
    if (!general)
        return ::testing::AssertionFailure() << "the general reader refuses it: " << general.Message();
    return SameElement(*fast, *general);
}

std::string Project()
{
    // A small project in written form: two-blank indents, CRLF lines, a value with > and quotes
    // left as they are, an empty element in short form, GBK bytes and an escaped <.
    return CrLfLines({kDeclaration, "<TALVEX>", "  <record>", "    <CtrlNode type=\"20\">",
                      "      <command>a=a+1 > b \"c\" 'd'</command>", "      <index/>", "    </CtrlNode>",
                      "  </record>", "  <record>", "    <CtrlNode type=\"23\">", "      <sub>\xB1\xED&lt;</sub>",
                      "    </CtrlNode>", "  </record>", "</TALVEX>"});
}

} // namespace

TEST(CanonicalXmlReader, ReadsWhatTheWriterWritesAsTheGeneralReaderDoes)
{
    const std::string texts[] = {
        Project(),
        CrLfLines({kDeclaration, "<TALVEX/>"}),
        CrLfLines({kDeclaration, "<CtrlNode type=\"5\" b=\"x y\">", "  <wait>1000</wait>", "</CtrlNode>"}),
        CrLfLines(
            {kDeclaration, "<a>", "  <b>", "    <c>", "      <d>trailing blank </d>", "    </c>", "  </b>", "</a>"}),
        CrLfLines({kDeclaration, "<v.a-l_1 k_2=\"\">one two</v.a-l_1>"}),
    };
    for (const std::string& text : texts) {
        const std::optional<XmlElement> fast = ReadCanonicalXmlText(text);
        ASSERT_TRUE(fast) << text;
        // Writing the tree back must give the same bytes, so the fast reader accepts these texts
        // exactly as the writer makes them.
        EXPECT_EQ(WriteXmlText(*fast), text);
        EXPECT_TRUE(AgreesWithGeneralReader(text)) << text;
    }
    // The value that holds text is told apart from the empty one as the general reader does.
    const std::optional<XmlElement> project = ReadCanonicalXmlText(Project());
    ASSERT_TRUE(project);
    const XmlElement& node = project->children.at(0).children.at(0);
    // The CtrlNode starts with an indent and then elements, which does not count as leading with
    // non-element content. The command's text does count, and the empty index does not.
    EXPECT_FALSE(node.leadsWithNonElement);
    EXPECT_TRUE(node.children.at(0).leadsWithNonElement);
    EXPECT_FALSE(node.children.at(1).leadsWithNonElement);
}

TEST(CanonicalXmlReader, LeavesEveryOtherTextToTheGeneralReader)
{
    struct Case {
        const char* what;
        std::string text;
    };
    // Forty nested elements with the leaf at 80 blanks of indent: the written form in every
    // respect except its depth.
    std::string deep = kDeclaration + "\r\n";
    for (int level = 0; level < 40; ++level)
        deep += std::string(static_cast<size_t>(level) * 2, ' ') + "<e>\r\n";
    deep += std::string(80, ' ') + "<leaf/>\r\n";
    for (int level = 40; level-- > 0;)
        deep += std::string(static_cast<size_t>(level) * 2, ' ') + "</e>\r\n";
    const Case cases[] = {
        {"LF line ends", kDeclaration + "\n<a>1</a>\n"},
        {"no declaration", "<a>1</a>\r\n"},
        {"another declaration", "<?xml version=\"1.0\"?>\r\n<a>1</a>\r\n"},
        {"tab indent", CrLfLines({kDeclaration, "<a>", "\t<b/>", "</a>"})},
        {"three blanks of indent", CrLfLines({kDeclaration, "<a>", "   <b/>", "</a>"})},
        {"leading blank in a value", CrLfLines({kDeclaration, "<a> 1</a>"})},
        {"two blanks in a value", CrLfLines({kDeclaration, "<a>1  2</a>"})},
        {"CR in a value", CrLfLines({kDeclaration, "<a>1\r2</a>"})},
        {"tab in an attribute", CrLfLines({kDeclaration, "<a b=\"1\t2\"/>"})},
        {"CDATA", CrLfLines({kDeclaration, "<a><![CDATA[<]]></a>"})},
        {"a comment", CrLfLines({kDeclaration, "<a>", "  <!-- c -->", "  <b/>", "</a>"})},
        {"single quotes", CrLfLines({kDeclaration, "<a b='1'/>"})},
        {"blanks around =", CrLfLines({kDeclaration, "<a b = \"1\"/>"})},
        {"an element without children written open", CrLfLines({kDeclaration, "<a>", "</a>"})},
        {"an empty value written open", CrLfLines({kDeclaration, "<a></a>"})},
        {"a mismatched end tag", CrLfLines({kDeclaration, "<a>", "  <b/>", "</c>"})},
        {"a name with a colon", CrLfLines({kDeclaration, "<a:b/>"})},
        {"a name with a GBK byte", CrLfLines({kDeclaration, "<\xB1\xED/>"})},
        {"a name starting with a digit", CrLfLines({kDeclaration, "<1a/>"})},
        {"text after the root", CrLfLines({kDeclaration, "<a/>", "x"})},
        {"a second root", CrLfLines({kDeclaration, "<a/>", "<b/>"})},
        {"no final line end", kDeclaration + "\r\n<a/>"},
        {"a NUL byte", kDeclaration + "\r\n<a>1" + std::string(1, '\0') + "</a>\r\n"},
        {"cut short", CrLfLines({kDeclaration, "<a>", "  <b/>"})},
        {"deeper than written documents", deep},
    };
    // Each text is a single step away from the written form, and the fast reader must decline it.
    for (const Case& c : cases)
        EXPECT_FALSE(ReadCanonicalXmlText(c.text)) << c.what;
    // The general reader still reads the deep one as it always has.
    EXPECT_TRUE(ReadXmlText(deep));
}

// Texts near the written form, a byte changed, added or taken away at a time:
// the fast reader may leave any of them to the general one, but what it reads
// it reads the same.
TEST(CanonicalXmlReader, AgreesWithTheGeneralReaderOnTextsNearTheWrittenForm)
{
    // The alphabet holds bytes that matter to XML syntax, line ends, a GBK pair and a NUL, so
    // edits hit the cases the fast reader must notice.
    const std::string alphabet = std::string(" \t\r\n<>/=\"'&;!?-_.:ab1\xB1\xED") + std::string(1, '\0');
    const std::string base = Project();
    // The fixed seed makes every round the same on each run, so a failing text can be reproduced.
    std::mt19937 random(20261213);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = base;
        // Each round makes one to three edits, each a replacement, insertion or deletion at a
        // random place.
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = random() % text.size();
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0:
                text[at] = c;
                break;
            case 1:
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
                break;
            default:
                text.erase(at, 1);
            }
        }
        if (ReadCanonicalXmlText(text))
            ++accepted;
        // ASSERT stops at the first disagreement and prints the text that caused it.
        ASSERT_TRUE(AgreesWithGeneralReader(text)) << text;
    }
    // Edits inside values and names keep many texts in the written form.
    EXPECT_GT(accepted, 500);
}

TEST(CanonicalXmlReader, ReadXmlTextGivesTheSameForWrittenAndOtherTexts)
{
    const std::string written = Project();
    std::string lfOnly;
    // Dropping every CR gives LF line ends, which the fast reader declines, so this text goes the
    // general way.
    for (char c : written)
        if (c != '\r')
            lfOnly += c;
    const Result<XmlElement> fast = ReadXmlText(written);
    const Result<XmlElement> general = ReadXmlText(lfOnly);
    ASSERT_TRUE(fast);
    ASSERT_TRUE(general);
    // Both routes through ReadXmlText must give the same tree.
    EXPECT_TRUE(SameElement(*fast, *general));
}
