/*
 * Builds, once and from the same stored text, the three views of a program that ProgramValue
 * keeps: its line count, the bytes a download sends, and the parsed tree with findings. The
 * download bytes keep only lines RobotLine leaves non-empty, each ended with CR LF.
 */
#include "lang/programvalue.h"

#include "text/robotline.h"

#include <utility>

namespace talvex::lang {

std::vector<std::string> StripCommentLines(const std::vector<std::string_view>& lines)
{
    std::vector<std::string> kept;
    for (const std::string_view line : lines) {
        if (const std::string_view code = RobotLine(line); !code.empty())
            kept.emplace_back(code);
    }
    return kept;
}

std::string CleanProgramBytes(std::string_view text)
{
    std::string bytes;
    for (const std::string& line : StripCommentLines(SplitLines(text))) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

// The other members can read m_text after the move because members are initialized in declaration
// order and m_text is declared first.
ProgramValue::ProgramValue(std::string text)
    : m_text(std::move(text)), m_lineCount(SplitLines(m_text).size()), m_cleaned(CleanProgramBytes(m_text)),
      m_program(ParseProgram(m_text))
{
}

} // namespace talvex::lang
