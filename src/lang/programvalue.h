#pragma once

#include "lang/program.h"

#include <string>
#include <string_view>
#include <vector>

namespace talvex::lang {

// Cleans program lines for the robot: everything from the first "/*" of a line
// on is cut, trailing characters up to code 32 go, and lines left empty are
// dropped.
std::vector<std::string> StripCommentLines(const std::vector<std::string_view>& lines);

// A program text cleaned as the robot gets it: its lines (SplitLines), cleaned
// by StripCommentLines, each followed by CR LF, the last one too.
std::string CleanProgramBytes(std::string_view text);

// One program text as all its readers need it, made once: the text's bytes,
// the bytes a download sends, and the parsed program with the checker's
// findings. Never changes once made; a new text is a new value.
class ProgramValue {
  public:
    // text: GBK bytes, any line breaks.
    explicit ProgramValue(std::string text);

    const std::string& Text() const { return m_text; }
    // The lines of the text; a break at the very end starts none.
    size_t LineCount() const { return m_lineCount; }
    // What a download sends: the cleaned lines, each followed by CR LF. Empty
    // when the text holds only comments, blanks and control bytes.
    const std::string& CleanedBytes() const { return m_cleaned; }
    const Program& Parsed() const { return m_program; }

  private:
    std::string m_text;
    size_t m_lineCount = 0;
    std::string m_cleaned;
    Program m_program;
};

} // namespace talvex::lang
