/*
 * Colours the code view one text block at a time. Each line is converted to GBK and split into
 * tokens by the language lexer, and each token gets the format of its role. Names are told apart
 * as keyword, command, sensor, single-letter variable or bad. Punctuation keeps the default look.
 * Raw-byte characters are marked last, so their format wins over any token colour.
 */
#include "app/programhighlighter.h"

#include "app/rawbytehighlighter.h"
#include "lang/syntax.h"
#include "text/gbk.h"

#include <algorithm>
#include <vector>

namespace talvex {

namespace {

QTextCharFormat Format(const QColor& color, bool bold = false, bool italic = false)
{
    QTextCharFormat format;
    format.setForeground(color);
    if (bold)
        format.setFontWeight(QFont::Bold);
    format.setFontItalic(italic);
    return format;
}

// The checks run in order, so a name that is both a keyword and a command counts as a keyword. A
// single lowercase letter such as "b" is a variable. An unknown name such as "ab" is marked bad.
ProgramHighlighter::Role RoleOfName(std::string_view name)
{
    using Role = ProgramHighlighter::Role;
    if (lang::IsKeyword(name))
        return Role::Keyword;
    if (lang::FindCommand(name))
        return Role::Command;
    if (lang::FindSensor(name))
        return Role::Sensor;
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return Role::Variable;
    return Role::Bad;
}

} // namespace

// One format per Role, indexed by the enum's value; only Bad gets a wavy underline.
ProgramHighlighter::ProgramHighlighter(QTextDocument* document) : QSyntaxHighlighter(document)
{
    m_formats[static_cast<int>(Role::Keyword)] = Format(QColor(0, 0, 160), true);
    m_formats[static_cast<int>(Role::Command)] = Format(QColor(0, 110, 110), true);
    m_formats[static_cast<int>(Role::Sensor)] = Format(QColor(130, 0, 150));
    m_formats[static_cast<int>(Role::Variable)] = Format(QColor(0, 0, 0));
    m_formats[static_cast<int>(Role::Number)] = Format(QColor(190, 90, 0));
    m_formats[static_cast<int>(Role::String)] = Format(QColor(160, 0, 0));
    m_formats[static_cast<int>(Role::Comment)] = Format(QColor(0, 128, 0), false, true);
    QTextCharFormat bad = Format(QColor(200, 0, 0));
    bad.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    bad.setUnderlineColor(QColor(220, 0, 0));
    m_formats[static_cast<int>(Role::Bad)] = bad;
}

QTextCharFormat ProgramHighlighter::FormatOf(Role role) const
{
    return m_formats[static_cast<int>(role)];
}

void ProgramHighlighter::highlightBlock(const QString& text)
{
    // The lexer works on the GBK bytes the program is made of; its columns
    // count characters, which are the view's positions (GBK lies in the BMP).
    const std::string line = ToGbk(text);
    std::vector<lang::Token> tokens;
    lang::LexLine(line, tokens);
    for (const lang::Token& token : tokens) {
        Role role = Role::Bad;
        switch (token.kind) {
        case lang::TokenKind::Name:
            role = RoleOfName(std::string_view(line).substr(token.begin, token.end - token.begin));
            break;
        case lang::TokenKind::Number:
            role = Role::Number;
            break;
        case lang::TokenKind::String:
            role = Role::String;
            break;
        case lang::TokenKind::Comment:
            role = Role::Comment;
            break;
        case lang::TokenKind::Punct:
            // Skips the formatting below entirely, leaving punctuation unstyled.
            continue;
        case lang::TokenKind::Bad:
            role = Role::Bad;
            break;
        }
        // Lexer columns start at 1 and view positions at 0. The end column is derived from the
        // token's byte offset. For example, a token at column 3 whose end maps to column 6 is
        // formatted from position 2 for 3 characters.
        const int start = static_cast<int>(token.column) - 1;
        const int end = static_cast<int>(lang::ColumnAt(line, token.end)) - 1;
        // A token of zero width still gets one character marked.
        setFormat(start, std::max(end - start, 1), m_formats[static_cast<int>(role)]);
    }
    // Runs after the tokens so that raw bytes stand out even inside strings or comments.
    MarkRawBytes(text, [this](int position) { setFormat(position, 1, RawByteFormat()); });
}

} // namespace talvex
