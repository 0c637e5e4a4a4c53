/*
 * Checks that turning GBK bytes into a QString with FromGbk or FromGbkField and back with ToGbk
 * returns the same bytes for any input. Bytes that form no character come out as RawByteChar
 * characters, and RawByteOf maps those back to their byte. FromGbkField also shows carriage return
 * and line feed this way. Gbk, given UTF-8 text, must give what ToGbk gives for the same text.
 */
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <random>

namespace talvex {
namespace {

std::string Byte(int b)
{
    return std::string(1, static_cast<char>(b));
}

TEST(GbkTest, EverySingleByteComesBack)
{
    for (int b = 0; b <= 0xFF; ++b) {
        EXPECT_EQ(ToGbk(FromGbk(Byte(b))), Byte(b)) << b;
        EXPECT_EQ(ToGbk(FromGbkField(Byte(b))), Byte(b)) << b;
        // In the middle of text, too, where a lone lead byte meets ASCII.
        const std::string inText = "a" + Byte(b) + "b";
        EXPECT_EQ(ToGbk(FromGbk(inText)), inText) << b;
    }
}

TEST(GbkTest, BytesOutsideCharactersAreShownAsRawByteCharacters)
{
    const struct {
        std::string bytes;
        QString shown;
    } cases[] = {
        {"\x81", QString(RawByteChar(0x81))},
        {"\xFF", QString(RawByteChar(0xFF))},
        {"\x81"
         "0",
         QString(RawByteChar(0x81)) + QLatin1Char('0')}, // 0x30 is no trail byte
        {"\x8D", QString(RawByteChar(0x8D))},            // what "ddr" 44 gives
        {Gbk(u8"前进") + "\xFE", QString::fromUtf8(u8"前进") + RawByteChar(0xFE)},
        {"ab\r\n", QStringLiteral("ab\r\n")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromGbk(c.bytes), c.shown);
        EXPECT_EQ(ToGbk(c.shown), c.bytes);
    }
    // In a field, \r and \n become raw byte characters, while a tab stays an ordinary character.
    EXPECT_EQ(FromGbkField("a\rb\nc\td"),
              QLatin1Char('a') + RawByteChar('\r') + QLatin1Char('b') + RawByteChar('\n') + QStringLiteral("c\td"));
    // RawByteOf undoes RawByteChar for all 256 bytes and gives -1 for a character that stands for
    // no raw byte.
    for (int b = 0; b <= 0xFF; ++b)
        EXPECT_EQ(RawByteOf(RawByteChar(static_cast<unsigned char>(b))), b);
    EXPECT_EQ(RawByteOf(QLatin1Char('a')), -1);
}

TEST(GbkTest, EveryTwoByteSequenceComesBack)
{
    // Each lead byte from 0x80 to 0xFF is paired with all 256 trail bytes in one 512-byte string,
    // so valid pairs, lone leads and pairs that form no character are all checked.
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        std::string bytes;
        for (int trail = 0; trail <= 0xFF; ++trail)
            bytes += Byte(lead) + Byte(trail);
        EXPECT_EQ(ToGbk(FromGbk(bytes)), bytes) << lead;
    }
}

TEST(GbkTest, ChineseTextIsDecodedAsCharacters)
{
    const QString text = QString::fromUtf8(u8"子程序开始:前进 表达式");
    EXPECT_EQ(FromGbk(ToGbk(text)), text);
    // Ten Chinese characters of two bytes each, plus the colon and the blank, make 22 bytes.
    EXPECT_EQ(ToGbk(text).size(), 2u * 10u + 2u);
    for (QChar c : FromGbk(ToGbk(text)))
        EXPECT_EQ(RawByteOf(c), -1);
}

TEST(GbkTest, RandomByteStringsComeBack)
{
    // A fixed seed makes every run test the same 2000 strings, each 0 to 63 bytes long.
    std::mt19937 random(936u);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 64, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random() & 0xFF);
        ASSERT_EQ(ToGbk(FromGbk(bytes)), bytes) << round;
        ASSERT_EQ(ToGbk(FromGbkField(bytes)), bytes) << round;
    }
}

TEST(GbkTest, LiteralTextsConvertAsToGbkConverts)
{
    const char* const texts[] = {"", "abc\r\n", u8"前进", u8"延时 1000 毫秒", u8"€·ÿ", u8"a😀b", u8"\uEF41"};
    for (const char* text : texts)
        EXPECT_EQ(Gbk(text), ToGbk(QString::fromUtf8(text))) << text;
    // Every other character of the basic plane, a block at a time.
    for (char16_t first = 0x80; first < 0xFF00; first += 0x100) {
        QString block;
        for (char16_t c = first; c < first + 0x100; ++c)
            if (!QChar::isSurrogate(c))
                block += QChar(c);
        const QByteArray utf8 = block.toUtf8();
        ASSERT_EQ(Gbk(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size()))), ToGbk(block))
            << static_cast<int>(first);
    }
}

} // namespace
} // namespace talvex
